// The CSV printer: RFC 4180 records (fields separated by commas, a field
// that holds a comma, a quote or a line end in quotes with its quotes
// doubled, every record ended by CR LF), UTF-8, the rectangle from A1 to the
// last row and the last column that hold a value.
#include <cmath>

#include "convert/export/number_format.h"
#include "convert/export/sheet_writers.h"
#include "convert/listing/text_out.h"

namespace convert::exporting {
namespace {

using listing::CellKind;

// Serial 2958465 is 31 December 9999.
constexpr double kLastSerial = 2958465;
constexpr double kSecondsPerDay = 86400;

// Days since 1 January 1970 to a civil date (the proleptic Gregorian calendar).
void civil(long days, long& y, unsigned& m, unsigned& d) {
    // Counts from 1 March of year 0 instead, so that a leap day falls at the end of a counted
    // year.
    days += 719468;
    // Division truncates toward zero, so a negative count is moved down first to land in the era
    // of 146097 days (400 years) that holds it.
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned long>(days - era * 146097);
    const unsigned long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<long>(yoe) + era * 400;
    const unsigned long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months are numbered from March as 0. Day 0 (1 January 1970) gives doy 306 and mp 10, hence
    // month 1, day 1 and, with the step below, year 1970.
    const unsigned long mp = (5 * doy + 2) / 153;
    d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
    // January and February close a year counted from March, so they belong to the next calendar
    // year.
    if (m <= 2) ++y;
}

void two(std::string& out, unsigned v) {
    out.push_back(static_cast<char>('0' + v / 10 % 10));
    out.push_back(static_cast<char>('0' + v % 10));
}

class Printer {
public:
    Printer(const SheetReading& sheet, CsvSink& sink, Notes& notes)
        : sheet_(sheet), sink_(sink), notes_(notes), formats_(sheet.default_format()) {}

    bool print() {
        // The rectangle: the last row and column of a cell that shows something.
        bool any = false;
        std::uint32_t last_row = 0;
        std::uint16_t last_column = 0;
        for (const HeldCell& c : sheet_.cells) {
            // Blank cells do not widen the rectangle, but a formula without a value does.
            if (c.kind == CellKind::Blank) continue;
            any = true;
            last_row = std::max(last_row, c.row);
            last_column = std::max(last_column, c.column);
        }
        if (!any) return true;
        // One index walks all the cells once, so they must be sorted by row and, within a row, by
        // column; a cell out of order would stall it.
        std::size_t next = 0;
        for (std::uint32_t row = 0; row <= last_row; ++row) {
            std::uint16_t column = 0;
            for (; next < sheet_.cells.size() && sheet_.cells[next].row == row; ++next) {
                const HeldCell& c = sheet_.cells[next];
                // Only a blank cell can lie past the last column.
                if (c.column > last_column) continue;
                // The column stays at the cell just printed, so the next gap includes its
                // separator: values in A and C give A, two commas, C.
                for (; column < c.column; ++column) out_.push_back(',');
                field(c);
            }
            // Pads each row, empty ones too, to the same number of fields.
            for (; column < last_column; ++column) out_.push_back(',');
            out_ += "\r\n";
            if (out_.size() >= kPiece && !flush()) return false;
        }
        return flush();
    }

private:
    static constexpr std::size_t kPiece = 64 * 1024;

    // The buffer is emptied even when the sink refuses it; print then stops at once.
    bool flush() {
        const bool ok = out_.empty() || sink_.put(out_);
        out_.clear();
        return ok;
    }

    void quoted(std::string_view text) {
        if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
            out_.append(text);
            return;
        }
        out_.push_back('"');
        for (char ch : text) {
            if (ch == '"') out_.push_back('"');
            out_.push_back(ch);
        }
        out_.push_back('"');
    }

    void value(const HeldCell& c, double v) {
        if (std::isnan(v)) {
            out_ += "#N/A";
            return;
        }
        if (std::isinf(v)) {
            out_ += "#VALUE!";
            return;
        }
        const Shown shown = formats_[c.format].shown;
        text_.clear();
        // Both functions append nothing when they return false, so a serial outside their range,
        // or serial 60 as a date, falls through to the plain number.
        if ((shown == Shown::Date && iso_date(v, text_)) || (shown == Shown::Time && iso_time(v, text_))) {
            out_ += text_;
            return;
        }
        listing::append_number(out_, v);
    }

    void field(const HeldCell& c) {
        switch (c.kind) {
        case CellKind::Blank: return;
        case CellKind::Label: quoted(sheet_.text(c)); return;
        case CellKind::Number: value(c, c.value); return;
        case CellKind::Formula:
            if (c.flags & kTextResult) {
                quoted(sheet_.result(c));
            } else if (c.flags & kValueMissing) {
                notes_.add(cell_name(c.column, c.row) + ": the file keeps no value for this formula; left empty");
            } else {
                value(c, c.value);
            }
            return;
        }
    }

    // The sheet, sink and notes are borrowed and must outlive the printer.
    const SheetReading& sheet_;
    CsvSink& sink_;
    Notes& notes_;
    const FormatTable formats_;
    std::string out_, text_;
};

}  // namespace

// The fraction (time of day) is dropped. The range test is written so that NaN fails it too, and
// it keeps years within 1900 to 9999, always four digits.
bool iso_date(double serial, std::string& out) {
    if (!(serial >= 1 && serial < kLastSerial + 1)) return false;
    const auto day = static_cast<long>(std::floor(serial));
    if (day == 60) return false;  // 29 February 1900, which no calendar has
    // Serial 25569 is 1 January 1970; below 60 the days count from one day later.
    const long since_1970 = day - 25569 + (day < 60 ? 1 : 0);
    long y = 0;
    unsigned m = 0, d = 0;
    civil(since_1970, y, m, d);
    out += std::to_string(y);
    out.push_back('-');
    two(out, m);
    out.push_back('-');
    two(out, d);
    return true;
}

bool iso_time(double serial, std::string& out) {
    if (!(serial >= 0 && serial < kLastSerial + 1)) return false;
    // Only the fraction counts: 1.75 gives 64800 seconds, 18:00:00. A fraction of 0.999999 rounds
    // to 86400, which would print as hour 24 without the next line.
    auto seconds = static_cast<long>(std::llround((serial - std::floor(serial)) * kSecondsPerDay));
    if (seconds >= static_cast<long>(kSecondsPerDay)) seconds = 0;  // rounds up to midnight
    two(out, static_cast<unsigned>(seconds / 3600));
    out.push_back(':');
    two(out, static_cast<unsigned>(seconds / 60 % 60));
    out.push_back(':');
    two(out, static_cast<unsigned>(seconds % 60));
    return true;
}

// Returns false as soon as the sink refuses a piece, which may leave earlier pieces written. A
// sheet without values succeeds and writes nothing.
bool write_csv(const SheetReading& sheet, CsvSink& sink, Notes& notes) {
    Printer p(sheet, sink, notes);
    return p.print();
}

}  // namespace convert::exporting
