// The Lotus printer: a postfix walk over the decoded formula with a stack of
// operand texts. Each operand keeps the priority of its outermost operator,
// which decides where the operator applied to it needs parentheses.
#include "convert/listing/formula_text.h"

#include <array>
#include <cmath>
#include <string_view>

#include "convert/listing/text_out.h"
#include "formats/lotus_format.h"

namespace convert::listing {
namespace {

// Priorities in Lotus notation (higher binds more tightly).
constexpr int kAtom = 10;
// Above kUnary, so a negative constant raised to a power is wrapped: -3 with ^ and 2 prints
// (-3)^2.
constexpr int kPower = 7;
constexpr int kUnary = 6;
// Between the comparisons at 3 and the two loosest operators at 1: a #NOT# result is wrapped as
// the operand of a comparison, but not as the operand of those two.
constexpr int kNot = 2;

struct BinaryPriority {
    std::uint8_t opcode;
    int priority;
};
// clang-format off
constexpr std::array<BinaryPriority, 13> kBinary = {{
    {0x09, 4}, {0x0A, 4}, {0x0B, 5}, {0x0C, 5}, {0x0D, kPower},
    {0x0E, 3}, {0x0F, 3}, {0x10, 3}, {0x11, 3}, {0x12, 3}, {0x13, 3},
    {0x14, 1}, {0x15, 1},
}};
// clang-format on

struct OpcodeIndex {
    // Priority by opcode, so the printer needs no search. An opcode that kBinary does not list
    // stays 0, below every real priority, so a new binary operator must be added to the table.
    std::array<std::int8_t, 256> binary{};
    OpcodeIndex() {
        for (const BinaryPriority& b : kBinary) binary[b.opcode] = static_cast<std::int8_t>(b.priority);
    }
};
const OpcodeIndex kIndex;

// Writes one half of a reference. Both values are 0-based, but a row is printed from 1: row 0 with
// `absolute` set gives $1.
void append_coordinate(std::string& out, std::uint32_t value, bool absolute, bool column) {
    if (absolute) out.push_back('$');
    if (column) append_column(out, static_cast<std::uint16_t>(value));
    else out.append(std::to_string(value + 1u));
}

void append_reference(std::string& out, const Reference& r) {
    append_coordinate(out, r.column, r.absolute_column, true);
    append_coordinate(out, r.row, r.absolute_row, false);
}

struct Operand {
    std::string text;
    int priority;    // how tightly the operand's outermost operator binds
    // Not the same as a low priority: the constant -3 has kUnary priority but is no operation.
    bool operation;  // an operator is outermost (not a reference, number or function)
};

}  // namespace

// Works only on a formula that decode_formula accepted. The walk does not check again that each
// opcode is known, that each operator finds its operands or that exactly one result is left at the
// end.
bool lotus_text(const Formula& formula, std::string& text) {
    std::vector<Operand> stack;
    stack.reserve(16);
    for (const FormulaNode& node : formula.nodes) {
        const std::uint8_t op = node.opcode;
        switch (op) {
        case lotus::kOpString: {
            Operand o{"\"", kAtom, false};
            append_file_text(o.text, reinterpret_cast<const std::uint8_t*>(formula.strings.data()) + node.text_at,
                             node.text_size);
            o.text.push_back('"');
            stack.push_back(std::move(o));
            continue;
        }
        case lotus::kOpNumber: {
            // signbit also catches -0.0, which a comparison with 0 would miss.
            Operand o{{}, std::signbit(node.number) ? kUnary : kAtom, false};
            append_number(o.text, node.number);
            stack.push_back(std::move(o));
            continue;
        }
        case lotus::kOpInteger:
            stack.push_back(Operand{std::to_string(static_cast<int>(node.number)), node.number < 0 ? kUnary : kAtom,
                                    false});
            continue;
        case lotus::kOpCell: {
            Operand o{{}, kAtom, false};
            append_reference(o.text, node.first);
            stack.push_back(std::move(o));
            continue;
        }
        case lotus::kOpRange: {
            Operand o{{}, kAtom, false};
            append_reference(o.text, node.first);
            o.text.append("..");
            append_reference(o.text, node.last);
            stack.push_back(std::move(o));
            continue;
        }
        default: break;
        }
        const lotus::OpcodeInfo* info = lotus::find_opcode(op);
        const std::size_t args = node.args;
        // The deepest operand the node takes, which is the first one written. Its slot receives
        // the result, so the operands above it are dropped afterwards. The pointer holds only
        // while the stack does not grow.
        Operand* first = args > 0 ? &stack[stack.size() - args] : nullptr;
        if (info->kind == lotus::OpKind::Unary || op == 0x16) {  // - + #NOT#
            std::string s(info->name);
            // Asks for an operation, not a priority, so even a tightly binding A1^2 is wrapped,
            // while a function call or a parenthesised operand is not.
            if (first->operation) s.push_back('(');
            s.append(first->text);
            if (first->operation) s.push_back(')');
            first->text.swap(s);
            first->priority = op == 0x16 ? kNot : kUnary;
            first->operation = true;
        } else if (info->kind == lotus::OpKind::Binary) {
            const int p = kIndex.binary[op];
            Operand& right = stack.back();
            // The left operand needs parentheses only when it binds less tightly. At equal
            // priority the grouping to the left already reads right: A1-B1 (4) minus C1 (4) prints
            // A1-B1-C1.
            if (first->priority < p) {
                first->text.insert(0, 1, '(');
                first->text.push_back(')');
            }
            first->text.append(info->name);
            // On the right, equal priority needs them too: A1 minus the result of B1-C1 has 4 <= 4
            // and prints A1-(B1-C1). Without them it would read as (A1-B1)-C1.
            const bool wrap = right.priority <= p;
            if (wrap) first->text.push_back('(');
            first->text.append(right.text);
            if (wrap) first->text.push_back(')');
            first->priority = p;
            first->operation = true;
            // Comes last because `right` refers to this slot.
            stack.pop_back();
        } else if (op == lotus::kOpParens) {
            first->text.insert(0, 1, '(');
            first->text.push_back(')');
            // The text now carries its own parentheses, so it counts as an atom and the next
            // operator does not add a second pair.
            first->priority = kAtom;
            first->operation = false;
        } else {
            std::string s = "@";
            s.append(info->name);
            // The kind decides, not the count: a function with a variable number of arguments that
            // was given none still prints its empty ().
            if (info->kind != lotus::OpKind::Function0) {
                s.push_back('(');
                for (std::size_t k = 0; k < args; ++k) {
                    if (k > 0) s.push_back(',');
                    s.append(stack[stack.size() - args + k].text);
                }
                s.push_back(')');
            }
            if (args == 0) {
                stack.push_back(Operand{std::move(s), kAtom, false});
            } else {
                // Keeps the slot of the first argument for the result: with 3 arguments the top 2
                // go. The arguments' texts were already copied into `s`.
                stack.resize(stack.size() - (args - 1));
                Operand& o = stack.back();
                o.text.swap(s);
                o.priority = kAtom;
                o.operation = false;
            }
        }
        // An operator changes only the top text, so checking that one after each operator stops
        // the growth early. Exactly kMaxFormulaText bytes still pass.
        if (!stack.empty() && stack.back().text.size() > kMaxFormulaText) {
            text.assign("formula text too long");
            return false;
        }
    }
    text.swap(stack.front().text);
    return true;
}

bool FormulaPrinter::print(const std::uint8_t* code, std::size_t size, std::uint16_t column, std::uint16_t row,
                           std::string& text, std::uint32_t rows) {
    // formula_ is a member so that its buffers are reused from one formula to the next, which
    // means one printer cannot serve two threads at once. On failure the decoder has put its
    // reason into `text`.
    if (!decode_formula(code, size, column, row, rows, formula_, text)) return false;
    return lotus_text(formula_, text);
}

}  // namespace convert::listing
