#pragma once
// Decimal texts of numbers as MRL number cells and number literals hold them.
//
// A double is written with 14 significant digits in fixed notation when its
// decimal exponent e (of the exact binary value) lies in -1..13, otherwise
// with 15 significant digits in exponential notation ("5.e-002"); trailing
// zeros after the point are dropped, the point itself stays ("2."), except
// that a 14-digit integer part (e = 13) has no point at all. Rounding is to
// nearest with ties to even, the same digits the C library's printf gives.
// An infinite value is "1.e+999" (with "-" when negative), a NaN "0.".

#include <cstddef>
#include <cstdint>

namespace convert::l2m {

// The longest text is 22 characters ("-1.23456789012345e-308").
inline constexpr std::size_t kNumberTextMax = 22;

// Writes the text of value into out (room for kNumberTextMax characters, no
// terminator written) and returns its length.
std::size_t number_text(double value, char* out);

// Writes an integer as an optional "-" and its digits ("0" for zero).
std::size_t integer_text(std::int32_t value, char* out);

}  // namespace convert::l2m
