// The formula decoder: one pass over the bytecode, checking every operand
// against the bytes left and every operator against the results it needs.
#include "convert/listing/formula_tree.h"

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "formats/little_endian.h"
#include "formats/lotus_format.h"

namespace convert::listing {
namespace {

using formats::le::load_u16;

constexpr std::size_t kCornerBytes = 4;  // column word, row word

// A reference word resolved against the formula's own cell. A relative column
// is an 8-bit signed offset (the worksheet's 256 columns wrap); a relative row
// a 14-bit signed offset, wrapping at the worksheet's rows.
void resolve(std::uint16_t word, std::uint32_t own, std::uint32_t rows, bool column, Reference& ref) {
    const bool relative = (word & lotus::kRefRelative) != 0;
    std::uint32_t value = word;
    if (relative) {
        if (column) {
            // The cast to 8 bits does the wrapping and makes the offset signed: from column 2,
            // offset FFh gives 257, which becomes 1, one column to the left.
            value = static_cast<std::uint8_t>(own + (word & 0xFF));
        } else {
            int offset = word & lotus::kRefOffsetMask;
            // Extends the sign of the 14-bit offset: 3FFFh becomes -1. From row 0 of 8192 rows,
            // the mask with rows - 1 then gives row 8191. The mask wraps correctly only when
            // `rows` is a power of two.
            if (offset & 0x2000) offset -= 0x4000;
            value = static_cast<std::uint32_t>(static_cast<int>(own) + offset) & (rows - 1);
        }
    }
    if (column) {
        ref.column = static_cast<std::uint16_t>(value);
        ref.absolute_column = !relative;
    } else {
        ref.row = value;
        ref.absolute_row = !relative;
    }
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

// Builds no tree: it appends nodes in file order and only counts the results that a printer's
// stack would hold. That count is enough to prove every operator has its operands. On failure the
// nodes decoded so far stay in `formula`, so the return value must be checked before printing.
bool decode_formula(const std::uint8_t* code, std::size_t size, std::uint16_t column, std::uint32_t row,
                    std::uint32_t rows, Formula& formula, std::string& reason,
                    std::span<const m2l::Corner> corners) {
    formula.clear();
    // Results not yet used by an operator, at most kMaxFormulaDepth. Once one exists the count
    // never returns to 0.
    std::size_t depth = 0;
    std::size_t next_corner = 0;
    auto fail = [&](std::string_view why) {
        reason.assign(why);
        return false;
    };
    auto reference = [&](const std::uint8_t* p, Reference& ref) {
        // With resolved corners given, the words in the bytecode are skipped and each call takes
        // the next corner, so calls must follow the bytecode's order. Running out of corners fails
        // the formula.
        if (!corners.empty()) {
            if (next_corner < corners.size()) {
                const m2l::Corner& k = corners[next_corner++];
                ref = Reference{k.column, k.row, k.absolute_column, k.absolute_row};
                return true;
            }
            return false;
        }
        resolve(load_u16(p), column, rows, true, ref);
        resolve(load_u16(p + 2), row, rows, false, ref);
        return true;
    };
    auto too_deep = [&](const FormulaNode& node, std::uint8_t corners_read) {
        // The node goes into `stop` and not into `nodes`, so `nodes` never describes more results
        // than the limit.
        formula.stop = DecodeStop{node, corners_read, true};
        return fail("formula nests too deeply");
    };

    std::size_t at = 0;
    for (;;) {
        // `at` never passes `size`, here or after an operand, so size - at below cannot wrap
        // around.
        if (at >= size) return fail("bytecode ends before its end opcode");
        const std::uint8_t op = code[at++];
        if (op == lotus::kOpEnd) break;
        const lotus::OpcodeInfo* info = lotus::find_opcode(op);
        if (info == nullptr) return fail(hex_opcode(op));
        FormulaNode node;
        node.opcode = op;
        // Handled before the operand size check because a string's length is known only from its 0
        // byte, which must lie within the bytes left.
        if (op == lotus::kOpString) {
            const void* end = std::memchr(code + at, 0, size - at);
            if (end == nullptr) return fail("string constant without its end");
            const auto n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(end) - (code + at));
            // Tested before the text is appended, so `strings` holds only the text of nodes that
            // were kept.
            if (depth == kMaxFormulaDepth) return too_deep(node, 0);
            node.text_at = static_cast<std::uint32_t>(formula.strings.size());
            node.text_size = static_cast<std::uint32_t>(n);
            formula.strings.append(reinterpret_cast<const char*>(code + at), n);
            formula.nodes.push_back(node);
            ++depth;
            at += n + 1;
            continue;
        }
        if (size - at < info->operand_bytes) {
            // A range cut inside its second corner has had its first read.
            if (op == lotus::kOpRange && size - at >= kCornerBytes && reference(code + at, node.first))
                formula.stop = DecodeStop{node, 1, false};
            return fail("bytecode ends inside an operand");
        }
        const std::uint8_t* data = code + at;
        at += info->operand_bytes;

        std::size_t args = 0;
        if (info->kind == lotus::OpKind::Operand) {
            if (op == lotus::kOpNumber) {
                node.number = formats::le::load_f64(data);
            } else if (op == lotus::kOpInteger) {
                node.integer = true;
                // The cast restores the sign: the word FFFFh is the constant -1.
                node.number = static_cast<std::int16_t>(load_u16(data));
            } else if (op == lotus::kOpCell) {
                if (!reference(data, node.first)) return fail("reference without its corner");
            } else {  // range
                // The first corner must be read before the last, since reading one may advance
                // next_corner; || guarantees that order.
                if (!reference(data, node.first) || !reference(data + kCornerBytes, node.last))
                    return fail("reference without its corner");
            }
            // Checked only after the operand has been read, so that `stop` carries the whole node
            // and its number of resolved corners: 1 for a cell, 2 for a range.
            if (depth == kMaxFormulaDepth)
                return too_deep(node, op == lotus::kOpCell ? 1 : op == lotus::kOpRange ? 2 : 0);
            ++depth;
        } else {
            // A negative count in the opcode table means the count is stored in the byte after the
            // opcode.
            args = info->args < 0 ? data[0] : static_cast<std::size_t>(info->args);
            node.args = static_cast<std::uint8_t>(args);
            if (args > depth) return fail("an operator lacks its operands");
            if (args == 0) {
                if (depth == kMaxFormulaDepth) return too_deep(node, 0);
                ++depth;
            } else {
                // Takes `args` results and leaves one: 3 arguments at depth 5 leave 3. The depth
                // cannot grow here, so the limit needs no test.
                depth -= args - 1;
            }
        }
        node.args = static_cast<std::uint8_t>(args);
        formula.nodes.push_back(node);
    }
    // Only bytecode without any node before its end opcode gets here with 0.
    if (depth == 0) return fail("empty formula");
    if (depth > 1) return fail("operands left over at the end");
    return true;
}

}  // namespace convert::listing
