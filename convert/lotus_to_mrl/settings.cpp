// Worksheet settings records into the MRL header blocks. Each record is
// decoded on its own by the reading's decoder and mapped at once, so a later
// record overwrites just what it carries: IT, IU and IV (and any larger
// column word) share one MRL width, and a LABELFMT without an MRL alignment
// leaves the one before it. A record that comes after the first cell record
// changes the tables, but the header has been written by then.
#include <algorithm>

#include "convert/listing/lotus_settings.h"
#include "convert/lotus_to_mrl/conversion.h"
#include "formats/format_map.h"
#include "formats/little_endian.h"
#include "formats/lotus_format.h"

namespace convert::l2m {
namespace {

using listing::Settings;

std::uint8_t low_byte(unsigned v) { return static_cast<std::uint8_t>(v & 0xFF); }

using formats::le::store_u16;

struct Margin {
    unsigned listing::Margins::*lotus;
    std::size_t mrl_at;  // byte of the print settings block
};
constexpr std::array<Margin, 5> kMargins = {{
    {&listing::Margins::left, mrl::print::kLeftMargin},
    {&listing::Margins::right, mrl::print::kRightMargin},
    {&listing::Margins::page_length, mrl::print::kPageLength},
    {&listing::Margins::top, mrl::print::kTopMargin},
    {&listing::Margins::bottom, mrl::print::kBottomMargin},
}};

// The page number and date marks of a Lotus page text become MRL's %P and %D,
// and a percent sign is doubled.
struct PageMark {
    char lotus;
    std::uint8_t mrl;
};
constexpr std::array<PageMark, 3> kPageMarks = {{
    {'%', '%'},
    {static_cast<char>(lotus::kPageNumberChar), 'P'},
    {static_cast<char>(lotus::kDateChar), 'D'},
}};

void take_page_text(const std::string& lotus_text, std::array<std::uint8_t, kTextBufferSize>& text,
                    std::size_t& length) {
    std::size_t n = 0;
    for (const char ch : lotus_text) {
        const auto mark = std::find_if(kPageMarks.begin(), kPageMarks.end(),
                                       [ch](const PageMark& m) { return m.lotus == ch; });
        if (mark != kPageMarks.end()) {
            text[n++] = '%';
            text[n++] = mark->mrl;
        } else {
            text[n++] = static_cast<std::uint8_t>(ch);
        }
    }
    length = n;
}

void take_titles(const Settings& s, HeaderTables& t) {
    auto& sheet = t.sheet;
    if (s.title_columns) {
        sheet[mrl::sheet::kTitleColumns] = low_byte(s.title_columns->count);
        sheet[mrl::sheet::kTitleColumn] = sheet[mrl::sheet::kTitleColumns] ? mrl_column(s.title_columns->first) : 0;
    }
    if (s.title_rows) {
        sheet[mrl::sheet::kTitleRows] = low_byte(s.title_rows->count);
        const std::uint16_t title_row = sheet[mrl::sheet::kTitleRows]
                                            ? static_cast<std::uint16_t>(s.title_rows->first + 1)
                                            : 0;
        store_u16(&sheet[mrl::sheet::kTitleRow], title_row);
    }
}

// What a settings record set, onto the header blocks. The calculation order
// has no place in an MRL file.
void map_settings(const Settings& s, HeaderTables& t) {
    if (s.automatic) t.calc[mrl::calc::kRecalc] = *s.automatic ? 1 : 0;
    if (s.iterations) t.calc[mrl::calc::kIterations] = low_byte(*s.iterations);
    if (s.protection) t.sheet[mrl::sheet::kProtection] = *s.protection;
    if (s.label_prefix) {
        // The sheet's default keeps right and centred; any other prefix leaves it.
        const std::uint8_t align = formats::label_align(*s.label_prefix);
        if (align == mrl::kAlignRight || align == mrl::kAlignCentre) t.sheet[mrl::sheet::kLabelAlign] = align;
    }
    if (s.default_format) {
        const std::uint16_t format = formats::mrl_format_word(*s.default_format);
        if (format != mrl::kFormatNone) store_u16(&t.sheet[mrl::sheet::kDefaultFormat], format);
    }
    if (s.default_width) t.widths[mrl::kDefaultWidthIndex] = low_byte(*s.default_width);
    take_titles(s, t);
    for (std::size_t column = 0; column < s.widths.size(); ++column)
        if (s.widths[column] >= 0)
            t.widths[mrl_column(static_cast<std::uint16_t>(column))] = static_cast<std::uint8_t>(s.widths[column]);
    if (s.width_past_last_column) t.widths[mrl::kMaxColumn] = *s.width_past_last_column;
    if (s.margins)
        for (const Margin& m : kMargins) t.print[m.mrl_at] = low_byte((*s.margins).*m.lotus);
    if (s.header) take_page_text(*s.header, t.header, t.header_length);
    if (s.footer) take_page_text(*s.footer, t.footer, t.footer_length);
}

}  // namespace

bool worksheet_setting(Conversion& c, const Record& r) {
    Settings s;
    if (listing::take_lotus_setting(r, s)) map_settings(s, c.tables);
    return true;
}

}  // namespace convert::l2m
