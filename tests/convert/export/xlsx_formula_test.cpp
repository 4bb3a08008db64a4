// Lotus formulas in the xlsx formula language: every function and operator,
// each translated by meaning, and the pitfalls of precedence, truth values,
// offsets and label references; from Lotus bytecode and from MRL formulas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/export/xlsx_formula.h"
#include "convert/listing/reading.h"
#include "formats/lotus_format.h"
#include "tests/support/byte_builders.h"
#include "tests/support/mrl_builder.h"

namespace {

using converttest::Bytes;
namespace op = converttest::lotus_code;
using convert::exporting::xlsx_formula;

// Joins the parts in the order given. Bytecode is postfix, so operands come first and the opcode
// that takes them last: cat({A1, B1, fn(0x2F)}) is @MOD(A1,B1), and swapping A1 and B1 would swap
// dividend and divisor.
Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
    return b;
}

// D1 holds a label.
bool d1_is_label(std::uint16_t column, std::uint32_t row) { return column == 3 && row == 0; }

// The xlsx text of bytecode (the end opcode is added) in cell C5.
std::string xlsx(const Bytes& code) {
    // Works on a copy, since the end opcode is appended and the cases pass their code without it.
    Bytes b = code;
    b.push_back(lotus::kOpEnd);
    convert::listing::Formula formula;
    std::string reason;
    // The 2 and 4 are the cell's column and row counted from 0, from which relative references are
    // resolved. A refusal by the decoder or by the translator comes back as "? " and its reason,
    // so a case can expect a refusal the same way as a formula.
    if (!convert::listing::decode_formula(b.data(), b.size(), 2, 4, lotus::kRelease2Rows, formula, reason)) return "? " + reason;
    std::string text, why;
    if (!xlsx_formula(formula, d1_is_label, text, why)) return "? " + why;
    return text;
}

// Plain numbers make absolute references, so A1 prints as $A$1. The cases that need a reference
// without $ wrap the offset in op::rel.
const Bytes A1 = op::cell(0, 0);
const Bytes B1 = op::cell(1, 0);
const Bytes C1 = op::cell(2, 0);
const Bytes D1 = op::cell(3, 0);  // a label
const Bytes R = op::range(1, 0, 2, 4);  // B1..C5
Bytes fn(std::uint8_t opcode) { return Bytes{opcode}; }
// For functions that take a varying number of arguments: the count follows the opcode, so
// @AVG(B1..C5,A1) ends in 0x51, 2, the range counting as one argument. Functions of fixed arity
// are built with fn and carry no count.
Bytes list(std::uint8_t opcode, std::uint8_t count) { return Bytes{opcode, count}; }

// The lotus text is a label for failure messages and is not parsed. What is tested is code against
// xlsx, so the two descriptions of a formula must be kept in step by hand.
struct Case {
    const char* lotus;  // the formula as Lotus shows it
    Bytes code;
    const char* xlsx;
};

