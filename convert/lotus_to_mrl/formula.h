#pragma once
// A Lotus formula, decoded into the reading's formula tree, to a Mirel formula
// (infix operands with lead bytes), in one pass over the tree's postfix nodes:
// every operand is written to the buffer at once, and operators and functions
// change lead bytes and open gaps in what has already been written.
//
// Grouping: MRL reads a formula by its operator priorities, so the translation
// tracks for every pending operand the priority of its weakest operator and
// puts an operand in the parentheses function where MRL would otherwise read
// it differently (Lotus's -2^2 is -(2^2), not (-2)^2). Bytecode that already
// carries the parentheses opcode wherever MRL needs it comes out as it stands.
#include <array>
#include <cstddef>
#include <cstdint>

#include "convert/conversion_log.h"
#include "convert/listing/formula_tree.h"

namespace convert::l2m {

inline constexpr std::size_t kFormulaBufferSize = 512;
inline constexpr std::size_t kOperandStackSize = 256;

struct FormulaBuffer {
    std::array<std::uint8_t, kFormulaBufferSize> bytes;
    int last = -1;  // index of the last byte written
    std::size_t size() const { return static_cast<std::size_t>(last + 1); }
};

enum class Translation {
    Ok,       // the buffer holds the Mirel formula with its closing 0 byte
    Refused,  // outside the system's opcode set, or malformed
    Fatal,    // more than the buffer or the operand end stack can hold
};

// Writes the Mirel formula of a decoded formula in cell (column, row),
// 0-based. `decoded` false: the tree holds what was decoded before a fault
// (listing::Formula::stop); it is written as far as it goes, with the log
// lines it brings, and then refused, or Fatal where a buffer would have been
// passed first. References to IU or IV are logged and written as row 0,
// column 0; the translation goes on.
Translation translate_formula(const listing::Formula& tree, bool decoded, std::uint16_t column, std::uint16_t row,
                              ConversionLog& log, FormulaBuffer& out);

// Decodes `size` bytes of bytecode at most (a worksheet of `rows` rows) into
// `tree`, whose memory the caller keeps for the next formula, and translates it.
Translation translate_bytecode(const std::uint8_t* code, std::size_t size, std::uint16_t column, std::uint16_t row,
                               std::uint32_t rows, listing::Formula& tree, ConversionLog& log, FormulaBuffer& out);

}  // namespace convert::l2m
