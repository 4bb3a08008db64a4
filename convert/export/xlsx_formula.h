#pragma once
// A Lotus formula in the formula language of today's spreadsheets (xlsx),
// translated by meaning: functions whose xlsx namesake computes something
// else get the expression that computes what the Lotus function did, and
// operators are printed with the xlsx precedence. The text has no leading "=".
#include <cstdint>
#include <functional>
#include <string>

#include "convert/listing/formula_tree.h"

namespace convert::exporting {

// Whether the cell at (column, row), 0-based, holds a label: a reference to
// it used as a number is written N(ref), as Lotus counts a label as 0.
using HoldsLabel = std::function<bool(std::uint16_t column, std::uint32_t row)>;

// The longest formula text an xlsx cell holds.
constexpr std::size_t kMaxXlsxFormula = 8192;

// False when the formula has no exact xlsx form (or its text would pass
// kMaxXlsxFormula): `why` then says so in a few words, for the note.
// `text_result`: the formula's value is a text (a WK1 formula followed by
// its STRING record), so a reference that is the whole formula stays a
// reference to the label instead of counting as 0.
bool xlsx_formula(const listing::Formula& formula, const HoldsLabel& holds_label, std::string& text,
                  std::string& why, bool text_result = false);

}  // namespace convert::exporting