TEST(XlsxFormula, FunctionsByMeaning) {
    // Worked numbers behind the rewrites: @INT(-2.5) is -2, as TRUNC gives, where INT gives -3.
    // @MOD(-7,3) is -7-3*TRUNC(-7/3) = -1, where MOD gives 2. @YEAR gives 85 for a date in 1985,
    // hence the -1900. @CHOOSE, the lookups and @INDEX count from 0, hence each +1; @INDEX also
    // names the column before the row. @PMT, @PV and @FV take the payment or principal first and
    // give a positive result for it, so that argument moves last and is negated.
    const Case cases[] = {
        // Ranges: a label counts as 0 and is counted; the population forms.
        {"@SUM(B1..C5)", cat({R, list(0x50, 1)}), "SUM($B$1:$C$5)"},
        {"@AVG(B1..C5,A1)", cat({R, A1, list(0x51, 2)}), "AVERAGEA($B$1:$C$5,$A$1)"},
        {"@COUNT(B1..C5)", cat({R, list(0x52, 1)}), "COUNTA($B$1:$C$5)"},
        {"@MIN(B1..C5)", cat({R, list(0x53, 1)}), "MINA($B$1:$C$5)"},
        {"@MAX(B1..C5)", cat({R, list(0x54, 1)}), "MAXA($B$1:$C$5)"},
        {"@STD(B1..C5)", cat({R, list(0x58, 1)}), "STDEVPA($B$1:$C$5)"},
        {"@VAR(B1..C5)", cat({R, list(0x57, 1)}), "VARPA($B$1:$C$5)"},
        // Functions whose namesake computes something else.
        {"@INT(A1)", cat({A1, fn(0x22)}), "TRUNC($A$1)"},
        {"@MOD(A1,B1)", cat({A1, B1, fn(0x2F)}), "$A$1-$B$1*TRUNC($A$1/$B$1)"},
        {"@MOD(A1+1,B1-2)", cat({A1, op::integer(1), {0x09}, B1, op::integer(2), {0x0A}, fn(0x2F)}),
         "$A$1+1-($B$1-2)*TRUNC(($A$1+1)/($B$1-2))"},
        {"@LOG(A1)", cat({A1, fn(0x24)}), "LOG10($A$1)"},
        {"@YEAR(A1)", cat({A1, fn(0x3E)}), "YEAR($A$1)-1900"},
        {"@YEAR(A1)*2", cat({A1, fn(0x3E), op::integer(2), {0x0B}}), "(YEAR($A$1)-1900)*2"},
        {"@CHOOSE(A1,B1,C1)", cat({A1, B1, C1, list(0x30, 3)}), "CHOOSE($A$1+1,$B$1,$C$1)"},
        {"@VLOOKUP(A1,B1..C5,1)", cat({A1, R, op::integer(1), fn(0x55)}), "VLOOKUP($A$1,$B$1:$C$5,1+1,TRUE)"},
        {"@HLOOKUP(A1,B1..C5,B1)", cat({A1, R, B1, fn(0x5A)}), "HLOOKUP($A$1,$B$1:$C$5,$B$1+1,TRUE)"},
        {"@INDEX(B1..C5,A1,B1)", cat({R, A1, B1, fn(0x62)}), "INDEX($B$1:$C$5,$B$1+1,$A$1+1)"},
        {"@PMT(A1,B1,C1)", cat({A1, B1, C1, fn(0x38)}), "PMT($B$1,$C$1,-$A$1)"},
        {"@PV(A1,B1,C1)", cat({A1, B1, C1, fn(0x39)}), "PV($B$1,$C$1,-$A$1)"},
        {"@FV(A1+1,B1,C1)", cat({A1, op::integer(1), {0x09}, B1, C1, fn(0x3A)}), "FV($B$1,$C$1,-($A$1+1))"},
        {"@IRR(A1,B1..C5)", cat({A1, R, fn(0x59)}), "IRR($B$1:$C$5,$A$1)"},
        {"@NPV(A1,B1..C5)", cat({A1, R, fn(0x56)}), "NPV($A$1,$B$1:$C$5)"},
        {"@TRUE", fn(0x34), "1"},
        {"@FALSE", fn(0x33), "0"},
        {"@NA", fn(0x1F), "NA()"},
        {"@ERR", fn(0x20), "#VALUE!"},
        // The same name and meaning.
        {"@PI*2", cat({fn(0x26), op::integer(2), {0x0B}}), "PI()*2"},
        {"@RAND", fn(0x35), "RAND()"},
        {"@TODAY", fn(0x37), "TODAY()"},
        {"@DATE(85,1,A1)", cat({op::integer(85), op::integer(1), A1, fn(0x36)}), "DATE(85,1,$A$1)"},
        {"@DAY(A1)+@MONTH(A1)", cat({A1, fn(0x3C), A1, fn(0x3D), {0x09}}), "DAY($A$1)+MONTH($A$1)"},
        {"@ROUND(A1,2)", cat({A1, op::integer(2), fn(0x3F)}), "ROUND($A$1,2)"},
        {"@ABS(@SQRT(@LN(@EXP(A1))))", cat({A1, fn(0x2E), fn(0x25), fn(0x23), fn(0x21)}),
         "ABS(SQRT(LN(EXP($A$1))))"},
        {"@SIN(A1)+@COS(A1)+@TAN(A1)", cat({A1, fn(0x27), A1, fn(0x28), {0x09}, A1, fn(0x29), {0x09}}),
         "SIN($A$1)+COS($A$1)+TAN($A$1)"},
        {"@ATAN(@ASIN(@ACOS(A1)))", cat({A1, fn(0x2D), fn(0x2C), fn(0x2B)}), "ATAN(ASIN(ACOS($A$1)))"},
        {"@ATAN2(A1,B1)", cat({A1, B1, fn(0x2A)}), "ATAN2($A$1,$B$1)"},
        {"@ISNA(A1)", cat({A1, fn(0x31)}), "IF(ISNA($A$1),1,0)"},
        {"@ISERR(A1)", cat({A1, fn(0x32)}), "IF(ISERR($A$1),1,0)"},
        {"@IF(@ISERR(A1),0,A1)", cat({A1, fn(0x32), op::integer(0), A1, fn(0x3B)}), "IF(ISERR($A$1),0,$A$1)"},
    };
    for (const Case& c : cases) EXPECT_EQ(xlsx(c.code), c.xlsx) << c.lotus;
}

