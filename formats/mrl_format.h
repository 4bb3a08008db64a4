#pragma once
// The MRL spreadsheet file, defined once for the reader (MRL to Lotus) and the
// writer (Lotus to MRL).
//
// An MRL file is a 32-byte signature block followed by sections addressed by
// 16-bit "section offsets" counted from file offset 32: the section directory,
// four settings blocks, ten texts, the range-name table and name pool, the tag
// string, four range attribute tables, and the cell records between a begin
// and an end marker. Every number is little-endian; rows and columns are
// 1-based. Sections follow each other without gaps except for filler bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mrl {

// ---- Signature block -------------------------------------------------------

constexpr std::size_t kSignatureSize = 32;
// "VORT V 1.00 Spreadsheet", CR, LF, seven 1Ah bytes.
// clang-format off
constexpr std::array<std::uint8_t, kSignatureSize> kSignature = {
    'V', 'O', 'R', 'T', ' ', 'V', ' ', '1', '.', '0', '0', ' ', 'S', 'p', 'r', 'e',
    'a', 'd', 's', 'h', 'e', 'e', 't', 0x0D, 0x0A, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A, 0x1A};
// clang-format on

// ---- Section directory -----------------------------------------------------

// Twenty 16-bit section offsets at section offset 0; they name the sections
// from the last to the first.
constexpr int kDirectoryWords = 20;
constexpr std::size_t kDirectorySize = 2 * kDirectoryWords;
enum DirectoryWord : int {
    kDirEndPlusOne = 0,   // end of the file + 1
    kDirEnd = 1,          // end of the file (file length - 32)
    kDirFirstCell = 2,    // first cell record (begin marker + 7)
    kDirBeginMarker = 3,  // begin marker, always even
    kDirAttrTable4 = 4,
    kDirAttrTable3 = 5,
    kDirAttrTable2 = 6,
    kDirAttrTable1 = 7,  // tag string + 6
    kDirTagString = 8,   // also the end of the name pool
    kDirRangeNames = 9,
    kDirHeaderText = 10,  // text 10
    kDirFooterText = 11,  // text 9
    kDirText8 = 12,       // words 12..19 hold texts 8 down to 1
    kDirText1 = 19,       // always kTextsOffset
};

// ---- Fixed header sections (section offsets and sizes) ---------------------

constexpr std::size_t kSheetSettingsOffset = 40;
constexpr std::size_t kSheetSettingsSize = 19;
constexpr std::size_t kColumnWidthOffset = 59;
constexpr std::size_t kColumnWidthSize = 255;
constexpr std::size_t kPrintSettingsOffset = 314;
constexpr std::size_t kPrintSettingsSize = 159;
constexpr std::size_t kFillerOffset = 473;  // one byte, written as kFillerByte
constexpr std::size_t kCalcSettingsOffset = 474;
constexpr std::size_t kCalcSettingsSize = 180;
constexpr std::size_t kZeroWordOffset = 654;
constexpr std::size_t kTextsOffset = 656;  // text 1 starts here
constexpr int kTextCount = 10;             // text 9 footer, text 10 header
constexpr std::uint8_t kFillerByte = 0x90;

static_assert(kSheetSettingsOffset == kDirectorySize);
static_assert(kColumnWidthOffset == kSheetSettingsOffset + kSheetSettingsSize);
static_assert(kPrintSettingsOffset == kColumnWidthOffset + kColumnWidthSize);
static_assert(kFillerOffset == kPrintSettingsOffset + kPrintSettingsSize);
static_assert(kCalcSettingsOffset == kFillerOffset + 1);
static_assert(kZeroWordOffset == kCalcSettingsOffset + kCalcSettingsSize);
static_assert(kTextsOffset == kZeroWordOffset + 2);

