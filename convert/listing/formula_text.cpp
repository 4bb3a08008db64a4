// The formula printer: a postfix walk over the bytecode with a stack of
// operand texts. Each operand keeps the priority of its outermost operator,
// which decides where the operator applied to it needs parentheses.
#include "convert/listing/formula_text.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

#include "convert/listing/text_out.h"
#include "formats/lotus_format.h"

namespace convert::listing {
namespace {

// Priorities in Lotus notation (higher binds more tightly).
constexpr int kAtom = 10;
constexpr int kPower = 7;
constexpr int kUnary = 6;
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

// The opcode table by opcode, so that each element is found at once.
struct OpcodeIndex {
    std::array<const lotus::OpcodeInfo*, 256> info{};
    std::array<std::int8_t, 256> binary{};
    OpcodeIndex() {
        for (const lotus::OpcodeInfo& o : lotus::kOpcodes) info[o.opcode] = &o;
        for (const BinaryPriority& b : kBinary) binary[b.opcode] = static_cast<std::int8_t>(b.priority);
    }
};
const OpcodeIndex kIndex;

std::uint16_t word_at(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// A reference word resolved against the formula's own cell. A relative column
// is an 8-bit signed offset (the worksheet's 256 columns wrap); a relative row
// a 14-bit signed offset, wrapping at the 8192 rows of a worksheet.
void append_coordinate(std::string& out, std::uint16_t word, std::uint16_t own, bool column) {
    const bool relative = (word & lotus::kRefRelative) != 0;
    std::uint16_t value = word;
    if (relative) {
        if (column) {
            value = static_cast<std::uint8_t>(own + (word & 0xFF));
        } else {
            int offset = word & lotus::kRefOffsetMask;
            if (offset & 0x2000) offset -= 0x4000;
            value = static_cast<std::uint16_t>((own + offset) & 0x1FFF);
        }
    } else {
        out.push_back('$');
    }
    if (column) {
        append_column(out, value);
    } else {
        out.append(std::to_string(value + 1u));
    }
}

void append_reference(std::string& out, const std::uint8_t* p, std::uint16_t column, std::uint16_t row) {
    append_coordinate(out, word_at(p), column, true);
    append_coordinate(out, word_at(p + 2), row, false);
}

std::string hex_opcode(std::uint8_t op) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s = "unknown opcode ";
    s.push_back(kDigits[op >> 4]);
    s.push_back(kDigits[op & 0xF]);
    s.push_back('h');
    return s;
}

}  // namespace

bool FormulaPrinter::print(const std::uint8_t* code, std::size_t size, std::uint16_t column, std::uint16_t row,
                           std::string& text) {
    depth_ = 0;
    if (stack_.size() < kMaxDepth) stack_.resize(kMaxDepth);
    auto fail = [&](std::string_view reason) {
        text.assign(reason);
        return false;
    };
    auto push = [&](int priority, bool operation) -> Operand* {
        if (depth_ == kMaxDepth) return nullptr;
        Operand& o = stack_[depth_++];
        o.text.clear();
        o.priority = priority;
        o.operation = operation;
        return &o;
    };

    std::size_t at = 0;
    for (;;) {
        if (at >= size) return fail("bytecode ends before its end opcode");
        const std::uint8_t op = code[at++];
        if (op == lotus::kOpEnd) break;
        const lotus::OpcodeInfo* info = kIndex.info[op];
        if (info == nullptr) return fail(hex_opcode(op));
        if (op == lotus::kOpString) {
            const void* end = std::memchr(code + at, 0, size - at);
            if (end == nullptr) return fail("string constant without its end");
            const auto n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (code + at));
            Operand* o = push(kAtom, false);
            if (!o) return fail("formula nests too deeply");
            o->text.push_back('"');
            append_file_text(o->text, code + at, n);
            o->text.push_back('"');
            at += n + 1;
            continue;
        }
        if (size - at < info->operand_bytes) return fail("bytecode ends inside an operand");
        const std::uint8_t* data = code + at;
        at += info->operand_bytes;

        switch (info->kind) {
        case lotus::OpKind::Operand: {
            Operand* o = nullptr;
            if (op == lotus::kOpNumber) {
                const double v = std::bit_cast<double>(static_cast<std::uint64_t>(word_at(data)) |
                                                       static_cast<std::uint64_t>(word_at(data + 2)) << 16 |
                                                       static_cast<std::uint64_t>(word_at(data + 4)) << 32 |
                                                       static_cast<std::uint64_t>(word_at(data + 6)) << 48);
                o = push(std::signbit(v) ? kUnary : kAtom, false);
                if (o) append_number(o->text, v);
            } else if (op == lotus::kOpInteger) {
                const auto v = static_cast<std::int16_t>(word_at(data));
                o = push(v < 0 ? kUnary : kAtom, false);
                if (o) o->text = std::to_string(v);
            } else if (op == lotus::kOpCell) {
                o = push(kAtom, false);
                if (o) append_reference(o->text, data, column, row);
            } else {  // range
                o = push(kAtom, false);
                if (o) {
                    append_reference(o->text, data, column, row);
                    o->text.append("..");
                    append_reference(o->text, data + 4, column, row);
                }
            }
            if (!o) return fail("formula nests too deeply");
            break;
        }
        case lotus::OpKind::Unary:
        case lotus::OpKind::Binary:
        case lotus::OpKind::Function0:
        case lotus::OpKind::Function1:
        case lotus::OpKind::Function2:
        case lotus::OpKind::Function3:
        case lotus::OpKind::FunctionCount:
        case lotus::OpKind::RangeSecond2:
        case lotus::OpKind::RangeSecond3:
        case lotus::OpKind::RangeFirst3: {
            const std::size_t args = info->args < 0 ? data[0] : static_cast<std::size_t>(info->args);
            if (args > depth_) return fail("an operator lacks its operands");
            Operand* first = args > 0 ? &stack_[depth_ - args] : nullptr;
            if (info->kind == lotus::OpKind::Unary || op == 0x16) {  // - + #NOT#
                std::string s(info->name);
                if (first->operation) s.push_back('(');
                s.append(first->text);
                if (first->operation) s.push_back(')');
                first->text.swap(s);
                first->priority = op == 0x16 ? kNot : kUnary;
                first->operation = true;
            } else if (info->kind == lotus::OpKind::Binary) {
                const int p = kIndex.binary[op];
                Operand& right = stack_[depth_ - 1];
                if (first->priority < p) {
                    first->text.insert(0, 1, '(');
                    first->text.push_back(')');
                }
                first->text.append(info->name);
                const bool wrap = right.priority <= p;
                if (wrap) first->text.push_back('(');
                first->text.append(right.text);
                if (wrap) first->text.push_back(')');
                first->priority = p;
                first->operation = true;
                --depth_;
            } else if (op == lotus::kOpParens) {
                first->text.insert(0, 1, '(');
                first->text.push_back(')');
                first->priority = kAtom;
                first->operation = false;
            } else {
                std::string s = "@";
                s.append(info->name);
                if (info->kind != lotus::OpKind::Function0) {
                    s.push_back('(');
                    for (std::size_t k = 0; k < args; ++k) {
                        if (k > 0) s.push_back(',');
                        s.append(stack_[depth_ - args + k].text);
                    }
                    s.push_back(')');
                }
                if (args == 0) {
                    Operand* o = push(kAtom, false);
                    if (!o) return fail("formula nests too deeply");
                    o->text.swap(s);
                } else {
                    depth_ -= args - 1;
                    first->text.swap(s);
                    first->priority = kAtom;
                    first->operation = false;
                }
            }
            if (depth_ > 0 && stack_[depth_ - 1].text.size() > kMaxText) return fail("formula text too long");
            break;
        }
        }
    }
    if (depth_ == 0) return fail("empty formula");
    if (depth_ > 1) return fail("operands left over at the end");
    text.swap(stack_[0].text);
    return true;
}

}  // namespace convert::listing