TEST(XlsxFormula, OperatorsPrecedenceAndTruthValues) {
    // With A1 = 3, Lotus computes -A1^2 as -(3^2) = -9, but xlsx reads the same text as (-3)^2 =
    // 9. The brackets therefore go round the power when the minus opcode comes after it, and none
    // are needed when it comes before. N() turns a label into 0, where D1+1 on a text would be an
    // error in xlsx. Relative offsets count from C5: column -2 and row -4 reach A1.
    const Case cases[] = {
        // Lotus binds unary minus more loosely than ^, xlsx more tightly.
        {"-A1^2", cat({A1, op::integer(2), {0x0D, 0x08}}), "-($A$1^2)"},
        {"(-A1)^2", cat({A1, {0x08}, op::integer(2), {0x0D}}), "-$A$1^2"},
        {"-2.5^2 stored as a constant", cat({op::number(-2.5), op::integer(2), {0x0D}}), "-2.5^2"},
        {"A1-(-2)", cat({A1, op::integer(-2), {0x0A}}), "$A$1-(-2)"},
        {"--A1", cat({A1, {0x08, 0x08}}), "-(-$A$1)"},
        {"+A1", cat({A1, {0x17}}), "$A$1"},
        {"(A1+B1)*C1", cat({A1, B1, {0x09}, C1, {0x0B}}), "($A$1+$B$1)*$C$1"},
        {"A1-(B1-C1)", cat({A1, B1, C1, {0x0A, 0x0A}}), "$A$1-($B$1-$C$1)"},
        {"2^3^2", cat({op::integer(2), op::integer(3), {0x0D}, op::integer(2), {0x0D}}), "2^3^2"},
        {"(A1) kept", cat({A1, {0x04}}), "($A$1)"},
        // Comparisons and logic give 1 or 0 as numbers.
        {"A1=B1", cat({A1, B1, {0x0E}}), "IF($A$1=$B$1,1,0)"},
        {"(A1<B1)*5", cat({A1, B1, {0x12, 0x04}, op::integer(5), {0x0B}}), "(IF($A$1<$B$1,1,0))*5"},
        {"A1<>B1", cat({A1, B1, {0x0F}}), "IF($A$1<>$B$1,1,0)"},
        {"A1<=B1", cat({A1, B1, {0x10}}), "IF($A$1<=$B$1,1,0)"},
        {"A1>=B1", cat({A1, B1, {0x11}}), "IF($A$1>=$B$1,1,0)"},
        {"A1>B1+1", cat({A1, B1, op::integer(1), {0x09, 0x13}}), "IF($A$1>$B$1+1,1,0)"},
        {"A1=1#AND#B1>2", cat({A1, op::integer(1), {0x0E}, B1, op::integer(2), {0x13, 0x14}}),
         "IF(AND($A$1=1,$B$1>2),1,0)"},
        {"A1#OR#B1", cat({A1, B1, {0x15}}), "IF(OR($A$1,$B$1),1,0)"},
        {"#NOT#(A1=1)", cat({A1, op::integer(1), {0x0E, 0x16}}), "IF(NOT($A$1=1),1,0)"},
        {"@IF(A1>1#AND#B1,1,2)", cat({A1, op::integer(1), {0x13}, B1, {0x14}, op::integer(1), op::integer(2), fn(0x3B)}),
         "IF(AND($A$1>1,$B$1),1,2)"},
        {"A1=\"x\" compares texts", cat({D1, {0x06, 'x', 0x00, 0x0E}}), "IF($D$1=\"x\",1,0)"},
        // A label used as a number counts as 0.
        {"D1+1", cat({D1, op::integer(1), {0x09}}), "N($D$1)+1"},
        {"+D1", cat({D1, {0x17}}), "N($D$1)"},
        {"-D1", cat({D1, {0x08}}), "-N($D$1)"},
        {"@ABS(D1)", cat({D1, fn(0x21)}), "ABS(N($D$1))"},
        {"@SUM(D1) counts it in the range rule", cat({D1, list(0x50, 1)}), "SUM($D$1)"},
        {"@IF(A1,D1,\"y\") keeps texts", cat({A1, D1, {0x06, 'y', 0x00}, fn(0x3B)}), "IF($A$1,$D$1,\"y\")"},
        // Constants keep every digit; references keep their $.
        {"0.1+1E+300", cat({op::number(0.1), op::number(1e300), {0x09}}), "0.1+1E+300"},
        {"1/3", cat({op::number(1.0 / 3)}), "0.3333333333333333"},
        {"string with a quote", {0x06, 'a', '"', 0x82, 0x00}, "\"a\"\"\xC3\xA9\""},
        {"relative and mixed", cat({op::cell(op::rel(-2), op::rel(-4)), op::cell(op::rel(0), 6), {0x09}}),
         "A1+C$7"},
        {"relative range", cat({op::range(op::rel(-2), op::rel(-4), op::rel(-1), op::rel(-2)), list(0x50, 1)}),
         "SUM(A1:B3)"},
        // No exact form: the cell keeps its value.
        {"a constant that is not a number", op::number(__builtin_nan("")), "? a constant that is not a number"},
    };
    // Goes through the same helper as the function cases, so the refused constant at the end of
    // the table is matched by its "? " text.
    for (const Case& c : cases) EXPECT_EQ(xlsx(c.code), c.xlsx) << c.lotus;
}