// Sheet settings block fields (byte positions within the block).
namespace sheet {
constexpr std::size_t kLabelAlign = 1;     // 0 left, 1 right, 2 centred; others read as left
constexpr std::size_t kDefaultFormat = 2;  // format word
constexpr std::size_t kProtection = 4;     // same value as the Lotus PROTEC byte
constexpr std::size_t kTitleRow = 9;       // word, 1-based; 0: no title rows
constexpr std::size_t kTitleRows = 11;     // number of title rows
constexpr std::size_t kTitleColumn = 12;   // 1-based
constexpr std::size_t kTitleColumns = 13;  // number of title columns
}  // namespace sheet

// Column width block: byte 0 the default width, byte n the width of column n
// (1..254), 0 meaning the default.
constexpr std::size_t kDefaultWidthIndex = 0;

// Print settings block fields.
namespace print {
constexpr std::size_t kRightMargin = 14;
constexpr std::size_t kPageLength = 15;
constexpr std::size_t kTopMargin = 16;
constexpr std::size_t kBottomMargin = 17;
constexpr std::size_t kLeftMargin = 18;
}  // namespace print

// Calculation settings block fields.
namespace calc {
constexpr std::size_t kRecalc = 51;      // 0 manual, otherwise automatic
constexpr std::size_t kIterations = 52;  // word
constexpr std::size_t kFirstCell = 82;   // word: same value as directory word 2
}  // namespace calc

// ---- Range names -----------------------------------------------------------

// The table is an entry-bytes word (8 per name) followed by 8-byte entries,
// then the name pool up to the tag string. In the pool the last character of
// every name has bit 7 set; one 0 byte closes the pool.
constexpr std::size_t kNameEntrySize = 8;
namespace name_entry {
constexpr std::size_t kFirstRow = 0;      // word, 1-based
constexpr std::size_t kFirstColumn = 2;   // byte
constexpr std::size_t kLastRow = 3;       // word
constexpr std::size_t kLastColumn = 5;    // byte
constexpr std::size_t kPoolPosition = 6;  // word, from the start of the pool
}  // namespace name_entry
constexpr std::uint8_t kNameEndBit = 0x80;

// ---- Tag string, attribute tables, markers ----------------------------------

constexpr std::array<std::uint8_t, 6> kTagString = {'M', 'I', 'R', 'E', 'L', 0};
constexpr std::size_t kAttrEntrySize = 8;
constexpr int kAttrTables = 4;

constexpr std::size_t kMarkerSize = 7;
// Shaped like a cell record of length 7 for row 0, column 0, without a type byte.
constexpr std::array<std::uint8_t, kMarkerSize> kBeginMarker = {0x07, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00};
// Its leading length 0 ends the list of cell records.
constexpr std::array<std::uint8_t, kMarkerSize> kEndMarker = {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x07, 0x00};

// ---- Cell records ----------------------------------------------------------

// length (2), row (2), column (1), cell type (1), body, length (2).
constexpr std::size_t kCellHeadSize = 6;        // up to and including the type byte
constexpr std::uint8_t kCellNotLabel = 0x80;    // bit 7 clear: label cell
constexpr std::uint8_t kCellFormulaBit = 0x01;  // with bit 7: formula cell, else number cell
constexpr std::uint8_t kCellTextsBit = 0x40;    // formula cell whose value is followed by two texts
constexpr std::uint8_t kCellNumber = 0x80;
constexpr std::uint8_t kCellFormula = 0x81;
constexpr std::uint8_t kLabelAlignMask = 0x07;
// clang-format off
enum LabelAlign : std::uint8_t {
    kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2, kAlignRepeat = 3,
    kAlignUnknown = 7,  // written for a label whose prefix is not known
};
// clang-format on

// Record lengths by kind, both length fields included.
constexpr std::size_t kLabelOverhead = 9;     // + characters (the 0 byte is counted here)
constexpr std::size_t kNumberOverhead = 11;   // + characters of the number text
constexpr std::size_t kFormulaOverhead = 18;  // + formula bytes including the closing 0

// Format word: high byte the kind, low nibble the decimal places, bit 4 of the
// low byte (formula cells) "stored value is not carried over".
constexpr std::uint16_t kFormatNone = 0xFF0F;
constexpr std::uint8_t kFormatNoValueBit = 0x10;

