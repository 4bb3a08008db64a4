#pragma once
// The pure parts of the directory panel: the file entry, its 24-character
// info text, numbers in fixed fields, names and paths shown in code page 437,
// the filter match and the order of the list.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/directories.h"

namespace panel {

constexpr std::uint8_t kDirFlag = 0x10;
constexpr std::uint8_t kTagFlag = 0x80;
constexpr int kNameCells = 12;
constexpr int kInfoCells = 24;
constexpr std::uint8_t kGoesOnMarker = 0xAF;  // "»": the name goes on
constexpr int kKeptExtensionCells = 4;        // a cut name keeps an extension this short

struct Entry {
    std::uint8_t flags = 0;  // kDirFlag for a directory, kTagFlag when tagged
    std::string name;        // the name's bytes as the file system gives them
    std::string info;        // kInfoCells characters
    bool is_dir() const { return (flags & kDirFlag) != 0; }
    bool tagged() const { return (flags & kTagFlag) != 0; }
    bool is_parent() const { return name == ".."; }
};

// `value` right-aligned in `width` cells; a value with more digits than the
// field is shown in K, M, G or T (powers of 1024, rounded down) so that its
// leading digits are never lost.
std::string number_field(std::uint64_t value, int width);

// Size (or "   <DIR>"), blank, date m-dd-yy, blank, time h:mm with a or p.
// An unknown time leaves the date and time blank.
std::string info_text(bool is_dir, std::uint64_t size, std::time_t mtime, bool mtime_known);

Entry make_entry(const platform::DirEntry& d);

// Code page 437 bytes of a name or path: each UTF-8 character as its glyph,
// "?" where code page 437 has none or the bytes are not valid UTF-8.
std::string display_text(std::string_view bytes);

// The name as shown in a field of `cells` cells, a shorter one padded with
// blanks. A longer name is cut and kGoesOnMarker shows where: before its
// extension when that has at most kKeptExtensionCells characters
// ("opf-ksb».wk1"), else in the last cell ("a_very_long»").
std::string name_field(std::string_view name, int cells);

// The tail of a path that does not fit `cells` cells, cut from the left
// behind "«"; a shorter path as it is (not padded).
std::string path_field(std::string_view path, int cells);

// DOS wildcards ("*", "?") without regard to case. A pattern with a dot
// matches name and extension separately, the extension being what follows
// the name's last dot ("x.wk1.bak" has the extension "bak"); "*.*" matches
// every name.
bool filter_matches(std::string_view pattern, std::string_view name);

// Directories before files, each group in ascending byte order of the name
// (".." first).
void sort_listing(std::vector<platform::DirEntry>& entries);

}  // namespace panel
