// The workbook printer. The workbook is written in the library's constant
// memory mode: rows go out in order, one row held at a time, so the only
// large thing in memory is the held reading itself.
#include <xlsxwriter.h>

#include <cmath>
#include <map>

#include "convert/export/number_format.h"
#include "convert/export/sheet_writers.h"
#include "convert/export/workbook_names.h"
#include "formats/lotus_format.h"

namespace convert::exporting {
namespace {

using listing::CellKind;

// The error values a number holds: NaN is how a worksheet stores NA; an
// infinity (a division by zero) shows as ERR.
struct ErrorValue {
    // Written when the cell has no formula of its own to keep, so that a recalculation arrives at
    // the same error.
    const char* formula;
    // Stored as the formula's result, so the cell reads as an error before anything is
    // recalculated.
    const char* shown;
};
constexpr ErrorValue kNa{"NA()", "#N/A"};
constexpr ErrorValue kErr{"#VALUE!", "#VALUE!"};

// Null for a finite number. An xlsx number cell can hold neither NaN nor an infinity, so a value
// has to pass this test before it is written as a number. Infinities of either sign give ERR.
const ErrorValue* error_value(double v) {
    if (std::isnan(v)) return &kNa;
    if (std::isinf(v)) return &kErr;
    return nullptr;
}

// The paper the margins are measured on: 8.5 inches of 10 characters, 6 lines an inch.
constexpr double kCharactersPerInch = 10, kLinesPerInch = 6, kPaperCharacters = 85;
// The margins a worksheet accepts: characters for left and right, lines for top and bottom.
constexpr unsigned kMaxSideMargin = 240, kMaxTopBottomMargin = 32;

// Writes one sheet to one workbook, then is finished. It borrows the reading and the notes by
// reference, so both must outlive it. A problem that costs only a detail goes to the notes and the
// export continues, while a failing cell or a failing close ends it with an error.
class Writer {
public:
    Writer(const SheetReading& sheet, Notes& notes)
        : sheet_(sheet), notes_(notes), table_(sheet.default_format()) {}
    ~Writer() {
        if (book_) lxw_workbook_free(book_);  // only after a failure: nothing more is written
    }

    // The library writes the file when the workbook is closed, so a return before that point
    // leaves only memory for the destructor to release.
    bool write(const std::string& path, const std::string& title, std::string& error) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        book_ = workbook_new_opt(path.c_str(), &options);
        if (!book_) return fail(error, "cannot start the workbook");
        // The library returns null for a title that is not a valid sheet name, so the caller must
        // pass one that already is. The same title is kept for names(), whose references have to
        // match it.
        ws_ = workbook_add_worksheet(book_, title.c_str());
        if (!ws_) return fail(error, "cannot add the worksheet");
        title_ = title;
        columns();
        panes();
        page();
        // The cells must already be sorted by row: in constant memory mode, moving to a later row
        // flushes the current one, and a flushed row can't be written again.
        for (const HeldCell& c : sheet_.cells)
            if (const lxw_error e = cell(c); e != LXW_NO_ERROR) return fail(error, lxw_strerror(e));
        names();
        // The locked or unlocked state that format_of() gives a cell takes effect only once the
        // sheet is protected. The null arguments mean no password and the default options.
        if (sheet_.settings && sheet_.settings->protection.value_or(0) != 0) worksheet_protect(ws_, nullptr, nullptr);
        const lxw_error e = workbook_close(book_);
        // Closing frees the workbook even when it reports an error, so the pointer is cleared
        // before the result is tested; otherwise the destructor would free it a second time.
        book_ = nullptr;
        if (e != LXW_NO_ERROR) return fail(error, lxw_strerror(e));
        return true;
    }

private:
    static bool fail(std::string& error, const char* what) {
        error = what;
        return false;
    }

    void note(std::string text) { notes_.add(std::move(text)); }