// The bytecode grows by one reference and one opcode a round, while the text more than doubles:
// $A$1 has 4 characters, the first @MOD 26, the second 72. Twelve rounds would pass 90,000
// characters, far beyond the 8192 that Excel allows in a formula. The result must be a reason and
// not a shortened formula, which could still parse and compute something else.
TEST(XlsxFormula, LongFormulasAreRefusedNotCut) {
    // Each @MOD doubles its operands' text: the limit stops it.
    Bytes code = A1;
    // The formula so far becomes the dividend, the operand that the translation writes twice. As
    // the divisor it would be repeated as well, but B1 keeps the growth easy to follow.
    for (int i = 0; i < 12; ++i) code = cat({code, B1, fn(0x2F)});
    EXPECT_EQ(xlsx(code), "? formula too long for an xlsx cell");
}

// MRL formulas reach the tree through their translation to Lotus code; rows
// past a worksheet's come through when the reading carries them.
struct Collect : convert::listing::SheetVisitor {
    // One entry for each formula cell in reading order, either the xlsx text or "? " with a
    // reason, so a refused formula still counts as an entry.
    std::vector<std::string> texts;
    // The pointer is tested before it is used: a formula that the reader could not translate has
    // no tree, and its problem text says why. That is how the row limit shows up in the narrow
    // case, before xlsx_formula is reached. The label test is left empty, so no reference is
    // wrapped in N().
    void cell(const convert::listing::CellRead& c) override {
        if (c.kind != convert::listing::CellKind::Formula) return;
        std::string text, why;
        if (!c.formula) texts.push_back("? " + std::string(c.problem));
        else if (!xlsx_formula(*c.formula, {}, text, why)) texts.push_back("? " + why);
        else texts.push_back(text);
    }
    void name(const convert::listing::NameRead&) override {}
    void settings(const convert::listing::Settings&) override {}
};

TEST(XlsxFormula, FromMrlFormulas) {
    namespace f = mrltest::f;
    // MRL formulas are infix: the operator code is stored with the operand that follows it, and
    // the first operand carries 0. A1+SUM(A1,B1) is thus A1 with 0, then the function with kPlus,
    // its arguments, comma and bracket, and a closing 0.
    constexpr std::uint8_t kClose = 0x29, kComma = 0x2C, kPlus = 1, kPower = 5;
    struct MrlCase {
        const char* what;
        mrltest::Bytes mrl;
        const char* wide;    // with the rows carried
        const char* narrow;  // as a worksheet takes it
    };
    // f::cell takes the operator, then row and column counted from 1, so (0, 3001, 1) is A3001.
    // That row lies beyond the 2048 that the narrow reading accepts, which makes it the one case
    // whose two texts differ.
    const MrlCase cases[] = {
        {"A1+SUM(A1,B1)", f::cat({f::cell(0, 1, 1), f::function(kPlus, 0x21), f::cell(0, 1, 1), {kComma},
                                  f::cell(0, 1, 2), {kClose}, {0}}),
         "A1+SUM(A1,B1)", "A1+SUM(A1,B1)"},
        // A negated operand is negated before the power, as in (-A1)^2.
        {"-A1^2", f::cat({f::cell(0, 1, 1, 0, true), f::number(kPower, "2"), {0}}), "-A1^2", "-A1^2"},
        {"INT(A1)", f::cat({f::function(0, 0x09), f::cell(0, 1, 1), {kClose}, {0}}), "TRUNC(A1)", "TRUNC(A1)"},
        {"A3001+1", f::cat({f::cell(0, 3001, 1), f::number(kPlus, "1"), {0}}), "A3001+1",
         "? reference to row greater than 2048"},
    };
    for (const MrlCase& k : cases) {
        mrltest::MrlBuilder b;
        b.formula(5, 3, k.mrl);
        const mrltest::Bytes file = b.build();
        // The same file is read both ways with a new collector each time, so the texts of one
        // reading cannot be taken for those of the other.
        for (const bool wide : {true, false}) {
            Collect c;
            std::string error;
            const convert::listing::Input in{file.data(), file.size(), nullptr};
            EXPECT_TRUE(convert::listing::read_mrl(in, c, error, {.wide_rows = wide})) << error;
            // This must stop the test and not just report, because the next line reads texts[0].
            ASSERT_EQ(c.texts.size(), 1u) << k.what;
            EXPECT_EQ(c.texts[0], wide ? k.wide : k.narrow) << k.what;
        }
    }
}

}  // namespace
