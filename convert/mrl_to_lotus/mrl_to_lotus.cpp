// The MRL to Lotus driver: one forward pass over the input. The signature
// block is checked, the header read into the template records, the template
// records written (with the COLW1 and NAME records between groups 1 and 2),
// the cells converted as they are read, EOF written, and finally the RANGE
// record's last corner patched with the extent of the cells written.
#include "convert/mrl_to_lotus/mrl_to_lotus.h"

#include "convert/mrl_to_lotus/conversion.h"

namespace convert {
namespace {

// The first 32 bytes, compared one by one; reading stops at the first that differs.
bool signature_matches(m2l::MrlReader& r) {
    for (const std::uint8_t expected : mrl::kSignature) {
        std::uint8_t b = 0;
        if (!r.read_byte(b) || b != expected) return false;
    }
    return true;
}

void write_template_records(m2l::Conversion& c) {
    formats::ByteSink& out = c.out;
    out.put_bytes(c.group1.data(), c.group1.size());
    out.put_bytes(c.column_widths.data(), c.column_widths_size);
    out.put_bytes(c.names.data(), c.names_size);
    out.put_bytes(c.group2.data(), c.group2.size());
    out.put_bytes(c.footer.data(), c.footer.size());
    out.put_bytes(c.header.data(), c.header.size());
    out.put_bytes(lotus::tmpl::kSetupRecord.data(), lotus::tmpl::kSetupRecord.size());
    out.put_bytes(c.group4a.data(), c.group4a.size());
    out.put_bytes(lotus::tmpl::kGraphRecord.data(), lotus::tmpl::kGraphRecord.size());
}

}  // namespace

Outcome convert_mrl_to_lotus(formats::ByteSource& in, formats::ByteSink& out, ConversionLog& log) {
    m2l::Conversion c(in, out, log);
    if (!signature_matches(c.reader)) {
        log.write(m2l::text::kNotValid);
        return Outcome::Rejected;
    }
    const m2l::Step header = m2l::read_header(c);
    if (header == m2l::Step::Rejected) {
        log.write(m2l::text::kNotValid);
        return Outcome::Rejected;
    }
    if (header == m2l::Step::EndOfInput) {
        c.cell_message(m2l::text::kEndOfFile);  // current cell A1
        log.set_input_incomplete();
    }

    write_template_records(c);
    if (header == m2l::Step::Ok) m2l::convert_cells(c);
    out.put_bytes(lotus::tmpl::kEofRecord.data(), lotus::tmpl::kEofRecord.size());
    out.patch_u16(lotus::tmpl::kRangeLastCorner, c.max_column);
    out.patch_u16(lotus::tmpl::kRangeLastCorner + 2, c.max_row);
    return Outcome::Completed;
}

}  // namespace convert