// ---- Mirel formulas --------------------------------------------------------

// A formula is a sequence of operands closed by a 0 byte. Each operand is a
// lead byte (bit 7 always set) followed by its data.
constexpr std::uint8_t kLeadBit = 0x80;
constexpr std::uint8_t kLeadNegate = 0x40;
constexpr std::uint8_t kLeadKindMask = 0x30;
constexpr std::uint8_t kLeadJoinMask = 0x0F;
// clang-format off
enum OperandKind : std::uint8_t {
    kOperandCell = 0x00, kOperandNumber = 0x10, kOperandFunction = 0x20, kOperandRange = 0x30,
};
// clang-format on
constexpr std::uint8_t kLeadCell = 0x80;
constexpr std::uint8_t kLeadNumber = 0x90;
constexpr std::uint8_t kLeadFunction = 0xA0;
constexpr std::uint8_t kLeadRange = 0xB0;

// Bytes that close a sequence of operands.
constexpr std::uint8_t kCloseFormula = 0x00;
constexpr std::uint8_t kCloseArgs = 0x29;  // ')'
constexpr std::uint8_t kCloseArg = 0x2C;   // ','
constexpr bool is_closing(std::uint8_t b) { return b == kCloseFormula || b == kCloseArgs || b == kCloseArg; }
constexpr int kClosingPriority = 1;

// Reference flags of a reference corner. Bit 0 marks the column absolute, bit 1
// the row; both directions use this assignment.
constexpr std::uint8_t kRefAbsColumn = 0x01;
constexpr std::uint8_t kRefAbsRow = 0x02;
constexpr std::size_t kCornerSize = 4;  // row (2), column (1), flags (1)

// Number literals consist of these characters and end at the first other byte.
constexpr bool is_number_char(std::uint8_t c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'E' || c == 'e';
}
constexpr std::size_t kMaxNumberText = 49;  // characters the reader converts

// Joining operators: the binary operator between an operand and what precedes
// it. Higher priority binds more tightly; equal priorities go left to right.
struct JoinOp {
    std::string_view text;  // empty: not an operator
    int priority;
    std::uint8_t lotus_opcode;  // 0: none
    bool defined;
};
// clang-format off
constexpr std::array<JoinOp, 16> kJoinOps = {{
    {"", 0, 0x00, true},        // 0: first operand of a formula or argument
    {"+", 4, 0x09, true},
    {"-", 4, 0x0A, true},
    {"*", 5, 0x0B, true},
    {"/", 5, 0x0C, true},
    {"^", 6, 0x0D, true},
    {"#AND#", 2, 0x14, true},
    {"#OR#", 2, 0x15, true},
    {"<", 3, 0x12, true},
    {"=", 3, 0x0E, true},
    {"<=", 3, 0x10, true},
    {">", 3, 0x13, true},
    {"<>", 3, 0x0F, true},
    {">=", 3, 0x11, true},
    {"", 0, 0x00, false},       // 14, 15: not defined
    {"", 0, 0x00, false},
}};
// clang-format on

// How a function's arguments are written.
enum class ArgForm : std::uint8_t {
    None,              // no argument list at all
    Fixed,             // a fixed number of arguments (not tested when read)
    List,              // any number; the Lotus opcode is followed by a count byte
    Rounding,          // ROUND: the second argument may be missing (0)
    ValueRange,        // NPV, IRR: value, range
    ValueRangeOffset,  // HLOOKUP, VLOOKUP: value, range, offset (missing offset: 1)
    RangeValueValue,   // INDEX: range, value, value
};

struct Function {
    std::uint8_t code;  // MRL function code
    std::string_view name;
    std::uint8_t lotus_opcode;
    ArgForm form;
    std::uint8_t args;  // arguments of a fixed form (0 for List)
};

