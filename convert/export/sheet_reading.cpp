#include "convert/export/sheet_reading.h"

#include <algorithm>

#include "convert/export/xlsx_formula.h"
#include "convert/listing/text_out.h"
#include "formats/lotus_format.h"

namespace convert::exporting {
namespace {

using listing::CellKind;
using listing::CellRead;

// The last column a worksheet of either format has (IV); a cell record past
// it is damage, and leaving it out keeps the CSV rectangle bounded.
constexpr std::uint16_t kLastColumn = lotus::kLastColumn;
constexpr std::size_t kColumnWords = (kLastColumn + 1) / 64;

struct Prefix {
    char prefix;
    Align align;
};
constexpr Prefix kPrefixes[] = {
    {static_cast<char>(lotus::kPrefixLeft), Align::Left},
    {static_cast<char>(lotus::kPrefixRight), Align::Right},
    {static_cast<char>(lotus::kPrefixCentre), Align::Centre},
    {static_cast<char>(lotus::kPrefixRepeat), Align::Fill},
};

const Prefix* prefix_of(char ch) {
    for (const Prefix& p : kPrefixes)
        if (ch == p.prefix) return &p;
    return nullptr;
}

// Which addresses hold a cell, and which of them a label: two bits per
// address of the worksheet's 256 columns, grown by rows as cells come.
class CellMap {
public:
    void add(std::uint16_t column, std::uint32_t row, bool label) {
        if (row >= rows_) {
            rows_ = row + 1;
            seen_.resize(std::size_t{rows_} * kColumnWords);
            labels_.resize(std::size_t{rows_} * kColumnWords);
        }
        const std::size_t at = index(column, row);
        const std::uint64_t bit = std::uint64_t{1} << (column % 64);
        seen_[at] |= bit;
        if (label) labels_[at] |= bit;
        else labels_[at] &= ~bit;
    }
    bool seen(std::uint16_t column, std::uint32_t row) const { return test(seen_, column, row); }
    bool label(std::uint16_t column, std::uint32_t row) const { return test(labels_, column, row); }

private:
    static std::size_t index(std::uint16_t column, std::uint32_t row) {
        return std::size_t{row} * kColumnWords + column / 64;
    }
    bool test(const std::vector<std::uint64_t>& bits, std::uint16_t column, std::uint32_t row) const {
        if (column > kLastColumn || row >= rows_) return false;
        return (bits[index(column, row)] >> (column % 64)) & 1u;
    }
    std::uint32_t rows_ = 0;
    std::vector<std::uint64_t> seen_, labels_;
};

struct Question {
    std::uint32_t cell;  // index into the held cells
    std::uint16_t column;
    std::uint32_t row;
};

void append_utf8_capped(std::string& out, std::string_view bytes, bool& cut) {
    cut = bytes.size() > kMaxCellText;
    if (cut) bytes = bytes.substr(0, kMaxCellText);
    listing::append_file_text(out, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

class Collector : public listing::SheetVisitor {
public:
    explicit Collector(SheetReading& sheet) : sheet_(sheet) {}

    void cell(const CellRead& c) override {
        const std::uint32_t ordinal = calls_++;
        if (c.column > kLastColumn) {
            sheet_.notes.add(cell_name(c.column, c.row) + ": past the last column, IV; left out");
            return;
        }
        HeldCell h;
        h.row = c.row;
        h.column = c.column;
        h.kind = c.kind;
        h.format = c.format;
        h.value = c.value;
        if (c.integer) h.flags |= kIntegerValue;
        h.text_at = static_cast<std::uint32_t>(sheet_.arena.size());
        if (c.kind == CellKind::Label) label(c, h);
        map_.add(c.column, c.row, c.kind == CellKind::Label);
        if (c.kind == CellKind::Formula) {
            if (c.value_missing) h.flags |= kValueMissing;
            const auto index = static_cast<std::uint32_t>(sheet_.cells.size());
            if (formula(c, h, index, true)) h.flags |= kFormulaKept;
            if (redo_from_ < questions_.size()) redo_.push_back({index, ordinal});
        }
        redo_from_ = questions_.size();
        sheet_.cells.push_back(h);
    }

    void string_result(std::uint16_t column, std::uint16_t row, std::string_view text) override {
        if (sheet_.cells.empty()) return;
        HeldCell& h = sheet_.cells.back();
        if (h.kind != CellKind::Formula || h.column != column || h.row != row || (h.flags & kTextResult) ||
            h.text_at + h.text_size != sheet_.arena.size())
            return;
        bool cut = false;
        append_utf8_capped(sheet_.arena, text, cut);
        h.result_size = static_cast<std::uint32_t>(sheet_.arena.size() - h.text_at - h.text_size);
        h.flags |= kTextResult;
    }

    void name(const listing::NameRead& n) override {
        sheet_.names.push_back({std::string(n.name), n.first_column, n.first_row, n.last_column, n.last_row});
    }

    void settings(const listing::Settings& s) override { sheet_.settings = s; }

    // The formulas that asked about a cell not yet read that turned out to
    // be a label: they are translated again in a second pass.
    bool mark_redo() {
        bool any = false;
        std::size_t q = 0;
        for (const Redo& r : redo_) {
            bool needed = false;
            for (; q < questions_.size() && questions_[q].cell == r.cell; ++q)
                if (map_.label(questions_[q].column, questions_[q].row)) needed = true;
            if (needed) {
                sheet_.cells[r.cell].flags |= kRedo;
                any = true;
            }
        }
        return any;
    }

    // The second pass: the same cells in the same order.
    class Again : public listing::SheetVisitor {
    public:
        explicit Again(Collector& c) : c_(c) {}
        void cell(const CellRead& cell) override {
            const std::uint32_t ordinal = calls_++;
            while (next_ < c_.redo_.size() && c_.redo_[next_].ordinal < ordinal) ++next_;
            if (next_ == c_.redo_.size() || c_.redo_[next_].ordinal != ordinal) return;
            HeldCell& h = c_.sheet_.cells[c_.redo_[next_].cell];
            if (!(h.flags & kRedo) || cell.kind != CellKind::Formula) return;
            c_.again(cell, h);
        }
        void name(const listing::NameRead&) override {}
        void settings(const listing::Settings&) override {}

    private:
        Collector& c_;
        std::uint32_t calls_ = 0;
        std::size_t next_ = 0;
    };

private:
    struct Redo {
        std::uint32_t cell, ordinal;
    };

    void label(const CellRead& c, HeldCell& h) {
        std::string_view t = c.text;
        if (const Prefix* p = t.empty() ? nullptr : prefix_of(t.front())) {
            h.align = p->align;
            t.remove_prefix(1);
        } else {
            h.flags |= kNoPrefix;
        }
        bool cut = false;
        append_utf8_capped(sheet_.arena, t, cut);
        h.text_size = static_cast<std::uint32_t>(sheet_.arena.size() - h.text_at);
        if (cut) sheet_.notes.add(cell_name(c.column, c.row) + ": label cut to 32767 characters");
    }

    // The start of the note on a formula without an xlsx form.
    static const char* kept(const CellRead& c) {
        return c.value_missing ? ": formula left empty, as the file keeps no value for it ("
                               : ": formula kept as its value (";
    }

    // Translates the formula into the arena; false (with a note) when it has
    // no exact xlsx form. `first` asks about cells not yet read.
    bool formula(const CellRead& c, HeldCell& h, std::uint32_t index, bool first) {
        if (!c.formula) {
            sheet_.notes.add(cell_name(c.column, c.row) + kept(c) + std::string(c.problem) + ")");
            return false;
        }
        const HoldsLabel holds = [&](std::uint16_t column, std::uint32_t row) {
            if (first && !map_.seen(column, row) && column <= kLastColumn && row <= 0xFFFF)
                questions_.push_back({index, column, row});
            return map_.label(column, row);
        };
        text_.clear();
        why_.clear();
        if (!xlsx_formula(*c.formula, holds, text_, why_)) {
            sheet_.notes.add(cell_name(c.column, c.row) + kept(c) + why_ + ")");
            return false;
        }
        h.text_at = static_cast<std::uint32_t>(sheet_.arena.size());
        sheet_.arena.append(text_);
        h.text_size = static_cast<std::uint32_t>(text_.size());
        return true;
    }

    void again(const CellRead& c, HeldCell& h) {
        const std::string result(sheet_.result(h));
        h.flags &= static_cast<std::uint8_t>(~(kRedo | kFormulaKept));
        const std::uint32_t old_at = h.text_at;
        if (formula(c, h, 0, false)) h.flags |= kFormulaKept;
        else h.text_at = old_at, h.text_size = 0;
        if (h.flags & kTextResult) {
            // The result follows the formula's text in the arena.
            const auto at = static_cast<std::uint32_t>(sheet_.arena.size());
            sheet_.arena.append(result);
            if (!(h.flags & kFormulaKept)) h.text_at = at;
        }
    }

    SheetReading& sheet_;
    CellMap map_;
    std::vector<Question> questions_;
    std::vector<Redo> redo_;
    std::size_t redo_from_ = 0;
    std::uint32_t calls_ = 0;
    std::string text_, why_;
};

bool read_with(listing::Kind kind, const listing::Input& in, listing::SheetVisitor& v, std::string& error) {
    return kind == listing::Kind::Lotus ? listing::read_lotus(in, v, error)
                                        : listing::read_mrl(in, v, error, listing::ReadOptions{.wide_rows = true});
}

}  // namespace

std::string cell_name(std::uint16_t column, std::uint32_t row) {
    std::string s;
    listing::append_column(s, column);
    s += std::to_string(std::uint64_t{row} + 1);
    return s;
}

void SheetReading::sort_cells() {
    const auto before = [](const HeldCell& a, const HeldCell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    };
    if (!std::is_sorted(cells.begin(), cells.end(), before)) std::stable_sort(cells.begin(), cells.end(), before);
    // Of two cells at one address the later one in the file wins, as a
    // later record replaces an earlier one when the file is loaded.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (kept > 0 && cells[kept - 1].row == cells[i].row && cells[kept - 1].column == cells[i].column) {
            notes.add(cell_name(cells[i].column, cells[i].row) + ": the file holds this cell twice; the later one kept");
            cells[kept - 1] = cells[i];
            continue;
        }
        cells[kept++] = cells[i];
    }
    cells.resize(kept);
}

std::uint8_t SheetReading::default_format() const {
    if (settings && settings->default_format) return *settings->default_format;
    return lotus::kFormatNone;
}

bool read_sheet(listing::Kind kind, const listing::Input& in, SheetReading& sheet, std::string& error) {
    Collector collector(sheet);
    const bool whole = read_with(kind, in, collector, error);
    if (collector.mark_redo()) {
        Collector::Again again(collector);
        std::string ignored;
        read_with(kind, in, again, ignored);
    }
    // A label without a prefix of its own is aligned as the worksheet's labels are by default.
    const Prefix* fallback = nullptr;
    if (sheet.settings && sheet.settings->label_prefix)
        fallback = prefix_of(static_cast<char>(*sheet.settings->label_prefix));
    if (fallback)
        for (HeldCell& c : sheet.cells)
            if (c.flags & kNoPrefix) c.align = fallback->align;
    return whole;
}

}  // namespace convert::exporting
