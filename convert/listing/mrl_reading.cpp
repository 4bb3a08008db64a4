// The MRL reading reads the file front to back through the MRL to Lotus
// conversion's reader, in the conversion's order: signature, directory,
// settings blocks, footer and header texts, range-name table, cells. The
// settings blocks and the range-name block (both bounded by the file's 16-bit
// offsets) are kept to be handed on after the cells; cells are handed on as
// they are read. Formulas go through the conversion's own translation to Lotus
// bytecode and are decoded from that, so an MRL formula and its conversion
// read the same.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "convert/conversion_log.h"
#include "convert/listing/reading.h"
#include "convert/mrl_to_lotus/cell_record.h"
#include "convert/mrl_to_lotus/conversion.h"
#include "formats/format_map.h"
#include "formats/little_endian.h"
#include "formats/lotus_format.h"

namespace convert::listing {
namespace {

// The MRL to Lotus translation writes the bytecode of the worksheet it writes;
// every relative row in it names a row of that worksheet.
constexpr std::uint32_t kTranslatedRows = lotus::worksheet_rows(lotus::kWrittenVersion);

using m2l::Frame;
using m2l::MrlReader;
using m2l::Step;
using m2l::step_of;

constexpr std::string_view kEndOfFile = "unexpected end of file";
constexpr std::string_view kNamesRefused = "too many range names, range names not converted";
constexpr std::size_t kMaxText = 0xFFFF;  // no text can be longer than the file's offsets reach

using formats::le::load_u16;

struct Header {
    std::array<std::uint16_t, mrl::kDirectoryWords> words{};
    bool blocks = false;
    std::array<std::uint8_t, mrl::kSheetSettingsSize> sheet{};
    std::array<std::uint8_t, mrl::kColumnWidthSize> widths{};
    std::array<std::uint8_t, mrl::kPrintSettingsSize> print{};
    std::array<std::uint8_t, mrl::kCalcSettingsSize> calc{};
    std::optional<std::string> footer, header;  // in the file's notation
    std::unique_ptr<std::uint8_t[]> names;      // the range-name block
    std::size_t names_size = 0;
    std::uint16_t entry_bytes = 0;
};

// A text from its section offset, up to its 0 byte or to `limit` (the next
// section), whichever comes first.
Step read_text_at(MrlReader& r, std::uint16_t offset, std::uint64_t limit, std::optional<std::string>& text) {
    if (const Step s = step_of(r.skip_to(offset)); s != Step::Ok) return s;
    std::string t;
    for (;;) {
        if (limit > offset && r.count() >= limit) break;
        std::uint8_t ch = 0;
        if (!r.read_byte(ch)) return Step::EndOfInput;
        if (ch == 0) break;
        if (t.size() < kMaxText) t.push_back(static_cast<char>(ch));
    }
    text = std::move(t);
    return Step::Ok;
}

Step read_names(MrlReader& r, Header& h, std::string& error) {
    const std::uint16_t table = h.words[mrl::kDirRangeNames];
    const std::uint16_t tag = h.words[mrl::kDirTagString];
    if (!r.read_word(h.entry_bytes)) return Step::EndOfInput;
    if (h.entry_bytes / mrl::kNameEntrySize == 0) return Step::Ok;
    const std::int64_t size = static_cast<std::int64_t>(tag) - static_cast<std::int64_t>(table) - 2;
    if (size < h.entry_bytes || static_cast<std::uint64_t>(size) > r.remaining()) {
        error = kNamesRefused;
        h.entry_bytes = 0;
        return Step::Ok;
    }
    h.names_size = static_cast<std::size_t>(size);
    h.names.reset(new (std::nothrow) std::uint8_t[h.names_size]);
    if (!h.names) {
        error = kNamesRefused;
        h.entry_bytes = 0;
        return Step::Ok;
    }
    if (r.read_block(h.names.get(), h.names_size)) return Step::Ok;
    h.names.reset();  // cut off: no name is printed from a partial block
    h.entry_bytes = 0;
    return Step::EndOfInput;
}

// The header in file order, as the conversion reads it.
Step read_header(MrlReader& r, Header& h, std::string& error) {
    r.set_count(0);  // from here on the counter is the section offset
    if (!r.skip(2 * mrl::kDirBeginMarker)) return Step::EndOfInput;
    for (int w = mrl::kDirBeginMarker; w <= mrl::kDirFooterText; ++w)
        if (!r.read_word(h.words[static_cast<std::size_t>(w)])) return Step::EndOfInput;
    if (!r.skip(2 * (mrl::kDirText1 - mrl::kDirFooterText)) || !r.read_block(h.sheet.data(), h.sheet.size()) ||
        !r.read_block(h.widths.data(), h.widths.size()) || !r.read_block(h.print.data(), h.print.size()) ||
        !r.skip(1) || !r.read_block(h.calc.data(), h.calc.size()) || !r.skip(2))
        return Step::EndOfInput;
    h.blocks = true;
    const std::uint16_t footer = h.words[mrl::kDirFooterText];
    const std::uint16_t header = h.words[mrl::kDirHeaderText];
    const std::uint16_t names = h.words[mrl::kDirRangeNames];
    Step s = read_text_at(r, footer, header, h.footer);
    if (s == Step::Ok) s = read_text_at(r, header, names, h.header);
    if (s == Step::Ok) s = step_of(r.skip_to(names));
    if (s == Step::Ok) s = read_names(r, h, error);
    if (s == Step::Ok)
        s = step_of(r.skip_to(static_cast<std::uint64_t>(h.words[mrl::kDirBeginMarker]) + mrl::kMarkerSize));
    return s;
}

// A footer or header text in the Lotus notation: %D the date, %P the page
// number, %% a percent sign; any other percent pair stays as it is.
std::string lotus_page_text(const std::string& t) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '%' && i + 1 < t.size()) {
            const char next = t[i + 1];
            if (next == 'D' || next == 'P' || next == '%') {
                out.push_back(next == 'D'   ? static_cast<char>(lotus::kDateChar)
                              : next == 'P' ? static_cast<char>(lotus::kPageNumberChar)
                                            : '%');
                ++i;
                continue;
            }
        }
        out.push_back(t[i]);
    }
    return out;
}

