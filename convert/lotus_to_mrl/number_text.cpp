#include "convert/lotus_to_mrl/number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace convert::l2m {
namespace {

// The exponent field of a text the library wrote in scientific notation.
int exponent_of(const char* first, const char* last) {
  const char* e = static_cast<const char*>(std::memchr(first, 'e', static_cast<std::size_t>(last - first)));
  int value = 0;
  std::from_chars(e[1] == '+' ? e + 2 : e + 1, last, value);
  return value;
}

// The decimal exponent of the exact binary value, before any rounding. Twenty
// significant digits carry into the next power of ten only when the value is
// within 5e-21 of it; then the exact expansion (at most 767 significant
// digits, so 801 digits never round) settles it.
int decimal_exponent(double magnitude) {
  if (magnitude == 0.0) return -1;
  char text[64];
  auto r = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 19);
  if (std::memcmp(text, "1.0000000000000000000e", 22) != 0) return exponent_of(text, r.ptr);
  char exact[840];
  r = std::to_chars(exact, exact + sizeof exact, magnitude, std::chars_format::scientific, 801);
  return exponent_of(exact, r.ptr);
}

std::size_t copy_text(char* out, const char* text) {
  std::size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return n;
}

// Drops the zeros at the end of the digits after a decimal point.
const char* strip_zeros(const char* first, const char* last) {
  if (std::memchr(first, '.', static_cast<std::size_t>(last - first)) == nullptr) return last;
  while (last[-1] == '0') --last;
  return last;
}

}  // namespace

std::size_t number_text(double value, char* out) {
  if (std::isnan(value)) return copy_text(out, "0.");
  char* p = out;
  if (value < 0) {
    *p++ = '-';
    value = -value;
  }
  if (std::isinf(value)) return static_cast<std::size_t>(p - out) + copy_text(p, "1.e+999");
  value = std::fabs(value);  // -0.0 is written as 0.
  int e = decimal_exponent(value);
  char text[40];
  if (e >= -1 && e < 14) {
    auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 13 - e);
    const char* end = strip_zeros(text, r.ptr);
    std::memcpy(p, text, static_cast<std::size_t>(end - text));
    p += end - text;
    return static_cast<std::size_t>(p - out);
  }
  auto r = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
  const char* mark = static_cast<const char*>(std::memchr(text, 'e', static_cast<std::size_t>(r.ptr - text)));
  const char* end = strip_zeros(text, mark);
  std::memcpy(p, text, static_cast<std::size_t>(end - text));
  p += end - text;
  int exponent = exponent_of(text, r.ptr);
  *p++ = 'e';
  *p++ = exponent < 0 ? '-' : '+';
  if (exponent < 0) exponent = -exponent;
  *p++ = static_cast<char>('0' + exponent / 100);
  *p++ = static_cast<char>('0' + exponent / 10 % 10);
  *p++ = static_cast<char>('0' + exponent % 10);
  return static_cast<std::size_t>(p - out);
}

std::size_t integer_text(std::int32_t value, char* out) {
  auto r = std::to_chars(out, out + 12, value);
  return static_cast<std::size_t>(r.ptr - out);
}

}  // namespace convert::l2m
