// The xlsx printer: a postfix walk over the decoded formula with a stack of
// parts. A part keeps its text as a number, the priority of its outermost
// xlsx operator, and, for a condition (a comparison, #AND#, #OR#, #NOT#,
// @ISERR, @ISNA), its text as a truth value: Lotus gives such a part the
// number 1 or 0, an xlsx formula TRUE or FALSE, so the number form is
// IF(condition,1,0) and the bare condition is used where a truth value is
// wanted (the condition of @IF, the operands of #AND#, #OR#, #NOT#).
#include "convert/export/xlsx_formula.h"

#include <array>
#include <charconv>
#include <cmath>
#include <string_view>
#include <vector>

#include "convert/listing/text_out.h"
#include "formats/lotus_format.h"

namespace convert::exporting {
namespace {

using listing::Formula;
using listing::FormulaNode;
using listing::Reference;

// Priorities in the xlsx notation (higher binds more tightly). Unary minus
// binds more tightly than ^ there; in Lotus it binds more loosely.
constexpr int kAtom = 10;
constexpr int kUnary = 8;
constexpr int kPower = 7;
constexpr int kProduct = 6;
constexpr int kSum = 5;
constexpr int kCompare = 3;

struct Part {
    std::string text;  // the part as a number
    int priority = kAtom;
    std::string condition;   // the part as a truth value, for conditions only
    bool label = false;      // a single-cell reference to a label: its number is N(ref)
    bool string = false;     // a string constant
};

enum class Form : std::uint8_t {
    Operator,    // a binary operator of the same meaning
    Comparison,  // gives 1 or 0
    Logic,       // #AND#, #OR#: of truth values, gives 1 or 0
    Not,
    Negate,
    Plus,
    Parens,
    Constant,     // a function without arguments: a fixed text
    Same,         // a function of numbers under its xlsx name
    Condition,    // a function giving a truth value (ISERR, ISNA)
    Aggregate,    // a list of ranges and values, under its xlsx name
    Year,         // YEAR(x)-1900
    Mod,          // a-b*TRUNC(a/b)
    If,
    Choose,       // CHOOSE(n+1,...)
    Finance,      // PMT/PV/FV(amount,rate,term) -> NAME(rate,term,-amount)
    Npv,          // NPV(rate,range)
    Irr,          // IRR(guess,range) -> IRR(range,guess)
    Lookup,       // VLOOKUP/HLOOKUP(x,range,offset) -> NAME(x,range,offset+1,TRUE)
    Index,        // INDEX(range,column,row) -> INDEX(range,row+1,column+1)
};

struct Translation {
    std::uint8_t opcode;
    Form form;
    std::string_view xlsx;  // name, operator or constant text
    int priority = kAtom;   // of an operator
};

// clang-format off
constexpr std::array<Translation, 66> kTranslations = {{
    {0x09, Form::Operator, "+", kSum}, {0x0A, Form::Operator, "-", kSum},
    {0x0B, Form::Operator, "*", kProduct}, {0x0C, Form::Operator, "/", kProduct},
    {0x0D, Form::Operator, "^", kPower},
    {0x0E, Form::Comparison, "="}, {0x0F, Form::Comparison, "<>"}, {0x10, Form::Comparison, "<="},
    {0x11, Form::Comparison, ">="}, {0x12, Form::Comparison, "<"}, {0x13, Form::Comparison, ">"},
    {0x14, Form::Logic, "AND"}, {0x15, Form::Logic, "OR"}, {0x16, Form::Not, "NOT"},
    {0x08, Form::Negate, "-"}, {0x17, Form::Plus, ""}, {0x04, Form::Parens, ""},
    {0x34, Form::Constant, "1"}, {0x33, Form::Constant, "0"}, {0x1F, Form::Constant, "NA()"},
    {0x20, Form::Constant, "#VALUE!"}, {0x26, Form::Constant, "PI()"}, {0x35, Form::Constant, "RAND()"},
    {0x37, Form::Constant, "TODAY()"},
    {0x2E, Form::Same, "EXP"}, {0x22, Form::Same, "TRUNC"}, {0x25, Form::Same, "LN"},
    {0x24, Form::Same, "LOG10"}, {0x23, Form::Same, "SQRT"}, {0x21, Form::Same, "ABS"},
    {0x28, Form::Same, "COS"}, {0x27, Form::Same, "SIN"}, {0x29, Form::Same, "TAN"},
    {0x2B, Form::Same, "ATAN"}, {0x2C, Form::Same, "ASIN"}, {0x2D, Form::Same, "ACOS"},
    {0x3D, Form::Same, "MONTH"}, {0x3C, Form::Same, "DAY"}, {0x2A, Form::Same, "ATAN2"},
    {0x3F, Form::Same, "ROUND"}, {0x36, Form::Same, "DATE"},
    {0x32, Form::Condition, "ISERR"}, {0x31, Form::Condition, "ISNA"},
    {0x3E, Form::Year, "YEAR"}, {0x2F, Form::Mod, ""}, {0x3B, Form::If, "IF"},
    {0x3A, Form::Finance, "FV"}, {0x39, Form::Finance, "PV"}, {0x38, Form::Finance, "PMT"},
    {0x30, Form::Choose, "CHOOSE"},
    {0x52, Form::Aggregate, "COUNTA"}, {0x54, Form::Aggregate, "MAXA"}, {0x53, Form::Aggregate, "MINA"},
    {0x50, Form::Aggregate, "SUM"}, {0x51, Form::Aggregate, "AVERAGEA"}, {0x58, Form::Aggregate, "STDEVPA"},
    {0x57, Form::Aggregate, "VARPA"},
    {0x56, Form::Npv, "NPV"}, {0x59, Form::Irr, "IRR"},
    {0x5A, Form::Lookup, "HLOOKUP"}, {0x55, Form::Lookup, "VLOOKUP"}, {0x62, Form::Index, "INDEX"},
    // Operands: never looked up, listed so that every opcode has its row.
    {0x00, Form::Constant, ""}, {0x01, Form::Constant, ""}, {0x02, Form::Constant, ""},
    {0x05, Form::Constant, ""},
}};
// clang-format on

struct TranslationIndex {
    std::array<const Translation*, 256> at{};
    TranslationIndex() {
        for (const Translation& t : kTranslations) at[t.opcode] = &t;
    }
};
const TranslationIndex kIndex;

void append_reference(std::string& out, const Reference& r) {
    if (r.absolute_column) out.push_back('$');
    listing::append_column(out, r.column);
    if (r.absolute_row) out.push_back('$');
    out.append(std::to_string(r.row + 1u));
}

// The shortest text that reads back to the same double, in a form every
// spreadsheet parses (an upper-case exponent).
bool append_constant(std::string& out, double v) {
    if (!std::isfinite(v)) return false;
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    if (ec != std::errc()) return false;
    for (char* p = buffer; p != end; ++p) out.push_back(*p == 'e' ? 'E' : *p);
    return true;
}

std::string wrapped(const std::string& text, bool wrap) {
    if (!wrap) return text;
    std::string s;
    s.reserve(text.size() + 2);
    s.push_back('(');
    s.append(text);
    s.push_back(')');
    return s;
}

// The part as a number: a label reference counts as 0 through N().
std::string number_of(const Part& p) {
    if (p.label) return "N(" + p.text + ")";
    return p.text;
}
int number_priority(const Part& p) { return p.label ? kAtom : p.priority; }

// The part as an operand of an operator of priority `priority`, on the left
// or on the right (every binary operator groups to the left; a negative
// constant on the right is put in parentheses for readers that refuse 2--5).
std::string operand(const Part& p, int priority, bool right) {
    const int own = number_priority(p);
    const bool wrap = right ? own <= priority || (!p.text.empty() && p.text[0] == '-') : own < priority;
    return wrapped(number_of(p), wrap);
}

std::string truth_of(const Part& p) { return p.condition.empty() ? number_of(p) : p.condition; }

// A value handed on as it is (the value arguments of IF and CHOOSE, which may
// be texts): a label reference stays a reference when the other values are
// texts too.
std::string value_of(const Part& p, bool texts) { return texts ? p.text : number_of(p); }

Part condition_part(std::string condition) {
    Part p;
    p.text = "IF(" + condition + ",1,0)";
    p.condition = std::move(condition);
    return p;
}

}  // namespace

bool xlsx_formula(const Formula& formula, const HoldsLabel& holds_label, std::string& text, std::string& why,
                  bool text_result) {
    std::vector<Part> stack;
    stack.reserve(16);
    auto fail = [&](std::string_view reason) {
        why.assign(reason);
        return false;
    };
    for (const FormulaNode& node : formula.nodes) {
        const std::uint8_t op = node.opcode;
        switch (op) {
        case lotus::kOpString: {
            Part p;
            p.string = true;
            p.text.push_back('"');
            std::string utf8;
            listing::append_file_text(utf8, reinterpret_cast<const std::uint8_t*>(formula.strings.data()) + node.text_at,
                                      node.text_size);
            for (const char ch : utf8) {
                if (ch == '"') p.text.push_back('"');
                p.text.push_back(ch);
            }
            p.text.push_back('"');
            stack.push_back(std::move(p));
            continue;
        }
        case lotus::kOpNumber:
        case lotus::kOpInteger: {
            Part p;
            if (!append_constant(p.text, node.number)) return fail("a constant that is not a number");
            if (std::signbit(node.number) && node.number != 0) p.priority = kUnary;
            stack.push_back(std::move(p));
            continue;
        }
        case lotus::kOpCell: {
            Part p;
            append_reference(p.text, node.first);
            p.label = holds_label && holds_label(node.first.column, node.first.row);
            stack.push_back(std::move(p));
            continue;
        }
        case lotus::kOpRange: {
            Part p;
            append_reference(p.text, node.first);
            p.text.push_back(':');
            append_reference(p.text, node.last);
            stack.push_back(std::move(p));
            continue;
        }
        default: break;
        }
        const Translation* t = kIndex.at[op];
        if (t == nullptr) return fail("a function without an xlsx form");
        const std::size_t args = node.args;
        if (args > stack.size()) return fail("an operator lacks its operands");
        const std::size_t base = stack.size() - args;
        auto arg = [&](std::size_t k) -> const Part& { return stack[base + k]; };
        Part result;
        switch (t->form) {
        case Form::Operator:
            result.text = operand(arg(0), t->priority, false) + std::string(t->xlsx) + operand(arg(1), t->priority, true);
            result.priority = t->priority;
            break;
        case Form::Comparison: {
            // A comparison with a text compares texts: the references stay as they are.
            const bool texts = arg(0).string || arg(1).string;
            const std::string left = texts ? arg(0).text : operand(arg(0), kCompare, false);
            const std::string right = texts ? arg(1).text : operand(arg(1), kCompare, true);
            result = condition_part(left + std::string(t->xlsx) + right);
            break;
        }
        case Form::Logic:
            result = condition_part(std::string(t->xlsx) + "(" + truth_of(arg(0)) + "," + truth_of(arg(1)) + ")");
            break;
        case Form::Not: result = condition_part("NOT(" + truth_of(arg(0)) + ")"); break;
        case Form::Negate:
            result.text = "-" + wrapped(number_of(arg(0)), number_priority(arg(0)) < kUnary || arg(0).text[0] == '-');
            result.priority = kUnary;
            break;
        case Form::Plus:
            result = arg(0);
            if (result.label) {
                result.text = number_of(result);
                result.label = false;
            }
            break;
        case Form::Parens:
            result.text = "(" + number_of(arg(0)) + ")";
            if (!arg(0).condition.empty()) result.condition = "(" + arg(0).condition + ")";
            result.string = arg(0).string;
            break;
        case Form::Constant: result.text = t->xlsx; break;
        case Form::Same:
            result.text = std::string(t->xlsx) + "(";
            for (std::size_t k = 0; k < args; ++k) {
                if (k > 0) result.text.push_back(',');
                result.text.append(number_of(arg(k)));
            }
            result.text.push_back(')');
            break;
        case Form::Condition: result = condition_part(std::string(t->xlsx) + "(" + arg(0).text + ")"); break;
        case Form::Aggregate:
            result.text = std::string(t->xlsx) + "(";
            for (std::size_t k = 0; k < args; ++k) {
                if (k > 0) result.text.push_back(',');
                result.text.append(arg(k).text);
            }
            result.text.push_back(')');
            break;
        case Form::Year:
            result.text = "YEAR(" + number_of(arg(0)) + ")-1900";
            result.priority = kSum;
            break;
        case Form::Mod: {
            // The remainder with the sign of the dividend, as Lotus gives it
            // (the xlsx MOD takes the divisor's sign).
            const Part& a = arg(0);
            const Part& b = arg(1);
            result.text = operand(a, kSum, false) + "-" + operand(b, kProduct, false) + "*TRUNC(" +
                          operand(a, kProduct, false) + "/" + operand(b, kProduct, true) + ")";
            result.priority = kSum;
            break;
        }
        case Form::If: {
            const bool texts = arg(1).string || arg(2).string;
            result.text = "IF(" + truth_of(arg(0)) + "," + value_of(arg(1), texts) + "," + value_of(arg(2), texts) + ")";
            break;
        }
        case Form::Choose: {
            if (args == 0) return fail("CHOOSE without its index");
            bool texts = false;
            for (std::size_t k = 1; k < args; ++k) texts = texts || arg(k).string;
            result.text = "CHOOSE(" + operand(arg(0), kSum, false) + "+1";
            for (std::size_t k = 1; k < args; ++k) result.text.append("," + value_of(arg(k), texts));
            result.text.push_back(')');
            break;
        }
        case Form::Finance:
            result.text = std::string(t->xlsx) + "(" + number_of(arg(1)) + "," + number_of(arg(2)) + ",-" +
                          wrapped(number_of(arg(0)), number_priority(arg(0)) < kUnary || arg(0).text[0] == '-') +
                          ")";
            break;
        case Form::Npv: result.text = "NPV(" + number_of(arg(0)) + "," + arg(1).text + ")"; break;
        case Form::Irr: result.text = "IRR(" + arg(1).text + "," + number_of(arg(0)) + ")"; break;
        case Form::Lookup:
            result.text = std::string(t->xlsx) + "(" + arg(0).text + "," + arg(1).text + "," +
                          operand(arg(2), kSum, false) + "+1,TRUE)";
            break;
        case Form::Index:
            result.text = "INDEX(" + arg(0).text + "," + operand(arg(2), kSum, false) + "+1," +
                          operand(arg(1), kSum, false) + "+1)";
            break;
        }
        stack.resize(base);
        if (result.text.size() > kMaxXlsxFormula || result.condition.size() > kMaxXlsxFormula)
            return fail("formula too long for an xlsx cell");
        stack.push_back(std::move(result));
    }
    if (stack.size() != 1) return fail("operands left over at the end");
    text = text_result ? stack.front().text : number_of(stack.front());
    if (text.size() > kMaxXlsxFormula) return fail("formula too long for an xlsx cell");
    return true;
}

}  // namespace convert::exporting