// The 47 functions both formats share. A code not listed has no counterpart.
constexpr std::array<Function, 47> kFunctions = {{
    {0x00, "TRUE", 0x34, ArgForm::None, 0},
    {0x01, "FALSE", 0x33, ArgForm::None, 0},
    {0x02, "NA", 0x1F, ArgForm::None, 0},
    {0x03, "ERR", 0x20, ArgForm::None, 0},
    {0x04, "PI", 0x26, ArgForm::None, 0},
    {0x05, "RAND", 0x35, ArgForm::None, 0},
    {0x06, "()", 0x04, ArgForm::Fixed, 1},
    {0x07, "#NOT#", 0x16, ArgForm::Fixed, 1},
    {0x08, "EXP", 0x2E, ArgForm::Fixed, 1},
    {0x09, "INT", 0x22, ArgForm::Fixed, 1},
    {0x0A, "LN", 0x25, ArgForm::Fixed, 1},
    {0x0B, "LOG", 0x24, ArgForm::Fixed, 1},
    {0x0C, "SQRT", 0x23, ArgForm::Fixed, 1},
    {0x0D, "ABS", 0x21, ArgForm::Fixed, 1},
    {0x0E, "COS", 0x28, ArgForm::Fixed, 1},
    {0x0F, "SIN", 0x27, ArgForm::Fixed, 1},
    {0x10, "TAN", 0x29, ArgForm::Fixed, 1},
    {0x11, "ATAN", 0x2B, ArgForm::Fixed, 1},
    {0x12, "ASIN", 0x2C, ArgForm::Fixed, 1},
    {0x13, "ACOS", 0x2D, ArgForm::Fixed, 1},
    {0x14, "ISERR", 0x32, ArgForm::Fixed, 1},
    {0x15, "ISNA", 0x31, ArgForm::Fixed, 1},
    {0x16, "MOD", 0x2F, ArgForm::Fixed, 2},
    {0x17, "ATAN2", 0x2A, ArgForm::Fixed, 2},
    {0x18, "ROUND", 0x3F, ArgForm::Rounding, 2},
    {0x19, "IF", 0x3B, ArgForm::Fixed, 3},
    {0x1A, "FV", 0x3A, ArgForm::Fixed, 3},
    {0x1B, "PV", 0x39, ArgForm::Fixed, 3},
    {0x1C, "PMT", 0x38, ArgForm::Fixed, 3},
    {0x1D, "CHOOSE", 0x30, ArgForm::List, 0},
    {0x1E, "COUNT", 0x52, ArgForm::List, 0},
    {0x1F, "MAX", 0x54, ArgForm::List, 0},
    {0x20, "MIN", 0x53, ArgForm::List, 0},
    {0x21, "SUM", 0x50, ArgForm::List, 0},
    {0x22, "AVG", 0x51, ArgForm::List, 0},
    {0x23, "STD", 0x58, ArgForm::List, 0},
    {0x24, "VAR", 0x57, ArgForm::List, 0},
    {0x26, "NPV", 0x56, ArgForm::ValueRange, 2},
    {0x27, "IRR", 0x59, ArgForm::ValueRange, 2},
    {0x2A, "HLOOKUP", 0x5A, ArgForm::ValueRangeOffset, 3},
    {0x2B, "VLOOKUP", 0x55, ArgForm::ValueRangeOffset, 3},
    {0x2E, "DATE", 0x36, ArgForm::Fixed, 3},
    {0x2F, "YEAR", 0x3E, ArgForm::Fixed, 1},
    {0x30, "MONTH", 0x3D, ArgForm::Fixed, 1},
    {0x31, "DAY", 0x3C, ArgForm::Fixed, 1},
    {0x32, "TODAY", 0x37, ArgForm::None, 0},
    {0x33, "INDEX", 0x62, ArgForm::RangeValueValue, 3},
}};

// The parentheses function: grouping kept as a function of one argument.
constexpr std::uint8_t kFnParentheses = 0x06;

