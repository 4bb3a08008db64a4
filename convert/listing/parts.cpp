/*
 * Turns format bytes, cell starts, range names and the gathered settings into the tab-separated
 * lines of the listing. Output goes through the caller's TextOut, or straight into its current
 * line where a helper appends to a string, so the order of the calls is the order of the fields.
 * The start of a cell line is left open for the caller to finish, while name and settings lines
 * are ended here. Nothing is kept between calls.
 */
#include "convert/listing/parts.h"

#include "formats/lotus_format.h"

namespace convert::listing {
namespace {

// Format types 0..7 by their words; the decimal places follow. Types 5 and 6
// are not used by either format.
constexpr std::array<std::string_view, 8> kTypeWords = {"fixed", "scientific", "currency", "percent",
                                                        "comma", "type 5",     "type 6",   ""};

struct SpecialWords {
    std::uint8_t special;
    std::string_view words;
};
// A code without an entry here is still printed, as "special" and its number.
constexpr std::array<SpecialWords, 5> kSpecialWords = {{
    {lotus::kGeneral, "general"},
    {lotus::kDayMonthYear, "date dmy"},
    {lotus::kDayMonth, "date dm"},
    {lotus::kMonthYear, "date my"},
    {lotus::kDefault, "default"},
}};

struct CalcOrder {
    std::uint8_t value;
    std::string_view words;
};
constexpr std::array<CalcOrder, 3> kCalcOrders = {{{0x00, "natural"}, {0x01, "by column"}, {0xFF, "by row"}}};

// Leaves the line open after the second tab: the caller has to append the value and end the line.
void setting(TextOut& out, std::string_view what) { out.put("setting").tab().put(what).tab(); }

}  // namespace

// The low digits are decimal places for the ordinary types, so type 0 with digits 2 gives "fixed
// 2"; for the special type they select a format instead. The type indexes the eight entries of
// kTypeWords, so the masked and shifted value must not exceed 7.
void append_format(std::string& out, std::uint8_t lotus_format) {
    const unsigned type = (lotus_format & lotus::kFormatTypeMask) >> 4;
    const unsigned d = lotus_format & lotus::kFormatDigitsMask;
    if (type == lotus::kSpecial) {
        for (const SpecialWords& s : kSpecialWords)
            if (s.special == d) {
                // A known special format is complete without a number, hence the return before the
                // digits are appended.
                out.append(s.words);
                return;
            }
        out.append("special ");
    } else {
        out.append(kTypeWords[type]);
        out.push_back(' ');
    }
    out.append(std::to_string(d));
}

void cell_head(TextOut& out, std::uint16_t column, std::uint16_t row, std::string_view kind,
               std::uint8_t lotus_format) {
    out.address(column, row).tab().put(kind).tab();
    append_format(out.line(), lotus_format);
    out.tab();
}

void name_line(TextOut& out, std::string_view name, std::uint16_t c1, std::uint16_t r1, std::uint16_t c2,
               std::uint16_t r2) {
    // The name goes out by its length, as a string_view need not end in a 0 byte. A range of one
    // cell prints the same address twice.
    out.put("name").tab().file_text(reinterpret_cast<const std::uint8_t*>(name.data()), name.size()).tab().address(c1, r1).put("..").address(c2, r2);
    out.end_line();
}

void print_settings(const Settings& s, TextOut& out) {
    if (s.default_format) {
        setting(out, "default format");
        append_format(out.line(), *s.default_format);
        out.end_line();
    }
    if (s.default_width) {
        setting(out, "default column width");
        out.unsigned_number(*s.default_width).end_line();
    }
    for (std::size_t c = 0; c < s.widths.size(); ++c) {
        // Only negative entries mean "no width"; a stored width of 0 is printed.
        if (s.widths[c] < 0) continue;
        setting(out, "column width");
        append_column(out.line(), static_cast<std::uint16_t>(c));
        out.tab().unsigned_number(static_cast<unsigned>(s.widths[c])).end_line();
    }
    if (s.title_rows) {
        setting(out, "title rows");
        out.unsigned_number(s.title_rows->count);
        // With no title rows the first row means nothing: the MRL reading makes 65535 of a stored
        // 0 by subtracting 1. Otherwise the 0-based row is shown counted from 1.
        if (s.title_rows->count != 0) out.tab().put("from row ").unsigned_number(s.title_rows->first + 1u);
        out.end_line();
    }
    if (s.title_columns) {
        setting(out, "title columns");
        out.unsigned_number(s.title_columns->count);
        if (s.title_columns->count != 0) {
            out.tab().put("from column ");
            append_column(out.line(), s.title_columns->first);
        }
        out.end_line();
    }
    if (s.margins) {
        // The margins are set as a group, so either all five lines appear or none.
        const Margins& m = *s.margins;
        // clang-format off
        const std::pair<std::string_view, unsigned> lines[] = {
            {"left margin", m.left}, {"right margin", m.right}, {"top margin", m.top},
            {"bottom margin", m.bottom}, {"page length", m.page_length}};
        // clang-format on
        for (const auto& [what, value] : lines) {
            setting(out, what);
            out.unsigned_number(value).end_line();
        }
    }
    // clang-format off
    const std::pair<std::string_view, const std::optional<std::string>*> texts[] = {
        {"header", &s.header}, {"footer", &s.footer}};
    // clang-format on
    for (const auto& [what, text] : texts) {
        // Tests whether the text is present, not whether it has characters: an empty header that
        // was read still gets its line.
        if (!*text) continue;
        setting(out, what);
        const std::string& t = **text;
        out.file_text(reinterpret_cast<const std::uint8_t*>(t.data()), t.size()).end_line();
    }
    if (s.automatic) {
        setting(out, "recalculation");
        out.put(*s.automatic ? "automatic" : "manual").end_line();
    }
    // The MRL reading never sets the order, so this line comes from Lotus worksheets only.
    if (s.order) {
        setting(out, "calculation order");
        std::string_view words;
        for (const CalcOrder& o : kCalcOrders)
            if (o.value == *s.order) words = o.words;
        // No words means the byte is not in the table: 2, for instance, prints as "value 2".
        if (words.empty()) out.put("value ").unsigned_number(*s.order);
        else out.put(words);
        out.end_line();
    }
    if (s.iterations) {
        setting(out, "iterations");
        out.unsigned_number(*s.iterations).end_line();
    }
    if (s.protection) {
        setting(out, "protection");
        out.put(*s.protection != 0 ? "on" : "off").end_line();
    }
    if (s.label_prefix) {
        setting(out, "label prefix");
        // The prefix is a single file byte, passed as a text of length 1 so that it is written the
        // way the other file texts are.
        out.file_text(&*s.label_prefix, 1).end_line();
    }
}

}  // namespace convert::listing