Settings settings_of(const Header& h) {
    namespace s = mrl::sheet;
    namespace p = mrl::print;
    Settings st;
    st.default_format = formats::lotus_format_byte(load_u16(h.sheet.data() + s::kDefaultFormat));
    st.default_width = h.widths[mrl::kDefaultWidthIndex];
    for (std::size_t n = 1; n <= mrl::kMaxColumn; ++n)
        if (h.widths[n] != 0) st.widths[n - 1] = h.widths[n];
    st.title_rows = Titles{h.sheet[s::kTitleRows],
                           static_cast<std::uint16_t>(load_u16(h.sheet.data() + s::kTitleRow) - 1)};
    st.title_columns = Titles{h.sheet[s::kTitleColumns], static_cast<std::uint16_t>(h.sheet[s::kTitleColumn] - 1)};
    st.margins = Margins{h.print[p::kLeftMargin], h.print[p::kRightMargin], h.print[p::kTopMargin],
                         h.print[p::kBottomMargin], h.print[p::kPageLength]};
    if (h.header) st.header = lotus_page_text(*h.header);
    if (h.footer) st.footer = lotus_page_text(*h.footer);
    st.automatic = h.calc[mrl::calc::kRecalc] != 0;
    st.iterations = load_u16(h.calc.data() + mrl::calc::kIterations);
    st.protection = h.sheet[s::kProtection];
    const std::uint8_t align = h.sheet[s::kLabelAlign];
    st.label_prefix = formats::default_label_prefix(align);
    return st;
}