    // One format per combination of number format, alignment and lock.
    lxw_format* format_of(const HeldCell& c) {
        // The low seven bits are the number format; the lock is read separately from the cell's
        // own format byte.
        const std::uint8_t f = effective_format(c.format, sheet_.default_format()) & 0x7Fu;
        const bool locked = (c.format & lotus::kFormatProtected) != 0;
        // Left stands for "no alignment set": numbers and formulas get it too, and so keep the
        // spreadsheet's own placement.
        const Align align = c.kind == CellKind::Label ? c.align : Align::Left;
        // The three parts occupy separate bits, so different combinations can't collide: format 2
        // with alignment value 1 and the lock gives 0x1102.
        const unsigned key = f | (static_cast<unsigned>(align) << 8) | (locked ? 0x1000u : 0u);
        const auto found = formats_.find(key);
        if (found != formats_.end()) return found->second;
        const NumberFormat& n = table_[f];
        lxw_format* x = nullptr;
        // A General, left, locked cell is what a worksheet gives by default, so it gets a null
        // format. The null is cached like the others, and cell() relies on it to skip blanks that
        // have nothing to show.
        if (n.code != "General" || align != Align::Left || !locked) {
            x = workbook_add_format(book_);
            if (n.code != "General") format_set_num_format(x, n.code.c_str());
            // Indexed by the value of Align, so the order here must follow that enumeration.
            static constexpr std::uint8_t kAligns[] = {LXW_ALIGN_LEFT, LXW_ALIGN_RIGHT, LXW_ALIGN_CENTER, LXW_ALIGN_FILL};
            if (align != Align::Left) format_set_align(x, kAligns[static_cast<int>(align)]);
            if (!locked) format_set_unlocked(x);
        }
        formats_.emplace(key, x);
        return x;
    }

    // Only numbers and formulas display through a number format, so a label or blank loses nothing
    // worth noting.
    void format_note(const HeldCell& c) {
        if (c.kind != CellKind::Number && c.kind != CellKind::Formula) return;
        const NumberFormat& n = table_[c.format];
        if (!n.lost.empty())
            note(cell_name(c.column, c.row) + ": " + std::string(n.lost));
    }

    // The formula is passed apart from the error so that a kept formula retains its own text and
    // takes only the shown value from `e`.
    lxw_error error_cell(const HeldCell& c, const char* formula, const ErrorValue& e, lxw_format* f) {
        return worksheet_write_formula_str(ws_, c.row, c.column, formula, f, e.shown);
    }

    lxw_error cell(const HeldCell& c) {
        lxw_format* f = format_of(c);
        format_note(c);
        const std::string text(sheet_.text(c));
        switch (c.kind) {
        case CellKind::Blank: return f ? worksheet_write_blank(ws_, c.row, c.column, f) : LXW_NO_ERROR;
        case CellKind::Label:
            if (text.empty()) return f ? worksheet_write_blank(ws_, c.row, c.column, f) : LXW_NO_ERROR;
            return worksheet_write_string(ws_, c.row, c.column, text.c_str(), f);
        case CellKind::Number:
            if (const ErrorValue* e = error_value(c.value)) return error_cell(c, e->formula, *e, f);
            return worksheet_write_number(ws_, c.row, c.column, c.value, f);
        case CellKind::Formula: break;
        }
        const std::string result(sheet_.result(c));
        // The flags are tested before c.value, which is read only when the result is neither a
        // text nor missing.
        if (c.flags & kFormulaKept) {
            if (c.flags & kTextResult) return worksheet_write_formula_str(ws_, c.row, c.column, text.c_str(), f, result.c_str());
            // No value to store: an empty one, which a spreadsheet computes when it opens the
            // workbook (a 0 would be shown as the formula's value until a recalculation).
            if (c.flags & kValueMissing) return worksheet_write_formula_str(ws_, c.row, c.column, text.c_str(), f, "");
            // An error result doesn't replace a kept formula, whereas further down, where the
            // formula is lost, NA() or #VALUE! stands in for it.
            if (const ErrorValue* e = error_value(c.value)) return error_cell(c, text.c_str(), *e, f);
            return worksheet_write_formula_num(ws_, c.row, c.column, text.c_str(), f, c.value);
        }
        // A formula without an xlsx form: its value, as the file stored it.
        if (c.flags & kTextResult) {
            if (result.empty()) return f ? worksheet_write_blank(ws_, c.row, c.column, f) : LXW_NO_ERROR;
            return worksheet_write_string(ws_, c.row, c.column, result.c_str(), f);
        }
        if (c.flags & kValueMissing) return f ? worksheet_write_blank(ws_, c.row, c.column, f) : LXW_NO_ERROR;
        if (const ErrorValue* e = error_value(c.value)) return error_cell(c, e->formula, *e, f);
        return worksheet_write_number(ws_, c.row, c.column, c.value, f);
    }

