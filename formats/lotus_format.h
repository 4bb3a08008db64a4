#pragma once
// Lotus worksheet records (.WKS and .WK1 share one record structure), defined
// once for the reader (Lotus to MRL) and the writer (MRL to Lotus).
//
// A worksheet is a sequence of records: type (16 bits), length (16 bits), body
// of that many bytes; all numbers little-endian, doubles 8-byte IEEE 754.
// Columns and rows are 0-based words. Formulas are postfix bytecode.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "formats/byte_source.h"
#include "formats/little_endian.h"

namespace lotus {

// ---- Record kinds ----------------------------------------------------------

// clang-format off
enum RecordType : std::uint16_t {
    kBof = 0, kEof = 1, kCalcMode = 2, kCalcOrder = 3, kSplit = 4, kSync = 5,
    kRange = 6, kWindow1 = 7, kColW1 = 8, kName = 11, kBlank = 12, kInteger = 13,
    kNumber = 14, kLabel = 15, kFormula = 16, kTable = 24, kQRange = 25,
    kPRange = 26, kSRange = 27, kFRange = 28, kKRange = 29, kHRange = 32,
    kKRange2 = 35, kProtec = 36, kFooter = 37, kHeader = 38, kSetup = 39,
    kMargins = 40, kLabelFmt = 41, kTitles = 42, kGraph = 45, kCalcCount = 47,
    kUnformatted = 48, kString = 51, kPrintSettings = 62, kNamedRange = 71,
};
// clang-format on
// kString (WK1): the text result of the formula record just before it, as
// format byte, column, row and 0-terminated text; only the export reads it.

struct RecordKind {
    std::uint16_t type;
    std::string_view name;
    std::uint16_t length;  // the body length of the layout (LABEL, FORMULA: fixed part)
};

// Every record kind the system reads or writes. A kind not listed is passed
// over by the reader and never written.
// clang-format off
constexpr std::array<RecordKind, 34> kRecordKinds = {{
    {kBof, "BOF", 2}, {kEof, "EOF", 0}, {kCalcMode, "CALCMODE", 1},
    {kCalcOrder, "CALCORDER", 1}, {kSplit, "SPLIT", 1}, {kSync, "SYNC", 1},
    {kRange, "RANGE", 8}, {kWindow1, "WINDOW1", 31}, {kColW1, "COLW1", 3},
    {kName, "NAME", 24}, {kInteger, "INTEGER", 7},
    {kNumber, "NUMBER", 13}, {kLabel, "LABEL", 5}, {kFormula, "FORMULA", 15},
    {kTable, "TABLE", 25}, {kQRange, "QRANGE", 25}, {kPRange, "PRANGE", 8},
    {kSRange, "SRANGE", 8}, {kFRange, "FRANGE", 8}, {kKRange, "KRANGE", 9},
    {kHRange, "HRANGE", 16}, {kKRange2, "KRANGE2", 9}, {kProtec, "PROTEC", 1},
    {kFooter, "FOOTER", 242}, {kHeader, "HEADER", 242}, {kSetup, "SETUP", 40},
    {kMargins, "MARGINS", 10}, {kLabelFmt, "LABELFMT", 1}, {kTitles, "TITLES", 16},
    {kGraph, "GRAPH", 437}, {kCalcCount, "CALCCOUNT", 1}, {kUnformatted, "UNFORMATTED", 1},
    {kPrintSettings, "print settings", 679}, {kNamedRange, "named range", 24},
}};
// clang-format on

constexpr std::size_t kRecordHeadSize = 4;  // type and length
constexpr std::size_t kRecordType = 0, kRecordLength = 2;  // the head's two words
static_assert(kRecordLength + 2 == kRecordHeadSize);

// The body length of a record kind's layout; 0 for a kind not listed.
constexpr std::uint16_t layout_length(std::uint16_t type) {
    for (const RecordKind& k : kRecordKinds)
        if (k.type == type) return k.length;
    return 0;
}

// The first record of a worksheet: BOF, length 2, version 04xxh (0404h
// Release 1A, 0406h Release 2). The low version byte is not looked at.
constexpr std::uint16_t kBofLength = 2;
constexpr std::uint8_t kVersionHigh = 0x04;
constexpr std::uint16_t kWrittenVersion = 0x0404;
constexpr std::uint16_t kRelease2Version = 0x0406;

// Reads the first record; true when it starts a worksheet, with its version.
inline bool read_worksheet_start(formats::ByteSource& in, std::uint16_t& version) {
    std::uint16_t type = 0, length = 0;
    return in.read_u16(type) && in.read_u16(length) && in.read_u16(version) && type == kBof &&
           length == kBofLength && (version >> 8) == kVersionHigh;
}

// The rows of a worksheet, by its version: Release 1A's 2048 (and below),
// Release 2's 8192 from 0406h on. A relative row reference wraps at them.
constexpr std::uint32_t kRelease1ARows = 2048;
constexpr std::uint32_t kRelease2Rows = 8192;
constexpr std::uint32_t worksheet_rows(std::uint16_t version) {
    return version < kRelease2Version ? kRelease1ARows : kRelease2Rows;
}

// Longer bodies that readers accept and whose last byte they drop.
constexpr std::uint16_t kWindow1LongLength = 32;
constexpr std::uint16_t kNameLongLength = 25;

// Fixed fields of the cell records: format (1), column (2), row (2), then
// INTEGER value (2), NUMBER value (8), LABEL text, FORMULA value (8) + size (2).
constexpr std::size_t kCellFixed = 5;
constexpr std::size_t kIntegerLength = 7;
constexpr std::size_t kNumberLength = 13;
constexpr std::size_t kLabelMinLength = 6;  // fixed part + prefix
constexpr std::size_t kFormulaFixed = 15;
static_assert(kIntegerLength == layout_length(kInteger) && kNumberLength == layout_length(kNumber) &&
              kLabelMinLength == layout_length(kLabel) + 1 && kFormulaFixed == layout_length(kFormula) &&
              kBofLength == layout_length(kBof));

// Where those fields start in a cell record's body.
namespace cell_record {
constexpr std::size_t kFormat = 0, kColumn = 1, kRow = 3, kValue = 5, kFormulaSize = 13;
constexpr std::size_t kLabelText = 5;     // LABEL: the prefix, the text and its 0 byte
constexpr std::size_t kFormulaCode = 15;  // FORMULA: kFormulaSize bytes of code
static_assert(kValue == kCellFixed && kFormulaSize + 2 == kFormulaFixed);
static_assert(kLabelText == kCellFixed && kFormulaCode == kFormulaFixed && kFormulaSize == kValue + 8);
}  // namespace cell_record

constexpr std::uint16_t kMaxRow = 2047;     // the last worksheet row, 0-based
constexpr std::uint16_t kLastColumn = 255;  // IV

// ---- Format byte -----------------------------------------------------------

constexpr std::uint8_t kFormatProtected = 0x80;
constexpr std::uint8_t kFormatTypeMask = 0x70;
constexpr std::uint8_t kFormatDigitsMask = 0x0F;
// clang-format off
enum FormatType : std::uint8_t {
    kFixed = 0, kScientific = 1, kCurrency = 2, kPercent = 3, kComma = 4, kSpecial = 7,
};
enum SpecialFormat : std::uint8_t {
    kGeneral = 1, kDayMonthYear = 2, kDayMonth = 3, kMonthYear = 4, kDefault = 15,
};
// clang-format on
constexpr std::uint8_t kFormatNone = 0xFF;  // protected, special, default
// A protected format byte of a type and its digits (or special format).
constexpr std::uint8_t format_byte(FormatType type, unsigned digits) {
    return static_cast<std::uint8_t>(kFormatProtected | (type << 4) | (digits & kFormatDigitsMask));
}
static_assert(format_byte(kSpecial, kDefault) == kFormatNone);

// ---- Labels ----------------------------------------------------------------

constexpr std::uint8_t kPrefixLeft = '\'';
constexpr std::uint8_t kPrefixRight = '"';
constexpr std::uint8_t kPrefixCentre = '^';
constexpr std::uint8_t kPrefixRepeat = '\\';

// ---- Page texts ------------------------------------------------------------

constexpr std::size_t kPageTextSize = 242;  // FOOTER and HEADER bodies
static_assert(kPageTextSize == layout_length(kFooter) && kPageTextSize == layout_length(kHeader));
constexpr std::uint8_t kPageNumberChar = '#';
constexpr std::uint8_t kDateChar = '@';

// ---- Field offsets within bodies -------------------------------------------

namespace window1 {
// clang-format off
constexpr std::size_t kCursorColumn = 0, kCursorRow = 2, kDefaultFormat = 4, kUnused1 = 5,
    kColumnWidth = 6, kColumnsOnScreen = 8, kRowsOnScreen = 10, kLeftColumn = 12,
    kTopRow = 14, kTitleColumns = 16, kTitleRows = 18, kLeftTitleColumn = 20,
    kTopTitleRow = 22, kBorderColumn = 24, kBorderRow = 26, kWindowWidth = 28, kUnused2 = 30;
// clang-format on
}  // namespace window1

// COLW1: the column word and the width byte.
namespace colw1 {
constexpr std::size_t kColumn = 0, kWidth = 2;
static_assert(kWidth + 1 == layout_length(kColW1));
}  // namespace colw1

namespace name_record {
constexpr std::size_t kNameSize = 16;  // up to 15 characters and a 0 byte
constexpr std::size_t kStartColumn = 16, kStartRow = 18, kEndColumn = 20, kEndRow = 22;
constexpr std::size_t kRecordSize = kRecordHeadSize + 24;  // 28 bytes written per name
}  // namespace name_record

// MARGINS: five words in this order.
namespace margins {
constexpr std::size_t kLeft = 0, kRight = 2, kPageLength = 4, kTop = 6, kBottom = 8;
}  // namespace margins

// The print settings record (type 62) as read: 51 bytes dropped, the five
// margin words, 40 dropped, header text, footer text, 94 dropped.
namespace print_record {
constexpr std::size_t kMargins = 51;
constexpr std::size_t kHeaderText = kMargins + 10 + 40;
constexpr std::size_t kFooterText = kHeaderText + kPageTextSize;
constexpr std::size_t kLength = kFooterText + kPageTextSize + 94;
static_assert(kLength == 679);
static_assert(kLength == layout_length(kPrintSettings));
}  // namespace print_record

// ---- Formula bytecode ------------------------------------------------------

// clang-format off
enum Opcode : std::uint8_t {
    kOpNumber = 0x00, kOpCell = 0x01, kOpRange = 0x02, kOpEnd = 0x03, kOpParens = 0x04,
    kOpInteger = 0x05, kOpString = 0x06, kOpNegate = 0x08, kOpAdd = 0x09,
    kOpPlus = 0x17, kOpNa = 0x1F, kOpRound = 0x3F, kOpIndex = 0x62,
};
// clang-format on

// Reference words: bit 15 set means relative (an offset from the formula's own
// cell in bits 0-13, bit 14 clear); clear means the absolute 0-based value.
constexpr std::uint16_t kRefRelative = 0x8000;
constexpr std::uint16_t kRefOffsetMask = 0x3FFF;

// How the Lotus to MRL translation treats an opcode.
// clang-format off
enum class OpKind : std::uint8_t {
    Operand,        // 00h, 01h, 02h, 05h: handled before the table; 03h end; 06h refused
    Unary,          // MRL code is added to the top operand's lead byte
    Binary,         // MRL code is the joining operator
    Function0,      // function without arguments
    Function1, Function2, Function3,
    FunctionCount,  // a count byte follows the opcode
    RangeSecond2,   // NPV, IRR: 2 arguments, range second
    RangeSecond3,   // HLOOKUP, VLOOKUP: 3 arguments, range second
    RangeFirst3,    // INDEX: 3 arguments, range first
};
// clang-format on

struct OpcodeInfo {
    std::uint8_t opcode;
    std::string_view name;
    std::uint8_t operand_bytes;  // bytes after the opcode (count byte included)
    std::int8_t args;            // operands taken; -1: as counted
    OpKind kind;
    std::uint8_t mrl_code;  // joining operator, lead-byte addition or function code
};

// The system's opcode set; kOpcodeTable below finds an opcode's entry.
constexpr std::array<OpcodeInfo, 68> kOpcodes = {{
    {0x03, "end", 0, 0, OpKind::Operand, 0},
    {0x00, "number", 8, 0, OpKind::Operand, 0},
    {0x01, "cell", 4, 0, OpKind::Operand, 0},
    {0x02, "range", 8, 0, OpKind::Operand, 0},
    {0x05, "integer", 2, 0, OpKind::Operand, 0},
    {0x06, "string", 0, 0, OpKind::Operand, 0},
    {0x08, "-", 0, 1, OpKind::Unary, 0x40},
    {0x17, "+", 0, 1, OpKind::Unary, 0x00},
    {0x09, "+", 0, 2, OpKind::Binary, 1},
    {0x0A, "-", 0, 2, OpKind::Binary, 2},
    {0x0B, "*", 0, 2, OpKind::Binary, 3},
    {0x0C, "/", 0, 2, OpKind::Binary, 4},
    {0x0D, "^", 0, 2, OpKind::Binary, 5},
    {0x14, "#AND#", 0, 2, OpKind::Binary, 6},
    {0x15, "#OR#", 0, 2, OpKind::Binary, 7},
    {0x12, "<", 0, 2, OpKind::Binary, 8},
    {0x0E, "=", 0, 2, OpKind::Binary, 9},
    {0x10, "<=", 0, 2, OpKind::Binary, 10},
    {0x13, ">", 0, 2, OpKind::Binary, 11},
    {0x0F, "<>", 0, 2, OpKind::Binary, 12},
    {0x11, ">=", 0, 2, OpKind::Binary, 13},
    {0x34, "TRUE", 0, 0, OpKind::Function0, 0x00},
    {0x33, "FALSE", 0, 0, OpKind::Function0, 0x01},
    {0x1F, "NA", 0, 0, OpKind::Function0, 0x02},
    {0x20, "ERR", 0, 0, OpKind::Function0, 0x03},
    {0x26, "PI", 0, 0, OpKind::Function0, 0x04},
    {0x35, "RAND", 0, 0, OpKind::Function0, 0x05},
    {0x37, "TODAY", 0, 0, OpKind::Function0, 0x32},
    {0x04, "()", 0, 1, OpKind::Function1, 0x06},
    {0x16, "#NOT#", 0, 1, OpKind::Function1, 0x07},
    {0x2E, "EXP", 0, 1, OpKind::Function1, 0x08},
    {0x22, "INT", 0, 1, OpKind::Function1, 0x09},
    {0x25, "LN", 0, 1, OpKind::Function1, 0x0A},
    {0x24, "LOG", 0, 1, OpKind::Function1, 0x0B},
    {0x23, "SQRT", 0, 1, OpKind::Function1, 0x0C},
    {0x21, "ABS", 0, 1, OpKind::Function1, 0x0D},
    {0x28, "COS", 0, 1, OpKind::Function1, 0x0E},
    {0x27, "SIN", 0, 1, OpKind::Function1, 0x0F},
    {0x29, "TAN", 0, 1, OpKind::Function1, 0x10},
    {0x2B, "ATAN", 0, 1, OpKind::Function1, 0x11},
    {0x2C, "ASIN", 0, 1, OpKind::Function1, 0x12},
    {0x2D, "ACOS", 0, 1, OpKind::Function1, 0x13},
    {0x32, "ISERR", 0, 1, OpKind::Function1, 0x14},
    {0x31, "ISNA", 0, 1, OpKind::Function1, 0x15},
    {0x3E, "YEAR", 0, 1, OpKind::Function1, 0x2F},
    {0x3D, "MONTH", 0, 1, OpKind::Function1, 0x30},
    {0x3C, "DAY", 0, 1, OpKind::Function1, 0x31},
    {0x2F, "MOD", 0, 2, OpKind::Function2, 0x16},
    {0x2A, "ATAN2", 0, 2, OpKind::Function2, 0x17},
    {0x3F, "ROUND", 0, 2, OpKind::Function2, 0x18},
    {0x3B, "IF", 0, 3, OpKind::Function3, 0x19},
    {0x3A, "FV", 0, 3, OpKind::Function3, 0x1A},
    {0x39, "PV", 0, 3, OpKind::Function3, 0x1B},
    {0x38, "PMT", 0, 3, OpKind::Function3, 0x1C},
    {0x36, "DATE", 0, 3, OpKind::Function3, 0x2E},
    {0x30, "CHOOSE", 1, -1, OpKind::FunctionCount, 0x1D},
    {0x52, "COUNT", 1, -1, OpKind::FunctionCount, 0x1E},
    {0x54, "MAX", 1, -1, OpKind::FunctionCount, 0x1F},
    {0x53, "MIN", 1, -1, OpKind::FunctionCount, 0x20},
    {0x50, "SUM", 1, -1, OpKind::FunctionCount, 0x21},
    {0x51, "AVG", 1, -1, OpKind::FunctionCount, 0x22},
    {0x58, "STD", 1, -1, OpKind::FunctionCount, 0x23},
    {0x57, "VAR", 1, -1, OpKind::FunctionCount, 0x24},
    {0x56, "NPV", 0, 2, OpKind::RangeSecond2, 0x26},
    {0x59, "IRR", 0, 2, OpKind::RangeSecond2, 0x27},
    {0x5A, "HLOOKUP", 0, 3, OpKind::RangeSecond3, 0x2A},
    {0x55, "VLOOKUP", 0, 3, OpKind::RangeSecond3, 0x2B},
    {0x62, "INDEX", 0, 3, OpKind::RangeFirst3, 0x33},
}};

// Every opcode's entry in kOpcodes; nullptr outside the system's set.
constexpr std::array<const OpcodeInfo*, 256> kOpcodeTable = [] {
    std::array<const OpcodeInfo*, 256> table{};
    for (const OpcodeInfo& o : kOpcodes) table[o.opcode] = &o;
    return table;
}();

// Looks an opcode up; nullptr when it is outside the system's set.
constexpr const OpcodeInfo* find_opcode(std::uint8_t opcode) { return kOpcodeTable[opcode]; }

// ---- The records the MRL to Lotus writer starts every worksheet with ------

// An unset range: start column FFFFh, start row 0, end column FFFFh, end row 0.
constexpr std::array<std::uint8_t, 8> kUnsetRange = {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00};

namespace detail {
template <std::size_t N>
struct Builder {
    std::array<std::uint8_t, N> b{};
    std::size_t at = 0;
    constexpr void byte(std::uint8_t v) { b[at++] = v; }
    // clang-format off
    constexpr void word(std::uint16_t v) { formats::le::store_u16(&b[at], v); at += 2; }
    constexpr void head(std::uint16_t type, std::uint16_t length) { word(type); word(length); }
    // clang-format on
    // A record's type and the body length of its layout.
    constexpr void record(std::uint16_t type) { head(type, layout_length(type)); }
    // Every byte written, none past the end: anything else stops the compilation.
    constexpr std::array<std::uint8_t, N> finish() const {
        if (at != N) throw "a template record's size differs from its layout";
        return b;
    }
    constexpr void unset() {
        for (std::uint8_t v : kUnsetRange) byte(v);
    }
    constexpr void zeros(std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) byte(0);
    }
};
}  // namespace detail

