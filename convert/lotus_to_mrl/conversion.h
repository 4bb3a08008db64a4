#pragma once
// The state of one Lotus to MRL conversion and the pieces that share it.
//
// A worksheet is read in one pass, record by record. Everything that goes
// into the MRL header (settings, column widths, range names, page texts) is
// collected in the tables below while the settings records come; the header is
// written just before the first cell record, and every cell is written as soon
// as its record has been read. A conversion starts from fresh tables holding
// the contents of a newly written MRL file, so nothing carries over from one
// conversion to the next.
//
// Passing a fixed table limit ends the conversion: the handler writes the
// "Overflow in ..." line through fatal_exit(), which returns false, and every
// caller up to the record loop passes that false back unchanged.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "convert/conversion_log.h"
#include "convert/listing/formula_tree.h"
#include "formats/byte_sink.h"
#include "formats/little_endian.h"
#include "formats/lotus_format.h"
#include "formats/mrl_format.h"

namespace convert::l2m {

// The texts this direction writes to its log.
namespace text {
inline constexpr std::string_view kNotValid = "Not a valid Lotus file";
inline constexpr std::string_view kNoMemory = "Not enough memory for conversion";
inline constexpr std::string_view kNoEofRecord = "Warning: file ends before its EOF record";
inline constexpr std::string_view kCellColumnIuIv = "Error: the cell column is equal to IU or IV";
inline constexpr std::string_view kReferenceIuIv = "Error: reference to column IU or IV";
// A formula that cannot be carried: the placeholder label written in its
// place, and the log line "CANNOT CONVERT cell " and its address.
inline constexpr char kPlaceholder[] = "CANNOT CONVERT";
inline constexpr std::string_view kPlaceholderCell = "CANNOT CONVERT cell ";
// "Overflow in " what overflowed " . . . Fatal Error".
inline constexpr std::string_view kOverflow = "Overflow in ";
inline constexpr std::string_view kFatalError = " . . . Fatal Error";
// What overflowed, as the fatal exit names it.
inline constexpr const char* kFormulaStack = "Formula Stack";
inline constexpr const char* kRangeNamesStack = "Range Names Stack";
inline constexpr const char* kSpreadsheetSize = "Spreadsheet size";
}  // namespace text
using text::kFormulaStack;
using text::kRangeNamesStack;
using text::kSpreadsheetSize;

// No worksheet whose cells fit an MRL file comes near this much input; a
// larger one (a huge sparse file, say) ends through the size limit's fatal
// exit instead of being read to its end. The listing stops there too.
inline constexpr std::uint64_t kMaxInput = 64ull * 1024 * 1024;
// The name of that limit where a conversion's outcome tells it (the log
// names it as the spreadsheet size).
inline constexpr const char* kInputLimit = "Input size";

inline constexpr std::size_t kTextBufferSize = 512;  // footer and header text
inline constexpr std::size_t kNameTableSize = 1024;
inline constexpr std::size_t kNamePoolSize = 1024;

// The MRL header as it is collected.
struct HeaderTables {
    std::array<std::uint8_t, mrl::kSheetSettingsSize> sheet;
    std::array<std::uint8_t, mrl::kColumnWidthSize> widths;
    std::array<std::uint8_t, mrl::kPrintSettingsSize> print;
    std::array<std::uint8_t, mrl::kCalcSettingsSize> calc;
    std::array<std::uint8_t, kTextBufferSize> footer;  // text 9, without its 0 byte
    std::size_t footer_length;
    std::array<std::uint8_t, kTextBufferSize> header;  // text 10
    std::size_t header_length;
    // Length word, then 8-byte entries in range order; names_last is the index
    // of the last used byte.
    std::array<std::uint8_t, kNameTableSize> names;
    std::size_t names_last;
    // Names in name order, each ended by bit 7 on its last character, closed
    // by a 0 byte at pool_last.
    std::array<std::uint8_t, kNamePoolSize> pool;
    std::size_t pool_last;
    std::array<std::uint16_t, mrl::kAttrTables> attr_counts;
};

// The contents of a newly written file.
HeaderTables fresh_tables();

struct Conversion {
    Conversion(formats::ByteSink& sink, ConversionLog& conversion_log)
        : out(sink), log(conversion_log), tables(fresh_tables()) {}

    formats::ByteSink& out;
    ConversionLog& log;
    HeaderTables tables;
    // Sum of the lengths of the cell records written; kept whole, so that no
    // cell can slip past the size limit by wrapping.
    std::uint64_t cell_bytes_total = 0;
    // The cells passed the size limit: the rest of the worksheet is read only
    // to sum what its cells need, with the log muted and nothing written.
    bool over_size = false;
    bool header_written = false;
    std::uint16_t first_cell_offset = 0;  // section offset of the first cell record
    // The worksheet's rows, by its version: relative row references wrap at them.
    std::uint32_t rows = lotus::kRelease1ARows;
    // The tree each formula is decoded into; its memory serves every formula.
    listing::Formula formula_tree;
};

// A record body as read whole from the worksheet.
struct Record {
    std::uint16_t type;
    const std::uint8_t* body;
    std::uint16_t length;

    std::uint8_t u8(std::size_t at) const { return body[at]; }
    std::uint16_t u16(std::size_t at) const { return formats::le::load_u16(body + at); }
    double f64(std::size_t at) const { return formats::le::load_f64(body + at); }  // 8 bytes, IEEE 754
    // A text field of `size` bytes at `at`: its bytes up to its first 0 byte,
    // or all of them.
    std::string_view text(std::size_t at, std::size_t size) const {
        const char* p = reinterpret_cast<const char*>(body + at);
        const void* end = std::memchr(p, 0, size);
        return std::string_view(p, end ? static_cast<std::size_t>(static_cast<const char*>(end) - p) : size);
    }
};

// A 0-based Lotus column as a 1-based MRL column byte, for the column widths,
// the titles and the range names; IU and IV (and any larger column word)
// share IT's.
inline std::uint8_t mrl_column(std::uint16_t column) {
    return static_cast<std::uint8_t>(column < mrl::kMaxColumn ? column + 1 : mrl::kMaxColumn);
}

// Writes "Overflow in <what> . . . Fatal Error" and a line end; returns false.
bool fatal_exit(Conversion& c, const char* what);

// Record handlers, each called with a body at least as long as its layout.
// All return false only after a fatal exit (the settings never take one).
bool integer_cell(Conversion& c, const Record& r);
bool number_cell(Conversion& c, const Record& r);
bool label_cell(Conversion& c, const Record& r);
bool formula_cell(Conversion& c, const Record& r);
bool add_range_name(Conversion& c, const Record& r);

// CALCMODE, CALCCOUNT, PROTEC, LABELFMT, WINDOW1, COLW1, MARGINS, FOOTER,
// HEADER and the print settings record, into the header tables.
bool worksheet_setting(Conversion& c, const Record& r);

// The MRL header, written once before the first cell record (or by finish).
void write_header(Conversion& c);
// The end marker and the final directory words.
void finish(Conversion& c);

}  // namespace convert::l2m
