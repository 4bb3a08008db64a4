#pragma once
// A Lotus formula decoded once into a tree, for every printer of it: the
// listing prints it in Lotus notation, the workbook export in the notation of
// today's spreadsheets, and the Lotus to MRL conversion writes it as a Mirel
// formula.
//
// The nodes are kept in the bytecode's own (postfix) order: each node takes
// the results of the `args` nodes before it that are still unused, so a
// printer walks the array with a stack and never recurses, however deep the
// formula. References are resolved against the formula's own cell when the
// formula is decoded.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "convert/mrl_to_lotus/conversion.h"

namespace convert::listing {

struct Reference {
    std::uint16_t column = 0;  // 0-based, as resolved
    std::uint32_t row = 0;     // 0-based, as resolved
    bool absolute_column = false;
    bool absolute_row = false;
};

struct FormulaNode {
    std::uint8_t opcode = 0;  // the Lotus opcode (formats/lotus_format.h)
    std::uint8_t args = 0;    // results taken from the stack
    bool integer = false;     // a 16-bit integer constant (printed as such)
    double number = 0;        // a number or integer constant
    Reference first, last;    // a cell (first) or a range (first..last)
    std::uint32_t text_at = 0, text_size = 0;  // a string constant, in Formula::strings (file bytes)
};

// Where a decoding that failed stopped. `nodes` then hold every node decoded
// before it, so a reader that takes the bytecode as it comes (the Lotus to
// MRL conversion) can go as far as it would have gone.
struct DecodeStop {
    FormulaNode node;            // the node it stopped at, as far as it was read
    std::uint8_t corners = 0;    // reference corners of `node` read and resolved (first, then last)
    bool too_deep = false;       // `node` was whole, but one result too many
};

struct Formula {
    std::vector<FormulaNode> nodes;
    std::string strings;
    DecodeStop stop;  // when the decoding failed
    void clear() {
        nodes.clear();
        strings.clear();
        stop = DecodeStop{};
    }
};

// The most results a formula may hold on its stack at once.
constexpr std::size_t kMaxFormulaDepth = 256;

// Decodes `size` bytes of bytecode (up to its end opcode) of a formula in
// cell (column, row), 0-based, of a worksheet of `rows` rows (a power of two:
// lotus::worksheet_rows). Relative references wrap as the worksheet's do, at
// its 256 columns and its rows. When `corners` is not empty it holds every
// reference corner in the order the bytecode names them, already resolved
// (how an MRL formula reaches rows past a worksheet's); the words in the
// bytecode are then not read. False when the bytecode cannot be decoded,
// with the reason in `reason` and where it stopped in `formula.stop`.
bool decode_formula(const std::uint8_t* code, std::size_t size, std::uint16_t column, std::uint32_t row,
                    std::uint32_t rows, Formula& formula, std::string& reason,
                    std::span<const m2l::Corner> corners = {});

}  // namespace convert::listing
