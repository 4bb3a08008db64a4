// The Lotus reading. Records are framed by their lengths and read whole, one
// at a time, into a fixed buffer, as the Lotus to MRL conversion reads them,
// so no field is ever read from the next record. The file is read twice:
// first for the cells, then for the range names and the settings, which are
// handed on after the cells without being held.
#include <algorithm>
#include <memory>
#include <new>

#include "convert/listing/lotus_names.h"
#include "convert/listing/lotus_settings.h"
#include "convert/listing/reading.h"
#include "convert/lotus_to_mrl/conversion.h"
#include "formats/lotus_format.h"

namespace convert::listing {
namespace {

constexpr std::string_view kTruncated = "file ends before its EOF record";
constexpr std::size_t kBlankLength = lotus::kCellFixed;
constexpr std::size_t kLabelLength = lotus::kCellFixed;  // a label without even its prefix is empty

// The conversion's record, with the cell address every cell record starts with.
struct Record : l2m::Record {
    std::uint16_t column() const { return u16(lotus::cell_record::kColumn); }
    std::uint16_t row() const { return u16(lotus::cell_record::kRow); }
};

enum class Walk { Eof, Truncated, NotWorksheet, TooLarge };

// Hands every record after BOF to f, up to EOF, the end of the input or the
// conversion's input limit (a record that ends past it is not handed on).
template <class F>
Walk walk(formats::ByteSource& in, std::uint8_t* body, F&& f) {
    std::uint16_t version = 0;
    if (!lotus::read_worksheet_start(in, version)) return Walk::NotWorksheet;
    f.start(version);
    for (;;) {
        std::uint16_t type = 0, length = 0;
        if (!in.read_u16(type)) return Walk::Truncated;
        if (type == lotus::kEof) return Walk::Eof;
        if (!in.read_u16(length) || !in.read_bytes(body, length)) return Walk::Truncated;
        if (in.position() > l2m::kMaxInput) return Walk::TooLarge;
        f(Record{{type, body, length}});
    }
}

struct CellReader {
    SheetVisitor& visitor;
    Formula formula;
    std::string problem;
    std::uint32_t rows = lotus::kRelease2Rows;

    void start(std::uint16_t version) { rows = lotus::worksheet_rows(version); }
    void operator()(const Record& r) {
        namespace cell = lotus::cell_record;
        CellRead c;
        switch (r.type) {
        case lotus::kBlank:
            if (r.length < kBlankLength) return;
            c.kind = CellKind::Blank;
            break;
        case lotus::kInteger:
            if (r.length < lotus::kIntegerLength) return;
            c.kind = CellKind::Number;
            c.integer = true;
            c.value = static_cast<std::int16_t>(r.u16(cell::kValue));
            break;
        case lotus::kNumber:
            if (r.length < lotus::kNumberLength) return;
            c.kind = CellKind::Number;
            c.value = r.f64(cell::kValue);
            break;
        case lotus::kLabel:
            if (r.length < kLabelLength) return;
            c.kind = CellKind::Label;
            c.text = r.text(lotus::kCellFixed, r.length - lotus::kCellFixed);
            break;
        case lotus::kFormula: {
            if (r.length < lotus::kFormulaFixed) return;
            c.kind = CellKind::Formula;
            c.value = r.f64(cell::kValue);
            // The bytecode runs to its end opcode, within the record; its size
            // word is not trusted, as in the conversion to an MRL file.
            const std::size_t size = r.length - lotus::kFormulaFixed;
            if (decode_formula(r.body + lotus::kFormulaFixed, size, r.column(), r.row(), rows, formula, problem))
                c.formula = &formula;
            else
                c.problem = problem;
            break;
        }
        case lotus::kString:
            // Like a cell record it begins with a format byte, the column and the row.
            if (r.length < lotus::kCellFixed) return;
            visitor.string_result(r.column(), r.row(), r.text(lotus::kCellFixed, r.length - lotus::kCellFixed));
            return;
        default: return;
        }
        c.column = r.column();
        c.row = r.row();
        c.format = r.u8(cell::kFormat);
        visitor.cell(c);
    }
};

struct NameAndSettingReader {
    SheetVisitor& visitor;
    Settings settings;

    void start(std::uint16_t) {}
    void operator()(const Record& r) {
        if (take_lotus_setting(r, settings)) return;
        // A name record too short to hold its layout is passed over.
        NameRead name{};
        if (take_lotus_name(r, name)) visitor.name(name);
    }
};

}  // namespace

bool read_lotus(const Input& in, SheetVisitor& visitor, std::string& error) {
    // One record body at a time: a record length is at most FFFFh.
    const std::unique_ptr<std::uint8_t[]> body(new (std::nothrow) std::uint8_t[0xFFFF]);
    if (!body) {
        error = l2m::text::kNoMemory;
        return false;
    }
    const Walk cells = with_source(in, [&](formats::ByteSource& s) {
        CellReader reader{visitor, {}, {}};
        return walk(s, body.get(), reader);
    });
    if (cells == Walk::NotWorksheet) {
        error = l2m::text::kNotValid;
        return false;
    }
    with_source(in, [&](formats::ByteSource& s) {
        NameAndSettingReader reader{visitor, {}};
        walk(s, body.get(), reader);
        visitor.settings(reader.settings);
        return true;
    });
    if (cells == Walk::Truncated) {
        error = kTruncated;
        return false;
    }
    if (cells == Walk::TooLarge) {
        error = std::string(l2m::text::kOverflow) + l2m::kSpreadsheetSize + std::string(l2m::text::kFatalError);
        return false;
    }
    return true;
}

}  // namespace convert::listing
