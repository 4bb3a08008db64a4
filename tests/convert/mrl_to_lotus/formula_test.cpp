// Mirel formulas to Lotus bytecode: priorities, functions and their argument
// forms, reference words, the failures and the limits.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/convert/mrl_to_lotus/test_support.h"

namespace mrltest {
namespace {

using f::cat;

// Checks the translation of single formulas from source bytes to postfix worksheet bytecode. Small
// builders spell operands, functions and references; translate() wraps the result in a one-formula
// sheet, runs the conversion in memory and takes the formula's record apart again. A test then
// compares the bytecode and the log, or expects the replacement label when the formula is refused.
// The reference constants hold offsets seen from C5, so they fit only formulas translated at the
// default position.
struct Translation {
    bool formula;  // false: the CANNOT CONVERT label was written
    Bytes code;    // bytecode with its end opcode
    std::string log;
};

// Converts one formula cell, by default in C5 (column 2, row 4), followed by
// a number cell that must always come through.
Translation translate(const Bytes& mrl_formula, std::uint16_t row = 5, std::uint8_t column = 3) {
    // The second cell shows that a refused formula does not disturb the reading of what follows
    // it.
    MrlBuilder b;
    b.formula(row, column, mrl_formula, 1.5);
    b.number(100, 1, "8");
    const Result r = run(b.build());
    const auto list = records(r.out);
    Translation t{false, {}, r.log};
    // The output ends with the formula's record, the number's record and the end record, so the
    // formula is third from the end. With fewer than three records the unsigned index wraps and
    // at() throws, which fails the test.
    const std::size_t first_cell = list.size() - 3;
    const Record& cell = list.at(first_cell);
    EXPECT_EQ(list.at(first_cell + 1).type, 14);
    if (cell.type == 16) {
        t.formula = true;
        // The bytecode length is stored at offset 13, after a format byte, two words for column
        // and row and an 8-byte value: 1 + 2 + 2 + 8 = 13. The code itself starts at 15, so the
        // length must equal the body size less 15.
        EXPECT_EQ(word(cell.body, 13), cell.body.size() - 15);
        t.code = Bytes(cell.body.begin() + 15, cell.body.end());
    } else {
        EXPECT_EQ(cell.type, 15);
        // A refused formula must leave exactly this label in its own cell: format byte, zero-based
        // column and row (2 and 4 for C5), text and a closing zero. The apostrophe is the label's
        // alignment prefix.
        Bytes label{0xFF};
        put16(label, column - 1);
        put16(label, static_cast<std::uint16_t>(row - 1));
        put_text(label, "'CANNOT CONVERT");
        label.push_back(0);
        EXPECT_EQ(cell.body, label);
    }
    return t;
}

Bytes lotus(std::initializer_list<Bytes> parts) {
    Bytes b = cat(parts);
    // 03h is the end opcode, appended here so that the tables can leave it out.
    b.push_back(0x03);
    return b;
}

constexpr std::uint8_t kEnd = 0x00, kClose = 0x29, kComma = 0x2C;
// Join codes sit in the low four bits of an operand's lead byte and name the operator before it; 0
// marks a first operand. The upper bits give the kind, 80h cell, 90h number, A0h function, B0h
// range, and 40h negates. So 93h 33h is "*3" and E0h opens a negated function.
constexpr std::uint8_t kPlus = 1, kMinus = 2, kTimes = 3, kDivide = 4, kPower = 5, kAnd = 6, kOr = 7;
const Bytes kEndB{kEnd}, kCloseB{kClose}, kCommaB{kComma};

// References seen from C5 (column 2, row 4), all relative.
const Bytes kA1 = op::cell(0xBFFE, 0xBFFC);
// A relative word is 8000h plus the offset in 14 bits. B1 seen from C5 is one column left, -1 or
// 3FFFh, giving BFFFh, and four rows up, -4 or 3FFCh, giving BFFCh.
const Bytes kB1 = op::cell(0xBFFF, 0xBFFC);
const Bytes kC1 = op::cell(0x8000, 0xBFFC);
Bytes a1(std::uint8_t join = 0, bool negate = false) { return f::cell(join, 1, 1, 0, negate); }
Bytes b1(std::uint8_t join = 0) { return f::cell(join, 1, 2); }
Bytes c1(std::uint8_t join = 0) { return f::cell(join, 1, 3); }
Bytes n(std::uint8_t join, std::string_view digits, bool negate = false) { return f::number(join, digits, negate); }
Bytes fn(std::uint8_t join, std::uint8_t code, bool negate = false) { return f::function(join, code, negate); }
// Two bare corners without a lead byte, the form a range takes as a separate argument of the
// lookup and financial functions. SUM(A1..B2) below uses the form with lead byte B0h instead.
const Bytes kRangeB1C5 = cat({f::corner(1, 2), f::corner(5, 3)});
// The second corner is C5 itself, so both of its offsets are 0 and its words are 8000h.
const Bytes kLotusB1C5 = op::range(0xBFFF, 0xBFFC, 0x8000, 0x8000);

// Operators of equal rank are written left to right, ^ included: 2^3^2 becomes 2 3 ^ 2 ^. #AND#
// and #OR# share one rank, so A1#OR#B1#AND#C1 applies the OR first. Negation is an 08h after its
// operand and parentheses leave a 04h. List functions carry an argument count, as in 50h 02h for a
// SUM of two. An omitted last argument is filled in with an integer constant, 0 for ROUND and 1
// for the lookups.
TEST(MrlFormula, OperatorsAndFunctionsTranslateInTheirPrecedence) {
    struct Case {
        const char* name;
        Bytes mrl;
        Bytes expected;
    };
    // clang-format off
    const Case cases[] = {
        {"A1+2", Bytes{0x80, 0x01, 0x00, 0x01, 0x00, 0x91, 0x32, 0x00},
         Bytes{0x01, 0xFE, 0xBF, 0xFC, 0xBF, 0x00, 0, 0, 0, 0, 0, 0, 0, 0x40, 0x09, 0x03}},
        {"1+SUM(A1,B1)", cat({n(0, "1"), fn(kPlus, 0x21), a1(), kCommaB, b1(), kCloseB, kEndB}),
         lotus({op::number(1), kA1, kB1, op::code({0x50, 0x02, 0x09})})},
        {"2*3+4", cat({n(0, "2"), n(kTimes, "3"), n(kPlus, "4"), kEndB}),
         lotus({op::number(2), op::number(3), op::code({0x0B}), op::number(4), op::code({0x09})})},
        {"2+3*4", cat({n(0, "2"), n(kPlus, "3"), n(kTimes, "4"), kEndB}),
         lotus({op::number(2), op::number(3), op::number(4), op::code({0x0B, 0x09})})},
        {"8-2-1", cat({n(0, "8"), n(kMinus, "2"), n(kMinus, "1"), kEndB}),
         lotus({op::number(8), op::number(2), op::code({0x0A}), op::number(1), op::code({0x0A})})},
        {"2^3^2", cat({n(0, "2"), n(kPower, "3"), n(kPower, "2"), kEndB}),
         lotus({op::number(2), op::number(3), op::code({0x0D}), op::number(2), op::code({0x0D})})},
        // ^ binds tighter than * and /, on either side of them.
        {"A1*B1^C1", cat({a1(), b1(kTimes), c1(kPower), kEndB}), lotus({kA1, kB1, kC1, op::code({0x0D, 0x0B})})},
        {"A1^B1*C1", cat({a1(), b1(kPower), c1(kTimes), kEndB}), lotus({kA1, kB1, op::code({0x0D}), kC1, op::code({0x0B})})},
        {"A1/B1^C1", cat({a1(), b1(kDivide), c1(kPower), kEndB}), lotus({kA1, kB1, kC1, op::code({0x0D, 0x0C})})},
        {"A1#OR#B1#AND#C1", cat({a1(), b1(kOr), c1(kAnd), kEndB}), lotus({kA1, kB1, op::code({0x15}), kC1, op::code({0x14})})},
        {"1<2=3<>4>=5", cat({n(0, "1"), n(8, "2"), n(9, "3"), n(12, "4"), n(13, "5"), kEndB}),
         lotus({op::number(1), op::number(2), op::code({0x12}), op::number(3), op::code({0x0E}), op::number(4), op::code({0x0F}), op::number(5), op::code({0x11})})},
        {"1<=2>3/4", cat({n(0, "1"), n(10, "2"), n(11, "3"), n(4, "4"), kEndB}),
         lotus({op::number(1), op::number(2), op::code({0x10}), op::number(3), op::number(4), op::code({0x0C, 0x13})})},
        {"ROUND(A1)", cat({fn(0, 0x18), a1(), kCloseB, kEndB}), lotus({kA1, op::code({0x05, 0x00, 0x00, 0x3F})})},
        {"ROUND(A1,2)", cat({fn(0, 0x18), a1(), kCommaB, n(0, "2"), kCloseB, kEndB}),
         lotus({kA1, op::number(2), op::code({0x3F})})},
        {"VLOOKUP(A1,B1..C5)", cat({fn(0, 0x2B), a1(), kCommaB, kRangeB1C5, kCloseB, kEndB}),
         lotus({kA1, kLotusB1C5, op::code({0x05, 0x01, 0x00, 0x55})})},
        {"-(A1*3)", Bytes{0xE0, 0x06, 0x80, 0x01, 0x00, 0x01, 0x00, 0x93, 0x33, 0x29, 0x00},
         lotus({kA1, op::number(3), op::code({0x0B, 0x04, 0x08})})},
        {"SUM(A1..B2)", Bytes{0xA0, 0x21, 0xB0, 0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x02, 0x00, 0x29, 0x00},
         lotus({op::range(0xBFFE, 0xBFFC, 0xBFFF, 0xBFFD), op::code({0x50, 0x01})})},
        {"VLOOKUP(A1,B1..C5,2)", Bytes{0xA0, 0x2B, 0x80, 0x01, 0x00, 0x01, 0x00, 0x2C, 0x01, 0x00, 0x02, 0x00,
                                       0x05, 0x00, 0x03, 0x00, 0x2C, 0x90, 0x32, 0x29, 0x00},
         lotus({kA1, kLotusB1C5, op::number(2), op::code({0x55})})},
        {"-SUM(A1)", cat({fn(0, 0x21, true), a1(), kCloseB, kEndB}), lotus({kA1, op::code({0x50, 0x01, 0x08})})},
        {"SUM(A1,B1,C1)", cat({fn(0, 0x21), a1(), kCommaB, b1(), kCommaB, c1(), kCloseB, kEndB}),
         lotus({kA1, kB1, kC1, op::code({0x50, 0x03})})},
        {"CHOOSE(1,2,3,4)",
         cat({fn(0, 0x1D), n(0, "1"), kCommaB, n(0, "2"), kCommaB, n(0, "3"), kCommaB, n(0, "4"), kCloseB, kEndB}),
         lotus({op::number(1), op::number(2), op::number(3), op::number(4), op::code({0x30, 0x04})})},
        {"-A1*-2", cat({a1(0, true), n(kTimes, "2", true), kEndB}), lotus({kA1, op::code({0x08}), op::number(2), op::code({0x08, 0x0B})})},
        {"IF(A1,PI,TODAY)", cat({fn(0, 0x19), a1(), kCommaB, fn(0, 0x04), kCommaB, fn(0, 0x32), kCloseB, kEndB}),
         lotus({kA1, op::code({0x26, 0x37, 0x3B})})},
        {"NPV(A1,B1..C5)", cat({fn(0, 0x26), a1(), kCommaB, kRangeB1C5, kCloseB, kEndB}),
         lotus({kA1, kLotusB1C5, op::code({0x56})})},
        {"IRR(A1,B1..C5,3)", cat({fn(0, 0x27), a1(), kCommaB, kRangeB1C5, kCommaB, n(0, "3"), kCloseB, kEndB}),
         lotus({kA1, kLotusB1C5, op::number(3), op::code({0x59})})},
        {"HLOOKUP(A1,B1..C5)", cat({fn(0, 0x2A), a1(), kCommaB, kRangeB1C5, kCloseB, kEndB}),
         lotus({kA1, kLotusB1C5, op::code({0x05, 0x01, 0x00, 0x5A})})},
        {"INDEX(B1..C5,1,2)", cat({fn(0, 0x33), kRangeB1C5, kCommaB, n(0, "1"), kCommaB, n(0, "2"), kCloseB, kEndB}),
         lotus({kLotusB1C5, op::number(1), op::number(2), op::code({0x62})})},
        {"SUM(A1)+B1", cat({fn(0, 0x21), a1(), kCloseB, b1(kPlus), kEndB}), lotus({kA1, op::code({0x50, 0x01}), kB1, op::code({0x09})})},
        {"2*(3+4)", cat({n(0, "2"), fn(kTimes, 0x06), n(0, "3"), n(kPlus, "4"), kCloseB, kEndB}),
         lotus({op::number(2), op::number(3), op::number(4), op::code({0x09, 0x04, 0x0B})})},
        {"1.5E+3-.5e-1", cat({n(0, "1.5E+3"), n(kMinus, ".5e-1"), kEndB}), lotus({op::number(1500), op::number(0.05), op::code({0x0A})})},
    };
    // clang-format on
    for (const Case& k : cases) {
        const Translation t = translate(k.mrl);
        EXPECT_TRUE(t.formula) << k.name;
        EXPECT_EQ(t.code, k.expected) << k.name;
        EXPECT_EQ(t.log, "") << k.name;
    }
}

TEST(MrlFormula, ReferenceWords) {
    struct Case {
        const char* name;
        Bytes corner;
        std::uint16_t column_word;
        std::uint16_t row_word;
    };
    // The third corner argument makes the column absolute with 1, the row with 2 and both with 3;
    // an absolute word is the zero-based index without 8000h. Relative row 2048 from row 5 is 2043
    // or 7FBh, giving 87FBh. A row or column of 0 stands for the formula's own and comes out
    // absolute: row word 4, column word 2.
    const Case cases[] = {
        {"relative A1", f::corner(1, 1, 0), 0xBFFE, 0xBFFC},
        {"absolute column", f::corner(1, 1, 1), 0x0000, 0xBFFC},
        {"absolute row", f::corner(1, 1, 2), 0xBFFE, 0x0000},
        {"absolute both", f::corner(9, 7, 3), 0x0006, 0x0008},
        {"relative below right", f::corner(2048, 254, 0), 0x80FB, 0x87FB},
        {"row word 0 is the own row", f::corner(0, 1, 0), 0xBFFE, 0x0004},
        {"column byte 0 is the own column", f::corner(3, 0, 0), 0x0002, 0xBFFE},
    };
    for (const Case& k : cases) {
        // 80h is the lead byte of a first-operand cell, so the corner under test is the entire
        // formula.
        const Translation t = translate(cat({Bytes{0x80}, k.corner, kEndB}));
        EXPECT_EQ(t.code, lotus({op::cell(k.column_word, k.row_word)})) << k.name;
        EXPECT_EQ(t.log, "") << k.name;
    }
}

// A row no worksheet word can name: each such corner is logged, and the
// formula is refused (its cell becomes the CANNOT CONVERT label), never written
// with placeholder words that another reader takes for a nearby cell.
TEST(MrlFormula, ReferenceBeyondTheLastRowIsLoggedAndRefused) {
    const Translation t = translate(
        cat({f::cell(0, 3000, 1), f::range(kPlus, f::corner(2049, 2), f::corner(2, 2)), kEndB}));
    EXPECT_FALSE(t.formula);
    // Two messages for A3000 and B2049: the translation goes on after the first bad corner. No
    // decoding message is added, although the formula is refused.
    EXPECT_EQ(t.log, cell_msg("Error: reference to row greater than 2048", "C5") +
                         cell_msg("Error: reference to row greater than 2048", "C5"));
}

TEST(MrlFormula, UntranslatableFormulas) {
    // The two messages are separate. In this table both appear when decoding fails with an
    // operator still on top of the pending stack, as with an unknown function after +. A first
    // operand that carries an operator gives only the second one.
    const std::string failed = cell_msg("Error: formula decoding failed", "C5");
    const std::string not_succeeded = cell_msg("Error: formula decoding did not succeed", "C5");
    struct Case {
        const char* name;
        Bytes mrl;
        std::string log;
    };
    const Case cases[] = {
        {"unknown function", cat({fn(0, 0x25), a1(), kCloseB, kEndB}), failed},
        {"unknown function after +", cat({a1(), fn(kPlus, 0x25), kEndB}), failed + not_succeeded},
        {"function 34h", cat({fn(0, 0x34), kEndB}), failed},
        {"first operand joined by +", cat({n(kPlus, "2"), kEndB}), not_succeeded},
        {"first operand with operator 14", cat({n(14, "2"), b1(kPlus), kEndB}), not_succeeded},
        {"second operand without operator", cat({a1(), b1(0), kEndB}), failed},
        {"operator 14", cat({a1(), b1(14), kEndB}), failed},
        {"operator 15", cat({a1(), b1(15), kEndB}), failed},
        {"operator 15 after +", cat({a1(), b1(kPlus), c1(15), kEndB}), failed + not_succeeded},
        {"ends with )", cat({a1(), kCloseB}), failed},
        {"ends with , (the pending + is written first)", cat({a1(), b1(kPlus), kCommaB}), failed},
        {"no operand", kEndB, failed},
        {"argument without operand", cat({fn(0, 0x21), kCloseB, kEndB}), failed},
        {"argument joined by +", cat({fn(0, 0x21), b1(kPlus), kCloseB, kEndB}), failed},
        {"argument list ends with 0", cat({fn(0, 0x21), a1(), kEndB}), failed},
        {"ROUND of three", cat({fn(0, 0x18), a1(), kCommaB, a1(), kCommaB, a1(), kCloseB, kEndB}), failed},
        {"VLOOKUP of one", cat({fn(0, 0x2B), a1(), kCloseB, kEndB}), failed},
        {"NPV of four", cat({fn(0, 0x26), a1(), kCommaB, kRangeB1C5, kCommaB, a1(), kCommaB, a1(), kCloseB, kEndB}),
         failed},
        {"INDEX of two", cat({fn(0, 0x33), kRangeB1C5, kCommaB, a1(), kCloseB, kEndB}), failed},
        // The top entry at the failure is the argument's barrier, not the +SUM.
        {"failed argument of +SUM", cat({a1(), fn(kPlus, 0x21), fn(0, 0x2D), kCloseB, kEndB}), failed},
    };
    for (const Case& k : cases) {
        const Translation t = translate(k.mrl);
        // Whatever the message, the refusal has to end in the replacement label, which translate()
        // has already compared byte for byte.
        EXPECT_FALSE(t.formula) << k.name;
        EXPECT_EQ(t.log, k.log) << k.name;
    }
}

TEST(MrlFormula, NumberLiteralsAreConsumedWholeAndCutTo49Characters) {
    // The literal has 55 characters, of which the first 49 count, so the exponent is dropped with
    // the last digits. The rest must still be skipped: the "+1" after it translates only if
    // reading resumes behind the whole literal.
    const std::string digits(49, '1');
    const Translation t = translate(cat({n(0, digits + "2345E9"), n(kPlus, "1"), kEndB}));
    EXPECT_EQ(t.code, lotus({op::number(std::strtod(digits.c_str(), nullptr)), op::number(1), op::code({0x09})}));
    EXPECT_EQ(t.log, "");
}

// A1 followed by `plain` terms "+A1" and `negated` terms "+-A1".
Bytes sum_of_a1(int plain, int negated) {
    // In bytecode A1 takes 5 bytes, each "+A1" 6 and each "+-A1" 7. Mixing the two kinds of term
    // lets a test hit an exact code size.
    Bytes b = a1();
    for (int i = 0; i < plain; ++i) put_bytes(b, a1(kPlus));
    for (int i = 0; i < negated; ++i) put_bytes(b, a1(kPlus, true));
    b.push_back(kEnd);
    return b;
}

TEST(MrlFormula, CodeBufferHolds2048BytesWithTheEndOpcode) {
    // 5 + 338 * 6 + 2 * 7 = 2047 bytes, and the end opcode.
    const Translation fits = translate(sum_of_a1(338, 2));
    ASSERT_TRUE(fits.formula);
    EXPECT_EQ(fits.code.size(), 2048u);
    EXPECT_EQ(fits.code.back(), 0x03);
    // 5 + 337 * 6 + 3 * 7 = 2048 bytes: no room is left for the end opcode.
    for (const Bytes& over_code : {sum_of_a1(337, 3), sum_of_a1(338, 3)}) {
        // The two inputs overrun at different points. With 337 and 3 terms the code reaches 2048
        // only with its last operator; with 338 and 3 it stands at 2047 when another 5-byte
        // operand arrives. Both must be refused with the same messages.
        const Translation over = translate(over_code);
        EXPECT_FALSE(over.formula) << over_code.size();
        EXPECT_EQ(over.log, cell_msg("Error: formula decoding failed", "C5") +
                                cell_msg("Error: formula decoding did not succeed", "C5"));
    }
}

// `depth` parentheses around A1.
Bytes nested(int depth) {
    Bytes b;
    // Function 06h is the opening parenthesis; each one needs its own 29h after A1.
    for (int i = 0; i < depth; ++i) put_bytes(b, fn(0, 0x06));
    put_bytes(b, a1());
    for (int i = 0; i < depth; ++i) b.push_back(kClose);
    b.push_back(kEnd);
    return b;
}

TEST(MrlFormula, PendingStackHolds256Entries) {
    const Translation fits = translate(nested(255));
    ASSERT_TRUE(fits.formula);
    Bytes expected = kA1;
    // Each closed level adds one 04h behind A1. The code is 5 + 255 + 1 = 261 bytes, far below the
    // 2048 limit, so the refusal of 256 levels comes from the stack and not from the code buffer.
    expected.insert(expected.end(), 255, 0x04);
    expected.push_back(0x03);
    EXPECT_EQ(fits.code, expected);
    const Translation over = translate(nested(256));
    EXPECT_FALSE(over.formula);
    EXPECT_EQ(over.log, cell_msg("Error: formula decoding failed", "C5"));
}

Bytes sum_of(int arguments) {
    Bytes b = fn(0, 0x21);
    for (int i = 0; i < arguments; ++i) {
        // Commas go between arguments only; an empty argument would make the formula fail for
        // another reason.
        if (i > 0) b.push_back(kComma);
        put_bytes(b, a1());
    }
    b.push_back(kClose);
    b.push_back(kEnd);
    return b;
}

TEST(MrlFormula, ListFunctionsTakeAtMost255Arguments) {
    const Translation fits = translate(sum_of(255));
    ASSERT_TRUE(fits.formula);
    // The count is a single byte, so 255 is stored as FFh and 256 would no longer fit. The code
    // for 256 arguments would be 256 * 5 + 3 = 1283 bytes, so the buffer limit plays no part here.
    EXPECT_EQ(Bytes(fits.code.end() - 3, fits.code.end()), (Bytes{0x50, 0xFF, 0x03}));
    const Translation over = translate(sum_of(256));
    EXPECT_FALSE(over.formula);
    EXPECT_EQ(over.log, cell_msg("Error: formula decoding failed", "C5"));
}

TEST(MrlFormula, FixedFunctionsDoNotCountTheirArguments) {
    // Function 0Dh is given two arguments: both operands are written, followed by the bare opcode
    // 21h without a count, and the formula is accepted. ROUND, by contrast, is refused when it has
    // one argument too many.
    const Translation t = translate(cat({fn(0, 0x0D), a1(), kCommaB, b1(), kCloseB, kEndB}));
    EXPECT_EQ(t.code, lotus({kA1, kB1, op::code({0x21})}));
}

}  // namespace
}  // namespace mrltest
