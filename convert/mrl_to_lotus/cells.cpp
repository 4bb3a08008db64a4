// MRL cell records to Lotus cell records, one at a time, in file order.
//
// A cell record is framed by its length at both ends (cell_record.h). If what
// is left of a record once its body is read does not hold the trailing length
// field, the body ran into the record's end and the records after it cannot
// be found: the cell loop ends there and the worksheet is closed with what was
// written. Otherwise the rest is skipped, so the next record is found whatever
// was left unread of this one.
#include <cstdint>
#include <cstring>

#include "convert/mrl_to_lotus/cell_record.h"
#include "convert/mrl_to_lotus/conversion.h"
#include "convert/mrl_to_lotus/decimal_text.h"
#include "formats/little_endian.h"
#include "formats/format_map.h"

namespace convert::m2l {

bool read_cell_text(MrlReader& r, std::uint8_t* kept, std::size_t room, std::size_t limit, std::size_t& total) {
    return r.read_text(kept, room, limit, total);
}

// A text cut at its limit was not read to its 0 byte, so the bytes read so far
// cannot tell whether the record frames it. Its rest is read instead of
// skipped: it must hold the text's 0 byte before the trailing length field, or
// end in a trailing length equal to the record's (a text whose 0 byte lies
// beyond the record). Otherwise the record's length is short of its text and
// the records after it cannot be found.
Frame close_cell_record(MrlReader& r, std::uint16_t length, bool text_cut, std::string* tail) {
    const auto rest = static_cast<std::int64_t>(length) - static_cast<std::int64_t>(r.count());
    if (rest < 2) return Frame::Broken;
    if (!text_cut) return r.skip(static_cast<std::uint64_t>(rest)) ? Frame::Ok : Frame::EndOfInput;
    bool text_ends = false;
    for (std::int64_t i = 2; i < rest; ++i) {
        std::uint8_t ch = 0;
        if (!r.read_byte(ch)) return Frame::EndOfInput;
        if (ch == 0) text_ends = true;
        if (tail && !text_ends) tail->push_back(static_cast<char>(ch));
    }
    std::uint16_t trailing = 0;
    if (!r.read_word(trailing)) return Frame::EndOfInput;
    if (!text_ends && trailing != length) return Frame::Broken;
    return Frame::Ok;
}

namespace {

// Where the whole rest of a cell record is in the input's window and its text
// ends before `limit` characters, with the trailing length still after its 0
// byte, the body is read in place and the rest passed over at once: that is
// what the general reading below does with such a record.
struct InPlace {
    const std::uint8_t* rest = nullptr;  // the rest of the record, in the window
    std::int64_t size = 0;               // its bytes, the trailing length included
};

InPlace rest_in_window(MrlReader& r, std::uint16_t length) {
    const auto size = static_cast<std::int64_t>(length) - static_cast<std::int64_t>(r.count());
    formats::ByteSource& in = r.source();
    if (size < 2 || static_cast<std::uint64_t>(size) > in.buffered()) return {};
    return {in.cursor(), size};
}

// The length of the text at offset `at` of the rest, or -1 when the record
// must be read the general way.
std::int64_t text_in_place(const InPlace& record, std::int64_t at, std::size_t limit) {
    const std::int64_t before_trailer = record.size - 2 - at;
    if (before_trailer <= 0) return -1;
    const auto span = static_cast<std::size_t>(before_trailer) < limit ? static_cast<std::size_t>(before_trailer) : limit;
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(record.rest + at, 0, span));
    return zero ? zero - (record.rest + at) : -1;
}

}  // namespace

Frame read_number_body(MrlReader& r, std::uint16_t length, std::uint16_t& format, double& value) {
    if (const InPlace record = rest_in_window(r, length); record.rest) {
        const std::int64_t n = text_in_place(record, 2, mrl::kMaxNumberText);
        if (n >= 0) {
            format = formats::le::load_u16(record.rest);
            value = decimal_text_value(reinterpret_cast<const char*>(record.rest + 2), static_cast<std::size_t>(n));
            r.source().advance_to(record.rest + record.size);
            return Frame::Ok;
        }
    }
    if (!r.read_word(format)) return Frame::EndOfInput;
    std::uint8_t digits[mrl::kMaxNumberText];
    std::size_t total = 0;
    if (!read_cell_text(r, digits, sizeof digits, mrl::kMaxNumberText, total)) return Frame::EndOfInput;
    value = decimal_text_value(reinterpret_cast<const char*>(digits), total < sizeof digits ? total : sizeof digits);
    return close_cell_record(r, length, total == mrl::kMaxNumberText);
}

