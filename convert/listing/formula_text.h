#pragma once
// Lotus formula bytecode as the text users know: @SUM(A1..B3)+2, $ before the
// absolute parts of a reference, #AND#, strings in quotes. The one formula
// printer of the listing: an MRL formula is first translated to bytecode by
// the MRL to Lotus translation, so both formats print the same text for the
// same formula.
//
// Parentheses: the bytecode's parentheses opcode is printed where it stands;
// where the bytecode's order would read differently without them (Lotus binds
// ^ before unary minus, and every binary operator groups to the left) the
// printer adds them, and the operand of a unary operator is put in
// parentheses whenever it is an operation itself, so -(A1^2) never reads as
// (-A1)^2.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "convert/listing/formula_tree.h"
#include "formats/lotus_format.h"

namespace convert::listing {

// The limit that keeps the text of one formula bounded.
constexpr std::size_t kMaxFormulaText = 4096;

// Prints a decoded formula in Lotus notation into `text`. False when a part
// of it grows past kMaxFormulaText: `text` then holds the reason.
bool lotus_text(const Formula& formula, std::string& text);

class FormulaPrinter {
public:
    // Prints the bytecode of a formula in cell (column, row), 0-based, of a
    // worksheet of `rows` rows into `text` (replacing what it held). Reads at
    // most `size` bytes. False when the bytecode cannot be printed: `text`
    // then holds the reason.
    bool print(const std::uint8_t* code, std::size_t size, std::uint16_t column, std::uint16_t row, std::string& text,
               std::uint32_t rows = lotus::kRelease2Rows);

    static constexpr std::size_t kMaxDepth = kMaxFormulaDepth;
    static constexpr std::size_t kMaxText = kMaxFormulaText;

private:
    Formula formula_;
};

}  // namespace convert::listing
