// Lotus cell records to MRL cell records, one at a time, in worksheet order.
//
// Every cell meets two limits: MRL columns end before IU, and the cell records
// together may not pass 55000 bytes (the sum is kept whole, so a huge cell
// cannot slip past the test). A cell record is framed by its length at both
// ends: length, row, column, type byte, body, length.
#include <array>
#include <cmath>
#include <cstring>

#include "convert/lotus_to_mrl/conversion.h"
#include "convert/lotus_to_mrl/formula.h"
#include "convert/lotus_to_mrl/number_text.h"
#include "formats/format_map.h"
#include "formats/little_endian.h"
#include "formats/lotus_format.h"

namespace convert::l2m {
namespace {

// Fixed fields every cell record starts with.
constexpr std::size_t kFormatAt = lotus::cell_record::kFormat, kColumnAt = lotus::cell_record::kColumn,
                      kRowAt = lotus::cell_record::kRow, kValueAt = lotus::cell_record::kValue;

// An unknown prefix character is not kept: its alignment is kAlignUnknown.
std::uint8_t alignment_of(std::uint8_t prefix) { return formats::label_align(prefix); }

using text::kPlaceholder;
constexpr std::size_t kPlaceholderLength = mrl::kCellHeadSize + sizeof kPlaceholder + 2;  // 23

// IU and IV have no MRL column.
bool column_accepted(Conversion& c, std::uint16_t column, std::uint16_t row) {
    if (column < mrl::kMaxColumn) return true;
    c.log.cell_lines(text::kCellColumnIuIv, column, row);
    return false;
}

// Adds a cell record's length to the total; false when the total passes the
// limit, and the cell is not written. From then on the conversion only
// counts (see Conversion::over_size); the driver makes the fatal exit at the
// end of the worksheet, with the whole need.
bool account_cell(Conversion& c, std::size_t length) {
    c.cell_bytes_total += length;
    if (c.cell_bytes_total <= mrl::kMaxCellBytes && !c.over_size) return true;
    if (!c.over_size) {
        c.over_size = true;
        c.log.mute(true);
    }
    return false;
}

// A cell record is assembled here and written in one piece: head, body and
// the second length word.
class CellRecord {
public:
    CellRecord(std::uint16_t length, std::uint16_t column, std::uint16_t row, std::uint8_t type) {
        u16(length);
        u16(static_cast<std::uint16_t>(row + 1));
        u8(static_cast<std::uint8_t>(column + 1));
        u8(type);
    }
    void u8(std::uint8_t v) { bytes_[size_++] = v; }
    void u16(std::uint16_t v) {
        formats::le::store_u16(&bytes_[size_], v);
        size_ += 2;
    }
    void put(const void* data, std::size_t n) {
        std::memcpy(&bytes_[size_], data, n);
        size_ += n;
    }
    void write(formats::ByteSink& out) const { out.put_bytes(bytes_.data(), size_); }

private:
    // The longest record assembled whole: a formula cell (labels write their
    // text separately).
    std::array<std::uint8_t, kFormulaBufferSize + mrl::kFormulaOverhead> bytes_;
    std::size_t size_ = 0;
};

bool write_number_cell(Conversion& c, const Record& r, const char* text, std::size_t text_length) {
    const std::uint16_t column = r.u16(kColumnAt), row = r.u16(kRowAt);
    if (!column_accepted(c, column, row)) return true;
    const std::size_t length = text_length + mrl::kNumberOverhead;
    if (!account_cell(c, length)) return false;
    CellRecord cell(static_cast<std::uint16_t>(length), column, row, mrl::kCellNumber);
    cell.u16(formats::mrl_format_word(r.u8(kFormatAt)));
    cell.put(text, text_length);
    cell.u8(0);
    cell.u16(static_cast<std::uint16_t>(length));
    cell.write(c.out);
    return true;
}

// A formula cell of a translated formula: the cached value's 8 bytes as
// stored, then the formula with its closing 0.
bool write_formula_cell(Conversion& c, std::uint16_t column, std::uint16_t row, std::uint8_t format,
                        const std::uint8_t* value, const FormulaBuffer& formula) {
    if (!column_accepted(c, column, row)) return true;
    const std::size_t length = formula.size() + mrl::kFormulaOverhead;
    if (!account_cell(c, length)) return false;
    CellRecord cell(static_cast<std::uint16_t>(length), column, row, mrl::kCellFormula);
    cell.u16(formats::mrl_format_word(format));
    cell.put(value, 8);
    cell.put(formula.bytes.data(), formula.size());
    cell.u16(static_cast<std::uint16_t>(length));
    cell.write(c.out);
    return true;
}

}  // namespace

bool integer_cell(Conversion& c, const Record& r) {
    char text[kNumberTextMax];
    const auto value = static_cast<std::int16_t>(r.u16(kValueAt));
    return write_number_cell(c, r, text, integer_text(value, text));
}

bool number_cell(Conversion& c, const Record& r) {
    const double value = r.f64(kValueAt);
    if (std::isnan(value)) {
        // ERR and NA are stored as NaNs. A number text would make it a value
        // (0), which changes every sum over it: the cell becomes the formula
        // NA with the stored bytes as its value, and converts back to @NA.
        static constexpr std::uint8_t kNa[] = {lotus::kOpNa, lotus::kOpEnd};
        const std::uint16_t column = r.u16(kColumnAt), row = r.u16(kRowAt);
        FormulaBuffer formula;
        ConversionLog quiet;
        if (translate_bytecode(kNa, sizeof kNa, column, row, c.rows, c.formula_tree, quiet, formula) ==
            Translation::Ok)
            return write_formula_cell(c, column, row, r.u8(kFormatAt), r.body + kValueAt, formula);
    }
    char text[kNumberTextMax];
    return write_number_cell(c, r, text, number_text(value, text));
}

bool label_cell(Conversion& c, const Record& r) {
    const std::uint16_t column = r.u16(kColumnAt), row = r.u16(kRowAt);
    if (!column_accepted(c, column, row)) return true;
    // The text after the prefix runs to the end of the record; one without a
    // 0 byte gets one, so the label always ends inside its cell record.
    const std::uint8_t* text = r.body + lotus::kLabelMinLength;
    const std::size_t text_bytes = r.length - lotus::kLabelMinLength;
    const bool closed = std::memchr(text, 0, text_bytes) != nullptr;
    const std::size_t length = text_bytes + (closed ? 0 : 1) + mrl::kLabelOverhead - 1;
    if (!account_cell(c, length)) return false;
    CellRecord(static_cast<std::uint16_t>(length), column, row, alignment_of(r.u8(lotus::kCellFixed))).write(c.out);
    c.out.put_bytes(text, text_bytes);
    if (!closed) c.out.put_u8(0);
    c.out.put_u16(static_cast<std::uint16_t>(length));
    return true;
}

bool formula_cell(Conversion& c, const Record& r) {
    const std::uint16_t column = r.u16(kColumnAt), row = r.u16(kRowAt);
    FormulaBuffer formula;
    const Translation result = translate_bytecode(r.body + lotus::kFormulaFixed, r.length - lotus::kFormulaFixed,
                                                  column, row, c.rows, c.formula_tree, c.log, formula);
    if (result == Translation::Fatal) return fatal_exit(c, kFormulaStack);
    if (result == Translation::Refused) {
        c.log.set_error();
        c.log.write(text::kPlaceholderCell);
        c.log.write(cell_address(column, row));
        c.log.line_end();
        if (!column_accepted(c, column, row)) return true;
        if (!account_cell(c, kPlaceholderLength)) return false;
        CellRecord cell(kPlaceholderLength, column, row, mrl::kAlignLeft);
        cell.put(kPlaceholder, sizeof kPlaceholder);
        cell.u16(kPlaceholderLength);
        cell.write(c.out);
        return true;
    }
    return write_formula_cell(c, column, row, r.u8(kFormatAt), r.body + kValueAt, formula);  // value unchanged
}

}  // namespace convert::l2m
