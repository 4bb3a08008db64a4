// The Lotus formula printer: every opcode of the system's table, grouping
// and parentheses, references relative to the formula's cell, and bytecode
// that cannot be printed.
#include <gtest/gtest.h>

#include <string>

#include "convert/listing/formula_text.h"
#include "formats/lotus_format.h"
#include "tests/support/byte_builders.h"

namespace {

using converttest::Bytes;
namespace op = converttest::lotus_code;

// The list holds copies of its parts, so a caller may assign the result to a variable that is also
// one of them.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// Prints code (the end opcode is added) in cell C5 (column 2, row 4).
std::string print(const Bytes& code, bool end = true) {
    // On failure the printer leaves its reason in text, and the "? " prefix keeps that apart from
    // a printed formula. Passing end as false leaves the bytecode unterminated, for the truncation
    // cases.
    Bytes b = code;
    if (end) b.push_back(lotus::kOpEnd);
    convert::listing::FormulaPrinter p;
    std::string text;
    const bool ok = p.print(b.data(), b.size(), 2, 4, text);
    return ok ? text : "? " + text;
}

// Plain column and row numbers are absolute and print with "$"; words made by op::rel are offsets
// from the formula's cell and print without it.
const Bytes A1 = op::cell(0, 0);
const Bytes B1 = op::cell(1, 0);
const Bytes C1 = op::cell(2, 0);
const Bytes R = op::range(1, 0, 2, 4);  // B1..C5

TEST(FormulaText, EveryOpcodeOfTheTable) {
    for (const lotus::OpcodeInfo& o : lotus::kOpcodes) {
        // Operand opcodes carry their value in the bytes that follow, so they do not fit the
        // pattern built here.
        if (o.kind == lotus::OpKind::Operand) continue;
        SCOPED_TRACE(std::string(o.name));
        // A negative count marks a function that takes a variable number of arguments; three are
        // used for it. A table entry with more than three fixed arguments would need longer pieces
        // and texts arrays.
        const std::size_t args = o.args < 0 ? 3 : static_cast<std::size_t>(o.args);
        const Bytes pieces[3] = {A1, B1, C1};
        const char* texts[3] = {"$A$1", "$B$1", "$C$1"};
        Bytes code;
        std::string expect;
        // Operands come before their operator, so they are laid down first in the order they
        // should print.
        for (std::size_t k = 0; k < args; ++k) code = cat({code, pieces[k]});
        code.push_back(o.opcode);
        // The argument count is a byte after the opcode, so A1 B1 C1, the opcode and 3 print as a
        // call on $A$1,$B$1,$C$1.
        if (o.args < 0) code.push_back(3);
        const std::string name(o.name);
        switch (o.kind) {
        case lotus::OpKind::Unary: expect = name + "$A$1"; break;
        case lotus::OpKind::Binary: expect = std::string("$A$1") + name + "$B$1"; break;
        case lotus::OpKind::Function0: expect = "@" + name; break;
        // Functions with arguments land here, along with two opcodes that do not print as calls:
        // the parentheses and 0x16.
        default:
            if (o.opcode == lotus::kOpParens) expect = "($A$1)";
            else if (o.opcode == 0x16) expect = "#NOT#$A$1";
            else {
                expect = "@" + name + "(";
                for (std::size_t k = 0; k < args; ++k) expect += (k ? "," : "") + std::string(texts[k]);
                expect += ")";
            }
        }
        EXPECT_EQ(print(code), expect);
    }
}

// A text starting with "? " expects the printer to fail with the reason that follows.
struct Case {
    const char* what;
    Bytes code;
    const char* text;
};

TEST(FormulaText, GroupingReferencesAndConstants) {
    // The code is postfix. 2 3 ^ 2 ^ groups to the left and prints bare as 2^3^2, while 2 3 2 ^ ^
    // has a power as its right operand and needs 2^(3^2). Parentheses already given by the opcode
    // are not doubled, so the negated power reads the same with and without it. #AND# and #OR#
    // rank alike, so or-then-and needs none. Relative words add to column 2, row 4: an offset of
    // 200 gives column 202, which is 7 * 26 + 20, or GU.
    const Case cases[] = {
        // Grouping: the parentheses opcode prints where it stands; the printer
        // adds what the order needs and nothing more.
        {"negated power", cat({A1, op::integer(2), {0x0D, 0x04, 0x08}}), "-($A$1^2)"},
        {"negated power without the opcode", cat({A1, op::integer(2), {0x0D, 0x08}}), "-($A$1^2)"},
        {"power of a negation", cat({A1, {0x08}, op::integer(2), {0x0D}}), "(-$A$1)^2"},
        {"sum times", cat({A1, B1, {0x09, 0x04}, C1, {0x0B}}), "($A$1+$B$1)*$C$1"},
        {"sum times, no opcode", cat({A1, B1, {0x09}, C1, {0x0B}}), "($A$1+$B$1)*$C$1"},
        {"product plus", cat({A1, B1, {0x0B}, C1, {0x09}}), "$A$1*$B$1+$C$1"},
        {"left to right", cat({op::integer(2), op::integer(3), {0x0D}, op::integer(2), {0x0D}}), "2^3^2"},
        {"right grouped", cat({op::integer(2), op::integer(3), op::integer(2), {0x0D, 0x0D}}), "2^(3^2)"},
        {"minus of a difference", cat({A1, B1, C1, {0x0A, 0x0A}}), "$A$1-($B$1-$C$1)"},
        {"and of comparisons", cat({A1, B1, {0x0E}, C1, op::integer(1), {0x13, 0x14}}), "$A$1=$B$1#AND#$C$1>1"},
        {"or then and", cat({A1, B1, {0x15}, C1, {0x14}}), "$A$1#OR#$B$1#AND#$C$1"},
        {"not of a comparison", cat({A1, op::integer(1), {0x0E, 0x16}}), "#NOT#($A$1=1)"},
        {"sum plus", cat({R, {0x50, 0x01}, op::integer(2), {0x09}}), "@SUM($B$1..$C$5)+2"},
        {"negative constant squared", cat({op::number(-2.5), op::integer(2), {0x0D}}), "(-2.5)^2"},
        // References: relative words are offsets from C5.
        {"relative cell", op::cell(op::rel(-2), op::rel(-4)), "A1"},
        {"relative forward", op::cell(op::rel(3), op::rel(10)), "F15"},
        {"mixed", op::cell(op::rel(0), 6), "C$7"},
        {"mixed other way", op::cell(27, op::rel(-1)), "$AB4"},
        {"relative range", op::range(op::rel(-2), op::rel(-4), op::rel(-1), op::rel(-2)), "A1..B3"},
        {"wide column offset", op::cell(op::rel(200), op::rel(0)), "GU5"},
        {"last column", op::cell(255, 8191), "$IV$8192"},
        // Constants and counted lists.
        {"number", op::number(0.1), "0.1"},
        {"large number", op::number(1e20), "1e+20"},
        {"integer", op::integer(-32768), "-32768"},
        {"string", {0x06, 'a', 'b', 0x00}, "\"ab\""},
        {"count of four", cat({A1, B1, C1, R, {0x30, 0x04}}), "@CHOOSE($A$1,$B$1,$C$1,$B$1..$C$5)"},
        {"count of one", cat({R, {0x52, 0x01}}), "@COUNT($B$1..$C$5)"},
        {"count of none", {0x50, 0x00}, "@SUM()"},
        {"vlookup", cat({A1, R, op::integer(1), {0x55}}), "@VLOOKUP($A$1,$B$1..$C$5,1)"},
        {"index", cat({R, A1, B1, {0x62}}), "@INDEX($B$1..$C$5,$A$1,$B$1)"},
        {"nested functions", cat({A1, {0x21}, op::integer(2), {0x3F}}), "@ROUND(@ABS($A$1),2)"},
        {"no-argument function in a sum", cat({{0x26}, op::integer(2), {0x0B}}), "@PI*2"},
        // Bytecode that cannot be printed.
        {"unknown opcode", cat({A1, {0x46}}), "? unknown opcode 46h"},
        {"too few operands", cat({A1, {0x09}}), "? an operator lacks its operands"},
        {"count past the stack", cat({A1, {0x50, 0x02}}), "? an operator lacks its operands"},
        {"operands left over", cat({A1, B1}), "? operands left over at the end"},
        {"empty", {}, "? empty formula"},
        {"string without end", {0x06, 'a'}, "? string constant without its end"},
    };
    for (const Case& c : cases) EXPECT_EQ(print(c.code), c.text) << c.what;
}

// Column letters where their count of letters changes and at the worksheet's
// last columns (IW is past them), absolute and relative (offsets from C5).
TEST(FormulaText, ColumnLettersAtTheirBoundaries) {
    const struct {
        std::uint16_t column;
        const char* letters;
    } columns[] = {{0, "A"}, {25, "Z"}, {26, "AA"}, {254, "IU"}, {255, "IV"}, {256, "IW"}};
    for (const auto& c : columns) {
        const std::string letters(c.letters);
        EXPECT_EQ(print(op::cell(c.column, 0)), "$" + letters + "$1");
        // An offset of 0 stays on the formula's own row 4, printed as 5 without "$".
        EXPECT_EQ(print(op::cell(c.column, op::rel(0))), "$" + letters + "5");
        // A relative column past IV is where the decoder wraps, not a matter of letters.
        if (c.column <= 255) {
            // The offset is taken from column 2, so column 0 is reached by -2 and column 255 by
            // 253; -4 leads from row 4 to row 0.
            EXPECT_EQ(print(op::cell(op::rel(c.column - 2), op::rel(-4))), letters + "1");
        }
    }
}

TEST(FormulaText, BoundedInput) {
    EXPECT_EQ(print(A1, false), "? bytecode ends before its end opcode");
    // The operand of 0x01 takes more than the two bytes that follow it.
    EXPECT_EQ(print({0x01, 0x00, 0x00}, false), "? bytecode ends inside an operand");
    // Deep nesting and long texts stop with a reason instead of growing.
    Bytes deep;
    // No operator consumes these 300 references, so they pile up as pending operands. The depth
    // limit must stop them while they are being read, before the check for operands left over at
    // the end.
    for (int i = 0; i < 300; ++i) deep = cat({deep, A1});
    EXPECT_EQ(print(deep), "? formula nests too deeply");
    Bytes longer = A1;
    // Each opcode wraps the single pending operand in one more pair, so the text grows while the
    // operand count stays at one. After 1000 the text is 4 + 2 * 1000 = 2004 characters, which
    // still prints.
    for (int i = 0; i < 1000; ++i) longer.push_back(lotus::kOpParens);
    EXPECT_EQ(print(longer).substr(0, 8), "((((((((");
    // With 3000 pairs the text would be 6004 characters, so the length limit lies between the two
    // sizes tried here.
    for (int i = 0; i < 2000; ++i) longer.push_back(lotus::kOpParens);
    EXPECT_EQ(print(longer), "? formula text too long");
}

}  // namespace
