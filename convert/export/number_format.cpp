#include "convert/export/number_format.h"

#include <array>

#include "formats/lotus_format.h"

namespace convert::exporting {
namespace {

// The special formats (type 7) by their number. The date and time formats of
// the later worksheet releases are among them: a file may carry them even
// though the conversions write only the first three dates.
struct Special {
    std::string_view code;
    std::string_view lost;
    Shown shown;
};
// clang-format off
constexpr std::array<Special, 16> kSpecials = {{
    // A bar of n signs has no equal: the sign and the number stand for it.
    {"\"+\"General;\"-\"General;\".\"", "+/- bar format has no xlsx equal; shown as the number with its sign",
     Shown::Number},                                              // 0
    {"General", "", Shown::Number},                               // 1 general
    {"dd-mmm-yy", "", Shown::Date},                               // 2 day-month-year
    {"dd-mmm", "", Shown::Date},                                  // 3 day-month
    {"mmm-yy", "", Shown::Date},                                  // 4 month-year
    // Showing a formula's text has no equal: the text format shows the value.
    {"@", "text format (formula shown as its text) has no xlsx equal; the value is shown in the text format",
     Shown::Number},                                              // 5
    {";;;", "", Shown::Number},                                   // 6 hidden
    {"hh:mm:ss AM/PM", "", Shown::Time},                          // 7 time with seconds
    {"hh:mm AM/PM", "", Shown::Time},                             // 8 time
    {"mm/dd/yy", "", Shown::Date},                                // 9 month/day/year
    {"mm/dd", "", Shown::Date},                                   // 10 month/day
    {"hh:mm:ss", "", Shown::Time},                                // 11 24-hour time with seconds
    {"hh:mm", "", Shown::Time},                                   // 12 24-hour time
    {"General", "special format 13 has no xlsx equal; general format used", Shown::Number},  // 13
    {"General", "special format 14 has no xlsx equal; general format used", Shown::Number},  // 14
    {"General", "", Shown::Number},                               // 15 default (resolved before)
}};
// clang-format on

// The decimal places of a numeric format: "" or "." and that many zeros.
std::string places(unsigned digits) { return digits == 0 ? std::string() : "." + std::string(digits, '0'); }

}  // namespace

std::uint8_t effective_format(std::uint8_t cell, std::uint8_t worksheet_default) {
    const auto is_default = [](std::uint8_t f) {
        return ((f & lotus::kFormatTypeMask) >> 4) == lotus::kSpecial && (f & lotus::kFormatDigitsMask) == lotus::kDefault;
    };
    if (!is_default(cell)) return cell;
    if (!is_default(worksheet_default)) return worksheet_default;
    return static_cast<std::uint8_t>((lotus::kSpecial << 4) | lotus::kGeneral);
}

NumberFormat number_format(std::uint8_t cell, std::uint8_t worksheet_default) {
    const std::uint8_t f = effective_format(cell, worksheet_default);
    const unsigned type = (f & lotus::kFormatTypeMask) >> 4;
    const unsigned d = f & lotus::kFormatDigitsMask;
    const std::string p = places(d);
    switch (type) {
    case lotus::kFixed: return {"0" + p, {}, Shown::Number};
    case lotus::kScientific: return {"0" + p + "E+00", {}, Shown::Number};
    case lotus::kCurrency: return {"$#,##0" + p + "_);($#,##0" + p + ")", {}, Shown::Number};
    case lotus::kPercent: return {"0" + p + "%", {}, Shown::Number};
    case lotus::kComma: return {"#,##0" + p + "_);(#,##0" + p + ")", {}, Shown::Number};
    case lotus::kSpecial: {
        const Special& s = kSpecials[d];
        return {std::string(s.code), s.lost, s.shown};
    }
    default:
        return {"General",
                type == 5 ? "format type 5 has no xlsx equal; general format used"
                          : "format type 6 has no xlsx equal; general format used",
                Shown::Number};
    }
}

}  // namespace convert::exporting
