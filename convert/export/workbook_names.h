#pragma once
// The names a workbook holds, made from what an old file holds: the sheet's
// name from the file's name, defined names from range names, and the page
// header and footer from their Lotus notation.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace convert::exporting {

// The longest sheet name a workbook accepts, in characters.
constexpr std::size_t kMaxSheetName = 31;

// A sheet name from a file name (its last component without the extension):
// the characters a sheet name may not hold ([ ] : * ? / \, and bytes that
// are not UTF-8) become "_", an apostrophe may not start or end it, and it
// is cut to kMaxSheetName characters. An empty result is "Sheet1".
std::string sheet_name(std::string_view file_name);

// A sheet name as the prefix of a reference: quoted, apostrophes doubled
// ("'Q1 plan'!").
std::string sheet_prefix(std::string_view sheet);

// Whether a name reads as a cell reference (TAX1, Q1, XFD1048576, R1C1, R, C12).
bool reads_as_reference(std::string_view name);

// Defined names for range names. A name is kept when the workbook accepts it;
// otherwise it gets a valid name of the same letters: characters other than
// letters, digits, "_" and "." become "_", and a name that starts with
// neither a letter nor "_" or that reads as a cell reference gets a leading
// "_". A name that then matches one given before (names compare without
// regard to case) gets "_2", "_3", ... appended.
class NameMaker {
public:
    // The defined name for a range name (code page 437 bytes); `why` is set
    // when it differs, empty otherwise. Empty when the name is empty.
    std::string make(std::string_view file_bytes, std::string& why);

private:
    std::set<std::string> used_;  // the names given, in upper case
};

// A Lotus page text (header or footer: up to three parts separated by "|",
// left, centre and right; "#" the page number, "@" today's date) in the
// workbook's notation (&L, &C, &R, &P, &D; "&" as "&&"), as UTF-8. A text
// that would pass kMaxPageText characters is cut before the piece that does
// (never inside a code), and `cut` is set.
std::string page_text(std::string_view file_bytes, bool& cut);

// The longest header or footer a workbook accepts, in characters.
constexpr std::size_t kMaxPageText = 255;

}  // namespace convert::exporting