// The template records hold the fixed contents below; the settings of the MRL
// file are written into the named fields. Their start values are what a newly
// written MRL file's header gives (default format C2h, width 10, no titles,
// CALCMODE FFh, CALCCOUNT 1, margins 8/72/66/3/3, LABELFMT apostrophe).
namespace tmpl {

// Group 1: BOF, RANGE, CALCCOUNT, CALCMODE, CALCORDER, SPLIT, SYNC, WINDOW1.
constexpr std::size_t kGroup1Size = 78;
constexpr std::size_t kRangeLastCorner = 14;  // last column, then last row (extent patch)
constexpr std::size_t kCalcCountValue = 22;
constexpr std::size_t kCalcModeValue = 27;
constexpr std::size_t kWindow1Body = 47;
constexpr std::array<std::uint8_t, kGroup1Size> group1() {
    detail::Builder<kGroup1Size> r;
    // clang-format off
    r.record(kBof); r.word(kWrittenVersion);
    r.record(kRange); r.word(0); r.word(0); r.word(0xFFFF); r.word(0xFFFF);
    r.record(kCalcCount); r.byte(1);
    r.record(kCalcMode); r.byte(0xFF);
    r.record(kCalcOrder); r.byte(0x00);
    r.record(kSplit); r.byte(0x00);
    r.record(kSync); r.byte(0xFF);
    r.record(kWindow1);
    r.word(0); r.word(0);          // cursor column, row
    r.byte(0xC2); r.byte(0);       // default format, unused
    r.word(10);                    // default column width
    r.word(8); r.word(20);         // columns, rows on screen
    r.word(0); r.word(0);          // left column, top row
    r.word(0); r.word(0);          // title columns, title rows
    r.word(0); r.word(0);          // left title column, top title row
    r.word(4); r.word(4);          // border widths
    r.word(72); r.byte(0);         // window width, unused
    // clang-format on
    return r.finish();
}
constexpr std::array<std::uint8_t, kGroup1Size> kGroup1 = group1();

// Group 2: TABLE, QRANGE, PRANGE, UNFORMATTED, FRANGE, SRANGE, KRANGE, KRANGE2,
// HRANGE, PROTEC.
constexpr std::size_t kGroup2Size = 150;
constexpr std::size_t kProtecValue = 149;
constexpr std::array<std::uint8_t, kGroup2Size> group2() {
    detail::Builder<kGroup2Size> r;
    // clang-format off
    r.record(kTable); r.byte(0); r.unset(); r.unset(); r.unset();
    r.record(kQRange); r.unset(); r.unset(); r.unset(); r.byte(0);
    r.record(kPRange); r.unset();
    r.record(kUnformatted); r.byte(0);
    r.record(kFRange); r.unset();
    r.record(kSRange); r.unset();
    r.record(kKRange); r.unset(); r.byte(0);
    r.record(kKRange2); r.unset(); r.byte(0);
    r.record(kHRange); r.unset(); r.unset();
    r.record(kProtec); r.byte(0);
    // clang-format on
    return r.finish();
}
constexpr std::array<std::uint8_t, kGroup2Size> kGroup2 = group2();

// Group 3: FOOTER, HEADER (text from body byte 0, the rest 0) and SETUP.
constexpr std::size_t kPageTextRecordSize = kRecordHeadSize + kPageTextSize;  // 246
constexpr std::size_t kPageTextBody = 4;
template <std::uint16_t Type>
constexpr std::array<std::uint8_t, kPageTextRecordSize> page_text_record() {
    detail::Builder<kPageTextRecordSize> r;
    // clang-format off
    r.record(Type); r.zeros(kPageTextSize);
    // clang-format on
    return r.finish();
}
constexpr std::array<std::uint8_t, kPageTextRecordSize> kFooterRecord = page_text_record<kFooter>();
constexpr std::array<std::uint8_t, kPageTextRecordSize> kHeaderRecord = page_text_record<kHeader>();
constexpr std::size_t kSetupRecordSize = 44;
constexpr std::array<std::uint8_t, kSetupRecordSize> setup_record() {
    detail::Builder<kSetupRecordSize> r;
    // clang-format off
    r.record(kSetup); r.zeros(layout_length(kSetup));
    // clang-format on
    return r.finish();
}
constexpr std::array<std::uint8_t, kSetupRecordSize> kSetupRecord = setup_record();

// Group 4, first part: MARGINS, LABELFMT, TITLES.
constexpr std::size_t kGroup4aSize = 39;
constexpr std::size_t kMarginsBody = 4;  // plus margins::k... offsets
constexpr std::size_t kLabelFmtValue = 18;
constexpr std::array<std::uint8_t, kGroup4aSize> group4a() {
    detail::Builder<kGroup4aSize> r;
    // clang-format off
    r.record(kMargins); r.word(8); r.word(72); r.word(66); r.word(3); r.word(3);
    r.record(kLabelFmt); r.byte(kPrefixLeft);
    r.record(kTitles); r.unset(); r.unset();
    // clang-format on
    return r.finish();
}
constexpr std::array<std::uint8_t, kGroup4aSize> kGroup4a = group4a();

// Group 4, second part: GRAPH with its fixed contents.
constexpr std::size_t kGraphRecordSize = 441;
constexpr std::array<std::uint8_t, kGraphRecordSize> graph_record() {
    detail::Builder<kGraphRecordSize> r;
    r.record(kGraph);
    for (int i = 0; i < 13; ++i) r.unset();
    // clang-format off
    r.byte(0x04); r.byte(0x00); r.byte(0x00);
    // clang-format on
    for (int i = 0; i < 6; ++i) r.byte(0x03);
    r.zeros(layout_length(kGraph) - 104 - 3 - 6 - 4);
    // clang-format off
    r.byte(0x71); r.byte(0x71); r.byte(0x01); r.byte(0x00);
    // clang-format on
    return r.finish();
}
constexpr std::array<std::uint8_t, kGraphRecordSize> kGraphRecord = graph_record();

static_assert(kGroup1Size + kGroup2Size + 2 * kPageTextRecordSize + kSetupRecordSize + kGroup4aSize +
                  kGraphRecordSize ==
              1244);

// COLW1: 08 00 03 00, column (low byte), 00, width.
constexpr std::size_t kColW1RecordSize = 7;
static_assert(kColW1RecordSize == kRecordHeadSize + layout_length(kColW1));
// The room for NAME records written from MRL range names.
constexpr std::size_t kNameRecordRoom = 2048;

// EOF as written.
constexpr std::array<std::uint8_t, 4> kEofRecord = {0x01, 0x00, 0x00, 0x00};

}  // namespace tmpl

}  // namespace lotus
