// The fields of the settings records, as their layouts give them; texts are
// cut at their first 0 byte (or at the end of the field).
#include "convert/listing/lotus_settings.h"

#include "formats/lotus_format.h"

namespace convert::listing {
namespace {

std::string page_text(const l2m::Record& r, std::size_t at) { return std::string(r.text(at, lotus::kPageTextSize)); }

// The base offset lets one five-word layout serve both the MARGINS record, where it starts at 0,
// and the margins inside the print settings record.
Margins margins_at(const l2m::Record& r, std::size_t at) {
    namespace m = lotus::margins;
    return Margins{r.u16(at + m::kLeft), r.u16(at + m::kRight), r.u16(at + m::kTop), r.u16(at + m::kBottom),
                   r.u16(at + m::kPageLength)};
}

}  // namespace

bool take_lotus_setting(const l2m::Record& r, Settings& settings) {
    namespace w = lotus::window1;
    // This check has to come before the switch: the cases read their fields without a length test
    // of their own, and a short record must leave the settings as they were.
    if (r.length < lotus::layout_length(r.type)) return false;
    switch (r.type) {
    case lotus::kCalcMode: settings.automatic = r.u8(0) != 0; return true;
    case lotus::kCalcOrder: settings.order = r.u8(0); return true;
    case lotus::kCalcCount: settings.iterations = r.u8(0); return true;
    case lotus::kProtec: settings.protection = r.u8(0); return true;
    case lotus::kLabelFmt: settings.label_prefix = r.u8(0); return true;
    case lotus::kWindow1:
        settings.default_format = r.u8(w::kDefaultFormat);
        settings.default_width = r.u16(w::kColumnWidth);
        // Count first, then the 0-based first row, stored as read: a top title row of 4 is printed
        // as row 5.
        settings.title_rows = Titles{r.u16(w::kTitleRows), r.u16(w::kTopTitleRow)};
        settings.title_columns = Titles{r.u16(w::kTitleColumns), r.u16(w::kLeftTitleColumn)};
        return true;
    case lotus::kColW1:
        // Keeps the column word inside the 256 widths: 255 still gets its own entry, 256 and above
        // share the one spare field, where the last such record wins.
        if (r.u16(lotus::colw1::kColumn) < settings.widths.size())
            settings.widths[r.u16(lotus::colw1::kColumn)] = r.u8(lotus::colw1::kWidth);
        else
            settings.width_past_last_column = r.u8(lotus::colw1::kWidth);
        return true;
    case lotus::kMargins: settings.margins = margins_at(r, 0); return true;
    // An empty text still sets the field, so it counts as present when printed.
    case lotus::kHeader: settings.header = page_text(r, 0); return true;
    case lotus::kFooter: settings.footer = page_text(r, 0); return true;
    case lotus::kPrintSettings:
        settings.margins = margins_at(r, lotus::print_record::kMargins);
        settings.header = page_text(r, lotus::print_record::kHeaderText);
        settings.footer = page_text(r, lotus::print_record::kFooterText);
        return true;
    default: return false;
    }
}

}  // namespace convert::listing
