// Worksheet settings records into the MRL header blocks. A later record of the
// same kind overwrites what an earlier one set; one that comes after the first
// cell record changes the tables, but the header has been written by then.
#include <algorithm>

#include "convert/lotus_to_mrl/conversion.h"
#include "formats/format_map.h"
#include "formats/lotus_format.h"

namespace convert::l2m {
namespace {

std::uint8_t low_byte(std::uint16_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

// A 0-based Lotus column as a 1-based MRL column byte; IU and IV (and any
// larger column word) share IT's.
std::uint8_t mrl_column(std::uint16_t column) {
    return static_cast<std::uint8_t>(column < mrl::kMaxColumn ? column + 1 : mrl::kMaxColumn);
}

struct Margin {
    std::size_t lotus_at;  // word in MARGINS order
    std::size_t mrl_at;    // byte of the print settings block
};
constexpr std::array<Margin, 5> kMargins = {{
    {lotus::margins::kLeft, mrl::print::kLeftMargin},
    {lotus::margins::kRight, mrl::print::kRightMargin},
    {lotus::margins::kPageLength, mrl::print::kPageLength},
    {lotus::margins::kTop, mrl::print::kTopMargin},
    {lotus::margins::kBottom, mrl::print::kBottomMargin},
}};

void take_margins(Conversion& c, const Record& r, std::size_t from) {
    for (const Margin& m : kMargins) c.tables.print[m.mrl_at] = low_byte(r.u16(from + m.lotus_at));
}

// The page number and date marks of a Lotus page text become MRL's %P and %D,
// and a percent sign is doubled. The MRL text ends at the field's first 0
// byte, or with the field when it has none.
struct PageMark {
    std::uint8_t lotus;
    std::uint8_t mrl;
};
constexpr std::array<PageMark, 3> kPageMarks = {{
    {'%', '%'},
    {lotus::kPageNumberChar, 'P'},
    {lotus::kDateChar, 'D'},
}};

void take_page_text(const Record& r, std::size_t from, std::array<std::uint8_t, kTextBufferSize>& text,
                    std::size_t& length) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < lotus::kPageTextSize; ++i) {
        const std::uint8_t ch = r.u8(from + i);
        if (ch == 0) break;
        const auto mark = std::find_if(kPageMarks.begin(), kPageMarks.end(),
                                       [ch](const PageMark& m) { return m.lotus == ch; });
        if (mark != kPageMarks.end()) {
            text[n++] = '%';
            text[n++] = mark->mrl;
        } else {
            text[n++] = ch;
        }
    }
    length = n;
}

}  // namespace

bool calc_mode(Conversion& c, const Record& r) {
    c.tables.calc[mrl::calc::kRecalc] = r.u8(0) != 0 ? 1 : 0;
    return true;
}

bool calc_count(Conversion& c, const Record& r) {
    c.tables.calc[mrl::calc::kIterations] = r.u8(0);
    return true;
}

bool protection(Conversion& c, const Record& r) {
    c.tables.sheet[mrl::sheet::kProtection] = r.u8(0);
    return true;
}

bool label_format(Conversion& c, const Record& r) {
    // The sheet's default keeps right and centred; any other prefix leaves it.
    const std::uint8_t align = formats::label_align(r.u8(0));
    if (align == mrl::kAlignRight || align == mrl::kAlignCentre) c.tables.sheet[mrl::sheet::kLabelAlign] = align;
    return true;
}

bool window1(Conversion& c, const Record& r) {
    namespace w = lotus::window1;
    auto& sheet = c.tables.sheet;
    const std::uint16_t format = formats::mrl_format_word(r.u8(w::kDefaultFormat));
    if (format != mrl::kFormatNone) {
        sheet[mrl::sheet::kDefaultFormat] = low_byte(format);
        sheet[mrl::sheet::kDefaultFormat + 1] = static_cast<std::uint8_t>(format >> 8);
    }
    c.tables.widths[mrl::kDefaultWidthIndex] = low_byte(r.u16(w::kColumnWidth));
    sheet[mrl::sheet::kTitleColumns] = low_byte(r.u16(w::kTitleColumns));
    sheet[mrl::sheet::kTitleRows] = low_byte(r.u16(w::kTitleRows));
    sheet[mrl::sheet::kTitleColumn] = sheet[mrl::sheet::kTitleColumns] ? mrl_column(r.u16(w::kLeftTitleColumn)) : 0;
    const std::uint16_t title_row = sheet[mrl::sheet::kTitleRows]
                                        ? static_cast<std::uint16_t>(r.u16(w::kTopTitleRow) + 1)
                                        : 0;
    sheet[mrl::sheet::kTitleRow] = low_byte(title_row);
    sheet[mrl::sheet::kTitleRow + 1] = static_cast<std::uint8_t>(title_row >> 8);
    return true;
}

bool column_width(Conversion& c, const Record& r) {
    c.tables.widths[mrl_column(r.u16(0))] = r.u8(2);
    return true;
}

bool margins(Conversion& c, const Record& r) {
    take_margins(c, r, 0);
    return true;
}

bool footer(Conversion& c, const Record& r) {
    take_page_text(r, 0, c.tables.footer, c.tables.footer_length);
    return true;
}

bool header(Conversion& c, const Record& r) {
    take_page_text(r, 0, c.tables.header, c.tables.header_length);
    return true;
}

bool print_settings(Conversion& c, const Record& r) {
    take_margins(c, r, lotus::print_record::kMargins);
    take_page_text(r, lotus::print_record::kHeaderText, c.tables.header, c.tables.header_length);
    take_page_text(r, lotus::print_record::kFooterText, c.tables.footer, c.tables.footer_length);
    return true;
}

}  // namespace convert::l2m
