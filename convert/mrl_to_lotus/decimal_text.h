#pragma once
// Decimal text to double, as MRL number cells and number literals hold their
// values: optional leading blanks, an optional sign, digits with an optional
// decimal point, an optional exponent (E or e, optional sign, digits). The
// conversion stops at the first character that does not fit; a text without
// digits gives 0. It never depends on the locale. A value too large for a
// double gives an infinity, one too small 0, as the C library's conversion does.
#include <cstddef>

namespace convert::m2l {

double decimal_text_value(const char* text, std::size_t size);

}  // namespace convert::m2l
