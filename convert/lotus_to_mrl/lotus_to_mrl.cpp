// The Lotus to MRL driver: the worksheet test, the record loop and its
// dispatch, and the end of a conversion (finished, or abandoned by a fatal
// exit, after which the frame removes the partial output).
//
// Records are framed by their lengths: every record is read whole before its
// handler sees it, so no handler can read into the next record, and a record
// cut off by the end of the input is dropped whole. A worksheet that ends
// before its EOF record is finished as if EOF had come, with a warning.
#include "convert/lotus_to_mrl/lotus_to_mrl.h"

#include <array>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "convert/lotus_to_mrl/conversion.h"
#include "formats/lotus_format.h"

namespace convert {
namespace l2m {
namespace {

using Handler = bool (*)(Conversion&, const Record&);

struct Dispatch {
    std::uint16_t type;
    std::uint16_t min_length;  // a shorter body is passed over without effect
    Handler handler;
};

// Every record kind the conversion takes something from, with the shortest
// body it takes (the layout's length from the table of record kinds; LABEL
// one more, for its prefix). Longer bodies than the layout have their extra
// bytes dropped.
constexpr std::array<Dispatch, 16> kDispatch = {{
    {lotus::kInteger, lotus::kIntegerLength, integer_cell},
    {lotus::kNumber, lotus::kNumberLength, number_cell},
    {lotus::kLabel, lotus::kLabelMinLength, label_cell},
    {lotus::kFormula, lotus::kFormulaFixed, formula_cell},
    {lotus::kCalcMode, lotus::layout_length(lotus::kCalcMode), worksheet_setting},
    {lotus::kWindow1, lotus::layout_length(lotus::kWindow1), worksheet_setting},
    {lotus::kColW1, lotus::layout_length(lotus::kColW1), worksheet_setting},
    {lotus::kName, lotus::layout_length(lotus::kName), add_range_name},
    {lotus::kProtec, lotus::layout_length(lotus::kProtec), worksheet_setting},
    {lotus::kFooter, lotus::layout_length(lotus::kFooter), worksheet_setting},
    {lotus::kHeader, lotus::layout_length(lotus::kHeader), worksheet_setting},
    {lotus::kMargins, lotus::layout_length(lotus::kMargins), worksheet_setting},
    {lotus::kLabelFmt, lotus::layout_length(lotus::kLabelFmt), worksheet_setting},
    {lotus::kCalcCount, lotus::layout_length(lotus::kCalcCount), worksheet_setting},
    {lotus::kPrintSettings, lotus::layout_length(lotus::kPrintSettings), worksheet_setting},
    {lotus::kNamedRange, lotus::layout_length(lotus::kNamedRange), add_range_name},
}};

const Dispatch* find_dispatch(std::uint16_t type) {
    for (const Dispatch& d : kDispatch)
        if (d.type == type) return &d;
    return nullptr;
}

bool is_cell_record(std::uint16_t type) { return type >= lotus::kInteger && type <= lotus::kFormula; }

enum class LoopEnd { Eof, Truncated, Fatal };

// The fatal exit of a worksheet whose cells passed the size limit, once the
// rest of it was read to sum their need.
LoopEnd size_exit(Conversion& c) {
    c.log.mute(false);
    fatal_exit(c, kSpreadsheetSize);
    c.log.set_limit_passed({kSpreadsheetSize, c.cell_bytes_total, mrl::kMaxCellBytes});
    return LoopEnd::Fatal;
}

LoopEnd record_loop(Conversion& c, formats::ByteSource& in, std::uint8_t* body) {
    for (;;) {
        std::uint16_t type = 0, length = 0;
        if (!in.read_u16(type) || type == lotus::kEof) {
            if (c.over_size) return size_exit(c);
            return type == lotus::kEof ? LoopEnd::Eof : LoopEnd::Truncated;
        }
        if (!in.read_u16(length) || !in.read_bytes(body, length)) return c.over_size ? size_exit(c) : LoopEnd::Truncated;
        if (in.position() > kMaxInput) {
            if (c.over_size) return size_exit(c);
            fatal_exit(c, kSpreadsheetSize);
            c.log.set_limit_passed({kInputLimit, in.position(), kMaxInput});
            return LoopEnd::Fatal;
        }
        // A record shorter than its layout is passed over like one without a
        // handler: a cell record too short to hold its fixed fields does not
        // count as the first cell record either.
        const Dispatch* d = find_dispatch(type);
        if (d == nullptr || length < d->min_length) continue;
        if (is_cell_record(type) && !c.header_written) write_header(c);
        if (!d->handler(c, Record{type, body, length}) && !c.over_size) return LoopEnd::Fatal;
    }
}

}  // namespace

bool fatal_exit(Conversion& c, const char* what) {
    // The limit's name is compared as text: the same literal need not have
    // one address in every part of the program.
    const bool names = std::string_view(what) == kRangeNamesStack;
    if (!c.over_size) c.log.set_limit_passed({what, 0, names ? kNameTableSize : 0});
    c.log.write(text::kOverflow);
    c.log.write(what);
    c.log.write(text::kFatalError);
    c.log.line_end();
    return false;
}

}  // namespace l2m

Outcome convert_lotus_to_mrl(formats::ByteSource& in, formats::ByteSink& out, ConversionLog& log) {
    std::uint16_t version = 0;
    if (!lotus::read_worksheet_start(in, version)) {
        log.write(l2m::text::kNotValid);
        return Outcome::Rejected;
    }
    // One record body at a time: a record length is at most FFFFh.
    std::unique_ptr<std::uint8_t[]> body(new (std::nothrow) std::uint8_t[0xFFFF]);
    std::unique_ptr<l2m::Conversion> c(new (std::nothrow) l2m::Conversion(out, log));
    if (!body || !c) {
        log.write(l2m::text::kNoMemory);
        return Outcome::NoMemory;
    }
    c->rows = lotus::worksheet_rows(version);
    switch (l2m::record_loop(*c, in, body.get())) {
    case l2m::LoopEnd::Fatal: return Outcome::Fatal;
    case l2m::LoopEnd::Truncated:
        log.set_error();
        log.set_input_incomplete();
        log.write(l2m::text::kNoEofRecord);
        log.line_end();
        break;
    case l2m::LoopEnd::Eof: break;
    }
    l2m::finish(*c);
    return Outcome::Completed;
}

}  // namespace convert