void visit_names(const Header& h, SheetVisitor& visitor) {
    namespace e = mrl::name_entry;
    const std::size_t count = h.entry_bytes / mrl::kNameEntrySize;
    if (!h.names) return;
    constexpr std::size_t kMaxName = 255;
    char name[kMaxName];
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t* entry = h.names.get() + k * mrl::kNameEntrySize;
        std::size_t at = h.entry_bytes + static_cast<std::size_t>(load_u16(entry + e::kPoolPosition));
        std::size_t n = 0;
        while (n < kMaxName && at < h.names_size) {
            const std::uint8_t ch = h.names[at++];
            name[n++] = static_cast<char>(ch & static_cast<std::uint8_t>(~mrl::kNameEndBit));
            if (ch & mrl::kNameEndBit) break;
        }
        visitor.name(NameRead{std::string_view(name, n), static_cast<std::uint16_t>(entry[e::kFirstColumn] - 1),
                              static_cast<std::uint16_t>(load_u16(entry + e::kFirstRow) - 1),
                              static_cast<std::uint16_t>(entry[e::kLastColumn] - 1),
                              static_cast<std::uint16_t>(load_u16(entry + e::kLastRow) - 1)});
    }
}

// The first message a translation wrote to its log, without "Error: ".
std::string first_message(const std::string& log) {
    std::size_t from = 0;
    while (from < log.size() && (log[from] == '\r' || log[from] == '\n')) ++from;
    std::size_t to = log.find('\r', from);
    if (to == std::string::npos) to = log.size();
    std::string m = log.substr(from, to - from);
    constexpr std::string_view kPrefix = "Error: ";
    if (m.compare(0, kPrefix.size(), kPrefix) == 0) m.erase(0, kPrefix.size());
    return m;
}

class CellReader {
public:
    CellReader(m2l::Conversion& c, std::string& log, SheetVisitor& visitor, std::string& error, bool wide_rows)
        : c_(c), r_(c.reader), log_(log), visitor_(visitor), error_(error) {
        if (wide_rows) c_.corners = &corners_;
    }

    // Reads cells up to the end marker; false when the file is damaged.
    bool run() {
        for (;;) {
            std::uint16_t length = 0;
            if (!r_.read_word(length)) return end_of_input();
            if (length == 0) return true;  // the end marker
            r_.set_count(2);
            std::uint16_t row = 0;
            std::uint8_t column = 0, type = 0;
            if (!r_.read_word(row) || !r_.read_byte(column) || !r_.read_byte(type)) return end_of_input();
            c_.row = static_cast<std::uint16_t>(row - 1);
            c_.column = static_cast<std::uint16_t>(column - 1);
            cell_ = CellRead{};
            cell_.column = c_.column;
            cell_.row = c_.row;
            Kind kind;
            Frame f;
            if (!(type & mrl::kCellNotLabel)) {
                kind = kLabel;
                f = label(length, type);
            } else if (type & mrl::kCellFormulaBit) {
                kind = kFormula;
                f = formula(length, type);
            } else {
                kind = kNumber;
                f = number(length);
            }
            if (f == Frame::EndOfInput) return end_of_input();
            // The body ran into the record's end: the records after it cannot be found.
            if (f == Frame::Broken) {
                error_ = std::string(m2l::text::kFraming[kind]) + " in cell " + cell_address(c_.column, c_.row);
                return false;
            }
            visitor_.cell(cell_);
        }
    }

private:
    enum Kind { kNumber, kLabel, kFormula };

    bool end_of_input() {
        error_ = kEndOfFile;
        return false;
    }

    // The cells are read by the conversion's own body readers, so a text
    // stops where the conversion's does and a record frames it or not as it
    // does there.
    Frame number(std::uint16_t length) {
        std::uint16_t format = 0;
        double value = 0;
        const Frame f = m2l::read_number_body(r_, length, format, value);
        if (f != Frame::Ok) return f;
        cell_.kind = CellKind::Number;
        cell_.format = formats::lotus_format_byte(format);
        cell_.value = value;
        return f;
    }

    // A label is read whole: the characters after the conversion's limit
    // are those of the rest of the record, up to the text's 0 byte (or up to
    // the trailing length when the record holds no 0 byte).
    Frame label(std::uint16_t length, std::uint8_t type) {
        std::uint8_t kept[mrl::kMaxLabel + 1];
        std::size_t total = 0;
        text_.clear();
        text_.push_back(static_cast<char>(formats::label_prefix(type & mrl::kLabelAlignMask)));
        tail_.clear();
        const Frame f = m2l::read_label_body(r_, length, kept, sizeof kept, total, &tail_);
        if (f != Frame::Ok) return f;
        text_.append(reinterpret_cast<const char*>(kept), total);
        text_.append(tail_);
        cell_.kind = CellKind::Label;
        cell_.format = lotus::kFormatNone;
        cell_.text = text_;
        return f;
    }

