// The MRL header, read in file order: the section directory, the settings
// blocks (their settings go into fields of the template records), the footer
// and header texts, and the range names; then the reader is moved to the first
// cell record. Each setting is stored as soon as it has been read, so when the
// input ends inside the header the template records hold the settings read so
// far and the fixed contents (those of a newly written MRL file) for the rest.
#include "convert/mrl_to_lotus/conversion.h"
#include "formats/format_map.h"

namespace convert::m2l {
namespace {

using Words = std::array<std::uint16_t, mrl::kDirectoryWords>;

constexpr std::size_t kTitleRowLimit = 2048;  // the last first title row a worksheet can show

std::uint8_t* window1(Conversion& c, std::size_t field) { return c.group1.data() + lotus::tmpl::kWindow1Body + field; }
std::uint8_t* margin(Conversion& c, std::size_t field) { return c.group4a.data() + lotus::tmpl::kMarginsBody + field; }

// Directory words 0 to 2 are not needed; 3 to 11 are kept; 12 to 19 (texts 8
// down to 1) are not needed.
bool read_directory(MrlReader& r, Words& words) {
    if (!r.skip(2 * mrl::kDirBeginMarker)) return false;
    for (int w = mrl::kDirBeginMarker; w <= mrl::kDirFooterText; ++w)
        if (!r.read_word(words[static_cast<std::size_t>(w)])) return false;
    return r.skip(2 * (mrl::kDirText1 - mrl::kDirFooterText));
}

bool read_sheet_settings(Conversion& c) {
    namespace w = lotus::window1;
    MrlReader& r = c.reader;
    std::uint8_t b = 0;
    std::uint16_t word = 0;
    if (!r.skip(1) || !r.read_byte(b)) return false;
    // Left, right or centred; any other value reads as left.
    c.group4a[lotus::tmpl::kLabelFmtValue] = formats::default_label_prefix(b);
    if (!r.read_word(word)) return false;
    *window1(c, w::kDefaultFormat) = formats::lotus_format_byte(word);
    if (!r.read_byte(b)) return false;
    c.group2[lotus::tmpl::kProtecValue] = b;
    if (!r.skip(mrl::sheet::kTitleRow - mrl::sheet::kProtection - 1) || !r.read_word(word)) return false;
    const bool titles = word >= 1 && word <= kTitleRowLimit;
    if (titles) store_u16(window1(c, w::kTopTitleRow), static_cast<std::uint16_t>(word - 1));
    if (!r.read_byte(b)) return false;
    if (titles) *window1(c, w::kTitleRows) = b;
    if (!r.read_byte(b)) return false;
    *window1(c, w::kLeftTitleColumn) = static_cast<std::uint8_t>(b - 1);
    if (!r.read_byte(b)) return false;
    *window1(c, w::kTitleColumns) = b;
    return r.skip(mrl::kSheetSettingsSize - mrl::sheet::kTitleColumns - 1);
}

bool read_column_widths(Conversion& c) {
    std::uint8_t width = 0;
    if (!c.reader.read_byte(width)) return false;
    *window1(c, lotus::window1::kColumnWidth) = width;
    for (std::uint16_t column = 1; column <= mrl::kMaxColumn; ++column) {
        if (!c.reader.read_byte(width)) return false;
        if (width == 0) continue;
        std::uint8_t* rec = c.column_widths.data() + c.column_widths_size;
        std::uint8_t* body = rec + lotus::kRecordHeadSize;
        store_u16(rec + lotus::kRecordType, lotus::kColW1);
        store_u16(rec + lotus::kRecordLength, lotus::layout_length(lotus::kColW1));
        store_u16(body + lotus::colw1::kColumn, static_cast<std::uint16_t>(column - 1));
        body[lotus::colw1::kWidth] = width;
        c.column_widths_size += lotus::tmpl::kColW1RecordSize;
    }
    return true;
}

bool read_print_settings(Conversion& c) {
    namespace m = lotus::margins;
    // Print settings bytes 14 to 18, in file order.
    constexpr std::size_t kMarginOrder[] = {m::kRight, m::kPageLength, m::kTop, m::kBottom, m::kLeft};
    if (!c.reader.skip(mrl::print::kRightMargin)) return false;
    for (std::size_t field : kMarginOrder) {
        std::uint8_t b = 0;
        if (!c.reader.read_byte(b)) return false;
        *margin(c, field) = b;
    }
    return c.reader.skip(mrl::kPrintSettingsSize - mrl::print::kLeftMargin - 1);
}

bool read_calc_settings(Conversion& c) {
    std::uint8_t recalc = 0;
    std::uint16_t iterations = 0;
    if (!c.reader.skip(mrl::calc::kRecalc) || !c.reader.read_byte(recalc)) return false;
    c.group1[lotus::tmpl::kCalcModeValue] = recalc != 0 ? 0xFF : 0x00;
    if (!c.reader.read_word(iterations)) return false;
    c.group1[lotus::tmpl::kCalcCountValue] = static_cast<std::uint8_t>(iterations & 0xFF);
    return c.reader.skip(mrl::kCalcSettingsSize - mrl::calc::kIterations - 2);
}

// A footer or header text into the body of its record: "%D" gives the date
// sign, "%P" the page number sign, "%" and any other byte a percent sign (the
// other byte is lost; a 0 byte still ends the text). At most kMaxPageText
// characters are taken, then the text is closed.
Step page_text_at(Conversion& c, std::uint16_t offset, std::uint8_t* body) {
    if (const Step s = step_of(c.reader.skip_to(offset)); s != Step::Ok) return s;
    std::size_t n = 0;
    while (n < mrl::kMaxPageText) {
        std::uint8_t ch = 0;
        if (!c.reader.read_byte(ch)) return Step::EndOfInput;
        if (ch == '%') {
            std::uint8_t next = 0;
            if (!c.reader.read_byte(next)) return Step::EndOfInput;
            body[n++] = next == 'D' ? lotus::kDateChar : next == 'P' ? lotus::kPageNumberChar : '%';
            if (next == 0) break;
            continue;
        }
        body[n] = ch;
        if (ch == 0) return Step::Ok;
        ++n;
    }
    body[n] = 0;
    return Step::Ok;
}

}  // namespace

Step read_header(Conversion& c) {
    MrlReader& r = c.reader;
    r.set_count(0);  // from here on the counter is the section offset
    Words words{};
    if (!read_directory(r, words) || !read_sheet_settings(c) || !read_column_widths(c) || !read_print_settings(c) ||
        !r.skip(1) || !read_calc_settings(c) || !r.skip(2))
        return Step::EndOfInput;

    constexpr std::size_t kBody = lotus::tmpl::kPageTextBody;
    Step s = page_text_at(c, words[mrl::kDirFooterText], c.footer.data() + kBody);
    if (s == Step::Ok) s = page_text_at(c, words[mrl::kDirHeaderText], c.header.data() + kBody);
    if (s == Step::Ok) s = step_of(r.skip_to(words[mrl::kDirRangeNames]));
    if (s == Step::Ok) s = convert_range_names(c, words[mrl::kDirRangeNames], words[mrl::kDirTagString]);
    if (s == Step::Ok)
        s = step_of(r.skip_to(static_cast<std::uint64_t>(words[mrl::kDirBeginMarker]) + mrl::kMarkerSize));
    return s;
}

}  // namespace convert::m2l