    void columns() {
        if (!sheet_.settings) return;
        const listing::Settings& s = *sheet_.settings;
        // Width 0 means a hidden column. It gets the standard width as well, so that it has a
        // usable size when someone unhides it.
        const auto set = [&](unsigned first, unsigned last, unsigned width) {
            lxw_row_col_options hidden{};
            hidden.hidden = LXW_TRUE;
            worksheet_set_column_opt(ws_, static_cast<lxw_col_t>(first), static_cast<lxw_col_t>(last),
                                     width == 0 ? LXW_DEF_COL_WIDTH : static_cast<double>(width), nullptr,
                                     width == 0 ? &hidden : nullptr);
        };
        const auto capped = [&](unsigned width, const std::string& what) {
            if (width <= 255) return width;
            note(what + ": width " + std::to_string(width) + " is wider than a workbook allows; 255 used");
            return 255u;
        };
        // Capped once here and not per run, so a default that is too wide gives a single note.
        std::optional<unsigned> fallback;
        if (s.default_width) fallback = capped(*s.default_width, "default column width");
        unsigned run_start = 0;
        bool in_run = false;
        // Runs one step past the last column to close a run that reaches the end. With widths -1,
        // -1, 12, -1 and a default of 10, column 2 closes the run 0-1 and the extra step closes
        // 3-3. A negative entry means no width of its own.
        for (unsigned c = 0; c <= s.widths.size(); ++c) {
            const bool own = c < s.widths.size() && s.widths[c] >= 0;
            if (c < s.widths.size() && own) {
                std::string column;
                listing::append_column(column, static_cast<std::uint16_t>(c));
                set(c, c, capped(static_cast<unsigned>(s.widths[c]), "column " + column));
            }
            // Columns without a width of their own take the default, in runs.
            const bool defaulted = c < s.widths.size() && !own && fallback;
            if (defaulted && !in_run) run_start = c, in_run = true;
            if (!defaulted && in_run) {
                set(run_start, c - 1, *fallback);
                in_run = false;
            }
        }
    }

    void panes() {
        if (!sheet_.settings) return;
        const listing::Settings& s = *sheet_.settings;
        lxw_row_t rows = 0;
        lxw_col_t cols = 0;
        bool moved = false;
        if (s.title_rows && s.title_rows->count > 0) {
            // A freeze always starts at the top, so rows above the titles are frozen too: titles
            // starting at row index 2 with a count of 3 freeze five rows.
            rows = s.title_rows->first + s.title_rows->count;
            moved = moved || s.title_rows->first > 0;
        }
        if (s.title_columns && s.title_columns->count > 0) {
            cols = static_cast<lxw_col_t>(s.title_columns->first + s.title_columns->count);
            moved = moved || s.title_columns->first > 0;
        }
        if (rows == 0 && cols == 0) return;
        // The freeze position is the first cell that still scrolls, so it must itself exist on the
        // sheet.
        if (rows > LXW_ROW_MAX - 1 || cols > LXW_COL_MAX - 1) {
            note("titles: past the last row or column of a workbook; not frozen");
            return;
        }
        worksheet_freeze_panes(ws_, rows, cols);
        if (moved) note("titles: frozen from the first row and column (the file's titles begin further in)");
    }