    Frame formula(std::uint16_t length, std::uint8_t type) {
        std::uint16_t format = 0;
        std::uint8_t value[8];
        if (!r_.read_word(format) || !r_.read_block(value, sizeof value)) return Frame::EndOfInput;
        cell_.value = formats::le::load_f64(value);
        cell_.kind = CellKind::Formula;
        cell_.format = formats::lotus_format_byte(format);
        cell_.value_missing = (format & mrl::kFormatNoValueBit) != 0;
        problem_.clear();
        bool texts = false;
        if (type & mrl::kCellTextsBit) {
            // Two texts instead of a formula: the cell stands for its value.
            std::size_t total = 0;
            if (!m2l::read_cell_text(r_, nullptr, 0, m2l::kWholeText, total) ||
                !m2l::read_cell_text(r_, nullptr, 0, m2l::kWholeText, total))
                return Frame::EndOfInput;
            c_.code[0] = lotus::kOpNumber;
            std::copy(value, value + sizeof value, c_.code.begin() + 1);
            c_.code_size = 1 + sizeof value;
            texts = true;
        } else {
            log_.clear();
            const m2l::Formula result = m2l::translate_formula(c_);
            if (result == m2l::Formula::EndOfInput) return Frame::EndOfInput;
            // A reference to a row past the worksheet is refused by the
            // translation (unless the rows are carried): its text would name
            // another cell.
            if (result == m2l::Formula::Failed || !log_.empty()) problem_ = first_message(log_);
        }
        if (problem_.empty()) {
            c_.code[c_.code_size++] = lotus::kOpEnd;
            const std::span<const m2l::Corner> corners =
                c_.corners && !texts ? std::span<const m2l::Corner>(corners_) : std::span<const m2l::Corner>();
            if (decode_formula(c_.code.data(), c_.code_size, c_.column, c_.row, kTranslatedRows, formula_, problem_,
                               corners))
                cell_.formula = &formula_;
        }
        if (!cell_.formula) cell_.problem = problem_;
        return m2l::close_cell_record(r_, length, false);
    }

    m2l::Conversion& c_;
    MrlReader& r_;
    std::string& log_;
    SheetVisitor& visitor_;
    std::string& error_;
    std::vector<m2l::Corner> corners_;
    CellRead cell_;
    Formula formula_;
    std::string problem_;
    std::string text_;
    std::string tail_;
};

}  // namespace

bool read_mrl(const Input& in, SheetVisitor& visitor, std::string& error, ReadOptions options) {
    return with_source(in, [&](formats::ByteSource& source) {
        std::vector<std::uint8_t> nothing;
        formats::ByteSink sink(nothing);  // the translation writes no record
        std::string log_text;
        ConversionLog log(log_text);
        const std::unique_ptr<m2l::Conversion> c(new (std::nothrow) m2l::Conversion(source, sink, log));
        const std::unique_ptr<Header> h(new (std::nothrow) Header);
        if (!c || !h) {
            error = "Not enough memory for conversion";
            return false;
        }
        for (const std::uint8_t expected : mrl::kSignature) {
            std::uint8_t b = 0;
            if (!c->reader.read_byte(b) || b != expected) {
                error = m2l::text::kNotValid;
                return false;
            }
        }
        std::string names_error;
        const Step s = read_header(c->reader, *h, names_error);
        if (s == Step::Rejected) {
            error = m2l::text::kNotValid;
            return false;
        }
        bool whole = s == Step::Ok;
        if (!whole) error = kEndOfFile;
        if (whole) {
            CellReader cells(*c, log_text, visitor, error, options.wide_rows);
            whole = cells.run();
        }
        visit_names(*h, visitor);
        if (h->blocks) visitor.settings(settings_of(*h));
        if (!names_error.empty() && whole) {
            error = names_error;
            whole = false;
        }
        return whole;
    });
}

}  // namespace convert::listing