Frame read_label_body(MrlReader& r, std::uint16_t length, std::uint8_t* kept, std::size_t room, std::size_t& total,
                      std::string* tail) {
    if (const InPlace record = rest_in_window(r, length); record.rest) {
        const std::int64_t n = text_in_place(record, 0, mrl::kMaxLabel + 1);
        if (n >= 0) {
            total = static_cast<std::size_t>(n);
            std::memcpy(kept, record.rest, total < room ? total : room);
            r.source().advance_to(record.rest + record.size);
            return Frame::Ok;
        }
    }
    if (!read_cell_text(r, kept, room, mrl::kMaxLabel + 1, total)) return Frame::EndOfInput;
    return close_cell_record(r, length, total > mrl::kMaxLabel, tail);
}

namespace {

enum class Next : std::uint8_t { Cell, Stop };
enum CellKind : std::uint8_t { kNumberCell, kLabelCell, kFormulaCell };

constexpr std::uint8_t kCannotConvert[] = "'CANNOT CONVERT";  // with its 0 byte

Next end_of_input(Conversion& c) {
    c.cell_message(text::kEndOfFile);
    c.log.set_input_incomplete();
    return Next::Stop;
}

namespace cell = lotus::cell_record;

// Where a field of a cell record's body lies in the whole record.
constexpr std::size_t in_record(std::size_t body_offset) { return lotus::kRecordHeadSize + body_offset; }

// Type, length, format, column and row: the head of every cell record written.
void store_cell_head(const Conversion& c, std::uint8_t* rec, std::uint16_t type, std::size_t body,
                     std::uint8_t format) {
    store_u16(rec + lotus::kRecordType, type);
    store_u16(rec + lotus::kRecordLength, static_cast<std::uint16_t>(body));
    rec[in_record(cell::kFormat)] = format;
    store_u16(rec + in_record(cell::kColumn), c.column);
    store_u16(rec + in_record(cell::kRow), c.row);
}

// The framing message of a broken record, or the end of the input.
Next body_failed(Conversion& c, Frame f, CellKind kind) {
    if (f == Frame::EndOfInput) return end_of_input(c);
    c.cell_message(text::kFraming[kind]);
    return Next::Stop;
}

Next number_cell(Conversion& c, std::uint16_t length) {
    std::uint16_t format = 0;
    double value = 0;
    const Frame f = read_number_body(c.reader, length, format, value);
    if (f != Frame::Ok) return body_failed(c, f, kNumberCell);

    std::uint8_t rec[lotus::kRecordHeadSize + lotus::kNumberLength];
    store_cell_head(c, rec, lotus::kNumber, lotus::kNumberLength, formats::lotus_format_byte(format));
    store_f64(rec + in_record(cell::kValue), value);
    c.out.put_bytes(rec, sizeof rec);
    return Next::Cell;
}

Next label_cell(Conversion& c, std::uint16_t length, std::uint8_t type) {
    // Record head, prefix, at most mrl::kMaxLabel characters, 0 byte.
    constexpr std::size_t kText = in_record(cell::kLabelText);
    std::uint8_t rec[kText + 1 + mrl::kMaxLabel + 1];
    rec[kText] = formats::label_prefix(type & mrl::kLabelAlignMask);
    std::size_t total = 0;
    const Frame f = read_label_body(c.reader, length, rec + kText + 1, mrl::kMaxLabel, total);
    // The 239th character ends the reading; it is reported before any
    // framing or end-of-file message.
    if (total > mrl::kMaxLabel) c.cell_message(text::kLabelTruncated);
    if (f != Frame::Ok) return body_failed(c, f, kLabelCell);
    const std::size_t kept = total < mrl::kMaxLabel ? total : mrl::kMaxLabel;
    rec[kText + 1 + kept] = 0;

    const std::size_t body = lotus::kCellFixed + kept + 2;
    store_cell_head(c, rec, lotus::kLabel, body, lotus::kFormatNone);
    c.out.put_bytes(rec, lotus::kRecordHeadSize + body);
    return Next::Cell;
}

Next formula_cell(Conversion& c, std::uint16_t length, std::uint8_t type) {
    std::uint16_t format = 0;
    std::uint8_t value[8];
    if (!c.reader.read_word(format) || !c.reader.read_block(value, sizeof value)) return end_of_input(c);
    // The stored value is not carried over: the worksheet gets 0.0.
    if (format & mrl::kFormatNoValueBit)
        for (std::uint8_t& b : value) b = 0;

    Formula result = Formula::Ok;
    if (type & mrl::kCellTextsBit) {
        // Two texts instead of a formula: the cell becomes its value.
        std::size_t total = 0;
        if (!read_cell_text(c.reader, nullptr, 0, kWholeText, total) ||
            !read_cell_text(c.reader, nullptr, 0, kWholeText, total))
            return end_of_input(c);
        c.code[0] = lotus::kOpNumber;
        for (std::size_t i = 0; i < sizeof value; ++i) c.code[1 + i] = value[i];
        c.code_size = 1 + sizeof value;
    } else {
        result = translate_formula(c);
        if (result == Formula::EndOfInput) return end_of_input(c);
    }
    c.code[c.code_size++] = lotus::kOpEnd;

    const Frame f = close_cell_record(c.reader, length, false);
    if (f != Frame::Ok) return body_failed(c, f, kFormulaCell);

    if (result == Formula::Failed) {
        std::uint8_t rec[lotus::kRecordHeadSize + lotus::kCellFixed + sizeof kCannotConvert];
        store_cell_head(c, rec, lotus::kLabel, lotus::kCellFixed + sizeof kCannotConvert, lotus::kFormatNone);
        std::memcpy(rec + in_record(cell::kLabelText), kCannotConvert, sizeof kCannotConvert);
        c.out.put_bytes(rec, sizeof rec);
        return Next::Cell;
    }
    std::uint8_t rec[lotus::kRecordHeadSize + lotus::kFormulaFixed];
    store_cell_head(c, rec, lotus::kFormula, lotus::kFormulaFixed + c.code_size, formats::lotus_format_byte(format));
    std::memcpy(rec + in_record(cell::kValue), value, sizeof value);
    store_u16(rec + in_record(cell::kFormulaSize), static_cast<std::uint16_t>(c.code_size));
    c.out.put_bytes(rec, sizeof rec);
    c.out.put_bytes(c.code.data(), c.code_size);
    return Next::Cell;
}

// A cell that a worksheet cannot hold is passed over by its length.
Next leave_out(Conversion& c, std::uint16_t length, std::string_view message) {
    c.cell_message(message);
    const auto rest = static_cast<std::int64_t>(length) - static_cast<std::int64_t>(c.reader.count());
    if (rest > 0 && !c.reader.skip(static_cast<std::uint64_t>(rest))) return end_of_input(c);
    return Next::Cell;
}

Next convert_cell(Conversion& c) {
    std::uint16_t length = 0;
    if (!c.reader.read_word(length)) return end_of_input(c);
    if (length == 0) return Next::Stop;  // the end marker
    c.reader.set_count(2);

    std::uint16_t row = 0;
    std::uint8_t column = 0;
    if (!c.reader.read_word(row) || !c.reader.read_byte(column)) return end_of_input(c);
    c.row = static_cast<std::uint16_t>(row - 1);
    c.column = static_cast<std::uint16_t>(column - 1);
    if (c.row > kLastRow) return leave_out(c, length, text::kRowTooLarge);
    if (column == 0) return leave_out(c, length, text::kColumnZero);

    std::uint8_t type = 0;
    if (!c.reader.read_byte(type)) return end_of_input(c);
    if (c.column > c.max_column) c.max_column = c.column;
    if (c.row > c.max_row) c.max_row = c.row;

    if (!(type & mrl::kCellNotLabel)) return label_cell(c, length, type);
    if (type & mrl::kCellFormulaBit) return formula_cell(c, length, type);
    return number_cell(c, length);
}

}  // namespace

void convert_cells(Conversion& c) {
    while (convert_cell(c) == Next::Cell) {}
}

}  // namespace convert::m2l