    void page() {
        if (!sheet_.settings) return;
        const listing::Settings& s = *sheet_.settings;
        if (s.margins) {
            const listing::Margins& m = *s.margins;
            // One margin out of range discards all four.
            if (m.left > kMaxSideMargin || m.right > kMaxSideMargin || m.top > kMaxTopBottomMargin ||
                m.bottom > kMaxTopBottomMargin) {
                note("margins: out of a worksheet's range (left " + std::to_string(m.left) + ", right " +
                     std::to_string(m.right) + ", top " + std::to_string(m.top) + ", bottom " +
                     std::to_string(m.bottom) + "); the workbook's margins kept");
            } else {
                // The right margin is counted from the left edge of the paper, so 76 becomes (85 -
                // 76) / 10 = 0.9 inch. Values from 86 to 240 pass the range test but would turn
                // negative, hence the floor at 0.
                const double right = std::max(0.0, (kPaperCharacters - m.right) / kCharactersPerInch);
                worksheet_set_margins(ws_, m.left / kCharactersPerInch, right, m.top / kLinesPerInch,
                                      m.bottom / kLinesPerInch);
            }
        }
        const std::pair<const char*, const std::optional<std::string>*> texts[] = {{"header", &s.header},
                                                                                    {"footer", &s.footer}};
        for (const auto& [what, text] : texts) {
            if (!*text || (*text)->empty()) continue;
            bool cut = false;
            const std::string t = page_text(**text, cut);
            if (cut) note(std::string(what) + ": cut to " + std::to_string(kMaxPageText) + " characters");
            // A refused header or footer costs only itself and a note, not the export.
            const lxw_error e = std::string_view(what) == "header" ? worksheet_set_header(ws_, t.c_str())
                                                                   : worksheet_set_footer(ws_, t.c_str());
            if (e != LXW_NO_ERROR) note(std::string(what) + ": left out (" + lxw_strerror(e) + ")");
        }
        // A file that doesn't record the setting gets no note; only an explicit manual one does.
        if (s.automatic && !*s.automatic) note("recalculation: manual in the file; the workbook recalculates itself");
    }

    void names() {
        // One maker serves the whole loop, since its suffixes depend on the names given before.
        // The order of sheet_.names therefore decides which of two clashing names stays unchanged.
        NameMaker maker;
        for (const HeldName& n : sheet_.names) {
            std::string shown;
            // The original name in UTF-8, for the notes; the maker takes the raw file bytes.
            listing::append_file_text(shown, reinterpret_cast<const std::uint8_t*>(n.name.data()), n.name.size());
            std::string why;
            const std::string name = maker.make(n.name, why);
            if (name.empty()) {
                note("name (empty): left out");
                continue;
            }
            // The corners may come in any order: D5 to B2 is written as B2 to D5.
            const std::uint16_t c1 = std::min(n.first_column, n.last_column), c2 = std::max(n.first_column, n.last_column);
            const std::uint16_t r1 = std::min(n.first_row, n.last_row), r2 = std::max(n.first_row, n.last_row);
            // Rows need no such test, because a 16-bit row index is below the workbook's row
            // limit.
            if (c2 >= LXW_COL_MAX) {
                note("name " + shown + ": its range lies past the last column of a workbook; left out");
                continue;
            }
            // Absolute, because a relative reference in a defined name would shift with the cell
            // that uses it. Column 1, row 1 on "Q1 plan" gives ='Q1 plan'!$B$2, and a larger range
            // adds the second corner without repeating the sheet.
            std::string range = "=" + sheet_prefix(title_) + absolute(c1, r1);
            if (c1 != c2 || r1 != r2) range += ":" + absolute(c2, r2);
            const lxw_error e = workbook_define_name(book_, name.c_str(), range.c_str());
            if (e != LXW_NO_ERROR) {
                note("name " + shown + ": left out (" + lxw_strerror(e) + ")");
                continue;
            }
            // Reported only after the name was accepted, so a name left out doesn't get a second
            // note about its renaming.
            if (!why.empty()) note("name " + shown + ": renamed " + name + " (" + why + ")");
        }
    }

    // Both arguments are 0-based. The row is widened before the 1 is added, so the largest value
    // can't wrap to 0.
    static std::string absolute(std::uint16_t column, std::uint32_t row) {
        std::string s = "$";
        listing::append_column(s, column);
        return s + "$" + std::to_string(std::uint64_t{row} + 1);
    }

    const SheetReading& sheet_;
    Notes& notes_;
    const FormatTable table_;
    // Non-null only while a workbook is open, which is how the destructor knows whether to free
    // it.
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* ws_ = nullptr;
    std::string title_;
    // The formats belong to the workbook and are freed with it, so they must not be used after the
    // close.
    std::map<unsigned, lxw_format*> formats_;
};

}  // namespace

// On false, `error` holds the reason, and `notes` may already contain entries made before the
// failure.
bool write_xlsx(const SheetReading& sheet, const std::string& path, const std::string& sheet_title,
                Notes& notes, std::string& error) {
    Writer w(sheet, notes);
    return w.write(path, sheet_title, error);
}

}  // namespace convert::exporting