// The place of each function code in kFunctions, kNoFunction for a code
// that has no counterpart.
constexpr std::uint8_t kNoFunction = 0xFF;
constexpr std::array<std::uint8_t, 256> function_places() {
    std::array<std::uint8_t, 256> places{};
    for (std::uint8_t& p : places) p = kNoFunction;
    for (std::size_t i = 0; i < kFunctions.size(); ++i) places[kFunctions[i].code] = static_cast<std::uint8_t>(i);
    return places;
}
constexpr std::array<std::uint8_t, 256> kFunctionPlaces = function_places();
static_assert(kFunctions.size() < kNoFunction);

// Looks a function code up; nullptr when the code has no counterpart.
constexpr const Function* find_function(std::uint8_t code) {
    const std::uint8_t place = kFunctionPlaces[code];
    return place == kNoFunction ? nullptr : &kFunctions[place];
}

// ---- Contents of a newly written file --------------------------------------

// clang-format off
constexpr std::array<std::uint8_t, kSheetSettingsSize> kNewSheetSettings = {
    0x00, 0x00, 0x02, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01,
    0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x01, 0x00};
// clang-format on

constexpr std::uint8_t kNewDefaultWidth = 10;

constexpr std::array<std::uint8_t, kColumnWidthSize> new_column_widths() {
    std::array<std::uint8_t, kColumnWidthSize> b{};
    b[kDefaultWidthIndex] = kNewDefaultWidth;
    return b;
}
constexpr std::array<std::uint8_t, kColumnWidthSize> kNewColumnWidths = new_column_widths();

constexpr std::array<std::uint8_t, kPrintSettingsSize> new_print_settings() {
    std::array<std::uint8_t, kPrintSettingsSize> b{};
    for (std::size_t i : {2, 4, 8, 10, 19, 32}) b[i] = 1;
    b[print::kRightMargin] = 72;
    b[print::kPageLength] = 66;
    b[print::kTopMargin] = 3;
    b[print::kBottomMargin] = 3;
    b[print::kLeftMargin] = 8;
    return b;
}
constexpr std::array<std::uint8_t, kPrintSettingsSize> kNewPrintSettings = new_print_settings();

// Bytes 82-83 (the first cell record) are filled in when the header is written.
constexpr std::array<std::uint8_t, kCalcSettingsSize> new_calc_settings() {
    std::array<std::uint8_t, kCalcSettingsSize> b{};
    for (std::size_t i = 5; i <= 43; i += 2) b[i] = 1;
    for (std::size_t i : {47, 49, 51, 52, 81}) b[i] = 1;
    constexpr std::uint8_t one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};  // the double 1.0
    for (std::size_t i = 0; i < 8; ++i) {
        b[63 + i] = one[i];
        b[72 + i] = one[i];
    }
    return b;
}
constexpr std::array<std::uint8_t, kCalcSettingsSize> kNewCalcSettings = new_calc_settings();

// The range-name table of a new file: one name, "All", rows 1 to 9999,
// columns 1 to 254, at pool position 0.
constexpr std::array<std::uint8_t, 10> kNewRangeNameTable = {0x08, 0x00, 0x01, 0x00, 0x01,
                                                             0x0F, 0x27, 0xFE, 0x00, 0x00};
constexpr std::array<std::uint8_t, 4> kNewNamePool = {0x41, 0x6C, 0xEC, 0x00};
constexpr std::uint16_t kAllLastRow = 9999;

// The range attribute tables of a new file: one entry each covering the whole
// sheet (rows 0..FFFFh, columns 0..FFh) with the values 2, 7, FF0Fh and 1.
constexpr std::array<std::array<std::uint8_t, kAttrEntrySize>, kAttrTables> kNewAttrEntries = {{
    {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x02, 0x00},
    {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x07, 0x00},
    {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x0F, 0xFF},
    {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x01, 0x00},
}};

// Limits.
constexpr std::uint16_t kMaxColumn = 254;     // IT; Lotus IU and IV have no MRL column
constexpr std::size_t kMaxCellBytes = 55000;  // cell records written from a worksheet
constexpr std::size_t kMaxPageText = 240;     // footer/header characters taken for Lotus
constexpr std::size_t kMaxLabel = 238;        // label characters taken for Lotus

}  // namespace mrl
