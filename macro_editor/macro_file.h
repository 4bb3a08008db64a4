#pragma once
// The macro file: loading it into the edit buffer with every record checked,
// and saving it safely with the previous version kept as the backup.
//
// Layout (little-endian words): the signature "mm", one or more records, and
// the end-of-list word 0. A record is: key (never 0), record length L (bytes
// from the length field up to the end word), description length n (odd, so
// keystrokes lie on even offsets), n description bytes, keystroke words
// (none of them 0), end word 0. So L = 2 + 1 + n + 2 * keystrokes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "macro_editor/editor_state.h"

namespace keymix {

constexpr int kMinFileSize = 12;  // "mm", one record without keystrokes, end of list

enum class LoadError { None, NotFound, TooBig, NotValid };
std::string_view load_message(LoadError e);  // "file not found", ...

// Checks the whole chain of records of a file image without touching the
// editor; true when it is a valid macro file.
bool valid_macro_file(std::span<const std::uint8_t> file);

// Puts a file image into the edit buffer: the whole file after the gap, the
// signature replaced by the separator word. The first record is not entered.
LoadError load_macro_bytes(Editor& ed, std::span<const std::uint8_t> file);
LoadError load_macro_file(Editor& ed, const std::string& path);

// The file image of the edit buffer: "mm" and the text after the separator.
std::vector<std::uint8_t> macro_file_bytes(const Editor& ed);

// The name part of the last path component followed by ".BAK"
// ("plan.v2.mac" gives "plan.v2.BAK", "plan" gives "plan.BAK").
std::string backup_name(const std::string& path);

enum class SaveError { None, Rename, Create };
std::string_view save_message(SaveError e);

// Writes the buffer to a temporary file beside `path` (every write, the
// fsync and the close checked), then deletes the old backup, renames the
// macro file to the backup name without ever replacing a file, and renames
// the temporary file to `path` with the old file's permissions. On failure
// the temporary file is removed and the old file is where it was.
SaveError save_macro_file(const Editor& ed, const std::string& path);

// Writes the buffer, in the macro file layout, to path + ".save" (or
// ".save1", ".save2", ... when that exists). Gives the name written, or an
// empty string when nothing could be written.
std::string save_rescue_copy(const Editor& ed, const std::string& path);

}  // namespace keymix
