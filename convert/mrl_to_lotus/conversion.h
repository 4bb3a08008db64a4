#pragma once
// The state of one MRL to Lotus conversion, shared by the driver, the range
// names, the cell loop and the formula translation. It lives for one call of
// convert_mrl_to_lotus and starts from the fixed template contents, so that
// nothing of one conversion reaches the next. Its size is fixed: memory does
// not grow with the input.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "convert/conversion_log.h"
#include "convert/mrl_to_lotus/mrl_reader.h"
#include "formats/byte_sink.h"
#include "formats/little_endian.h"
#include "formats/lotus_format.h"
#include "formats/mrl_format.h"

namespace convert::m2l {

// How a step that reads the input ended.
enum class Step : std::uint8_t {
    Ok,
    EndOfInput,  // "Error: unexpected end of file"; the worksheet is closed
    Rejected,    // "Not a valid Mirel spreadsheet"; no worksheet
};

// How a skip to a section offset ended, as a step: a section behind the
// position already read rejects the file.
constexpr Step step_of(SkipTo s) {
    switch (s) {
    case SkipTo::Done: return Step::Ok;
    case SkipTo::EndOfInput: return Step::EndOfInput;
    default: return Step::Rejected;
    }
}

// The texts this direction writes to its log.
namespace text {
constexpr std::string_view kNotValid = "Not a valid Mirel spreadsheet";
// By the kind of the cell record whose length does not hold it: number, label, formula.
constexpr std::string_view kFraming[] = {
    "Fatal error in framing number",
    "Fatal error in framing label",
    "Fatal error in framing formula",
};
constexpr std::string_view kEndOfFile = "Error: unexpected end of file";
constexpr std::string_view kRowTooLarge = "Error: reference to row greater than 2048";
constexpr std::string_view kColumnZero = "Error: reference to column 0";
constexpr std::string_view kLabelTruncated = "Warning: label truncated";
constexpr std::string_view kDecodingFailed = "Error: formula decoding failed";
constexpr std::string_view kDidNotSucceed = "Error: formula decoding did not succeed";
constexpr std::string_view kNamesNoRoom = "\nWarning: too many range names, ";
constexpr std::string_view kNamesNoRoomEnd = "range names not converted\n";
constexpr std::string_view kNamesOverflow = "\nWarning: range names overflow, ";
constexpr std::string_view kNamesOverflowEnd = "some range names not converted\n";
}  // namespace text

// Limits of the formula translation.
constexpr std::size_t kCodeBufferSize = 2048;  // bytecode with its end opcode
constexpr std::size_t kPendingStackSize = 256;
constexpr unsigned kMaxListArguments = 255;

// The last 0-based row of a worksheet.
constexpr std::uint16_t kLastRow = lotus::kMaxRow;

// A reference corner of a formula as the file names it, resolved against the
// formula's cell: for readers that carry rows a worksheet does not have.
struct Corner {
    std::uint16_t column = 0;  // 0-based
    std::uint16_t row = 0;     // 0-based
    bool absolute_column = false;
    bool absolute_row = false;
};

struct Conversion {
    Conversion(formats::ByteSource& in, formats::ByteSink& o, ConversionLog& l) : reader(in), out(o), log(l) {}

    MrlReader reader;
    formats::ByteSink& out;
    ConversionLog& log;

    // Template records; the header's settings are written into their fields.
    std::array<std::uint8_t, lotus::tmpl::kGroup1Size> group1 = lotus::tmpl::kGroup1;
    std::array<std::uint8_t, lotus::tmpl::kGroup2Size> group2 = lotus::tmpl::kGroup2;
    std::array<std::uint8_t, lotus::tmpl::kPageTextRecordSize> footer = lotus::tmpl::kFooterRecord;
    std::array<std::uint8_t, lotus::tmpl::kPageTextRecordSize> header = lotus::tmpl::kHeaderRecord;
    std::array<std::uint8_t, lotus::tmpl::kGroup4aSize> group4a = lotus::tmpl::kGroup4a;

    // COLW1 records, one per column with a width of its own, in column order.
    std::array<std::uint8_t, mrl::kMaxColumn * lotus::tmpl::kColW1RecordSize> column_widths{};
    std::size_t column_widths_size = 0;

    // NAME records of the converted range names.
    std::array<std::uint8_t, lotus::tmpl::kNameRecordRoom> names{};
    std::size_t names_size = 0;

    // The current cell (0-based) and the extent of the cells converted.
    std::uint16_t column = 0;
    std::uint16_t row = 0;
    std::uint16_t max_column = 0;
    std::uint16_t max_row = 0;

    // The formula translation's Lotus code buffer and pending stack.
    std::array<std::uint8_t, kCodeBufferSize> code{};
    std::size_t code_size = 0;
    std::array<std::uint8_t, kPendingStackSize> pending{};
    std::size_t pending_size = 0;
    // A reference past the worksheet's last row: the formula cannot be converted.
    bool row_too_large = false;
    // When set, every reference corner of a formula is also recorded here, in
    // the order the bytecode names them, and rows past the worksheet's last
    // are accepted (their words in the bytecode are then meaningless).
    std::vector<Corner>* corners = nullptr;

    void cell_message(std::string_view message) { log.cell_message(message, column, row); }
};

// Little-endian stores into a record being built.
using formats::le::store_f64;
using formats::le::store_u16;

// Reads the header after the signature block: settings into the template
// records, column widths, footer and header texts, range names; leaves the
// input at the first cell record.
Step read_header(Conversion& c);

// Converts the range-name table; the input is right at it. `table` and `tag`
// are the section offsets of the table and of the tag string.
Step convert_range_names(Conversion& c, std::uint16_t table, std::uint16_t tag);

// Converts the cell records up to the end marker, a fatal framing error or
// the end of the input (which it reports).
void convert_cells(Conversion& c);

// Translates the Mirel formula at the input into c.code (without the end
// opcode). Ok: translated. Failed: not translatable, messages written.
// EndOfInput: the input ended inside the formula (nothing written).
enum class Formula : std::uint8_t { Ok, Failed, EndOfInput };
Formula translate_formula(Conversion& c);

}  // namespace convert::m2l
