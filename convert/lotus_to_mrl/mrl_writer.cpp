// The MRL file around the cells: the header, written once just before the
// first cell record, and the end marker with the two directory words that
// depend on the size of the cells, patched at the end.
//
// The directory names every section from the last to the first. All offsets
// but the end of the file are known when the header is written, because the
// header's parts are complete by then.
#include <algorithm>

#include "convert/lotus_to_mrl/conversion.h"
#include "formats/little_endian.h"

namespace convert::l2m {
namespace {

constexpr std::size_t kTexts1To8 = 8;  // empty in this direction: one 0 byte each
constexpr std::uint64_t kDirectoryFileOffset = mrl::kSignatureSize;

void put_word_at(std::array<std::uint8_t, mrl::kCalcSettingsSize>& block, std::size_t at, std::uint16_t v) {
    formats::le::store_u16(&block[at], v);
}

}  // namespace

HeaderTables fresh_tables() {
    HeaderTables t{};
    t.sheet = mrl::kNewSheetSettings;
    t.widths = mrl::kNewColumnWidths;
    t.print = mrl::kNewPrintSettings;
    t.calc = mrl::kNewCalcSettings;
    t.footer_length = 0;
    t.header_length = 0;
    std::copy(mrl::kNewRangeNameTable.begin(), mrl::kNewRangeNameTable.end(), t.names.begin());
    t.names_last = mrl::kNewRangeNameTable.size() - 1;
    std::copy(mrl::kNewNamePool.begin(), mrl::kNewNamePool.end(), t.pool.begin());
    t.pool_last = mrl::kNewNamePool.size() - 1;
    t.attr_counts.fill(1);
    return t;
}

void write_header(Conversion& c) {
    HeaderTables& t = c.tables;
    std::array<std::uint16_t, mrl::kDirectoryWords> dir{};
    std::size_t at = mrl::kTextsOffset;
    for (std::size_t text = 1; text <= kTexts1To8; ++text) {
        dir[mrl::kDirText1 + 1 - text] = static_cast<std::uint16_t>(at);
        at += 1;
    }
    dir[mrl::kDirFooterText] = static_cast<std::uint16_t>(at);
    at += t.footer_length + 1;
    dir[mrl::kDirHeaderText] = static_cast<std::uint16_t>(at);
    at += t.header_length + 1;
    dir[mrl::kDirRangeNames] = static_cast<std::uint16_t>(at);
    at += t.names_last + 1 + t.pool_last + 1;
    dir[mrl::kDirTagString] = static_cast<std::uint16_t>(at);
    at += mrl::kTagString.size();
    for (int table = 0; table < mrl::kAttrTables; ++table) {
        dir[mrl::kDirAttrTable1 - table] = static_cast<std::uint16_t>(at);
        at += t.attr_counts[table] * mrl::kAttrEntrySize;
    }
    const bool filler = (at & 1) != 0;
    if (filler) ++at;
    const auto begin_marker = static_cast<std::uint16_t>(at);
    c.first_cell_offset = static_cast<std::uint16_t>(begin_marker + mrl::kMarkerSize);
    dir[mrl::kDirBeginMarker] = begin_marker;
    dir[mrl::kDirFirstCell] = c.first_cell_offset;
    // Provisional: a file without cells. finish() writes the real values.
    dir[mrl::kDirEnd] = static_cast<std::uint16_t>(c.first_cell_offset + mrl::kMarkerSize);
    dir[mrl::kDirEndPlusOne] = static_cast<std::uint16_t>(c.first_cell_offset + mrl::kMarkerSize + 1);
    put_word_at(t.calc, mrl::calc::kFirstCell, c.first_cell_offset);

    formats::ByteSink& out = c.out;
    out.put_bytes(mrl::kSignature.data(), mrl::kSignature.size());
    for (std::uint16_t word : dir) out.put_u16(word);
    out.put_bytes(t.sheet.data(), t.sheet.size());
    out.put_bytes(t.widths.data(), t.widths.size());
    out.put_bytes(t.print.data(), t.print.size());
    out.put_u8(mrl::kFillerByte);
    out.put_bytes(t.calc.data(), t.calc.size());
    out.put_u16(0);  // the zero word
    for (std::size_t text = 1; text <= kTexts1To8; ++text) out.put_u8(0);
    out.put_bytes(t.footer.data(), t.footer_length);
    out.put_u8(0);
    out.put_bytes(t.header.data(), t.header_length);
    out.put_u8(0);
    out.put_bytes(t.names.data(), t.names_last + 1);
    out.put_bytes(t.pool.data(), t.pool_last + 1);
    out.put_bytes(mrl::kTagString.data(), mrl::kTagString.size());
    for (int table = 0; table < mrl::kAttrTables; ++table)
        for (std::uint16_t n = 0; n < t.attr_counts[table]; ++n)
            out.put_bytes(mrl::kNewAttrEntries[table].data(), mrl::kAttrEntrySize);
    if (filler) out.put_u8(mrl::kFillerByte);
    out.put_bytes(mrl::kBeginMarker.data(), mrl::kBeginMarker.size());
    c.header_written = true;
}

void finish(Conversion& c) {
    if (!c.header_written) write_header(c);
    c.out.put_bytes(mrl::kEndMarker.data(), mrl::kEndMarker.size());
    // The size limit keeps this within 16 bits.
    const auto end = static_cast<std::uint16_t>(c.first_cell_offset + c.cell_bytes_total + mrl::kMarkerSize);
    c.out.patch_u16(kDirectoryFileOffset + 2 * mrl::kDirEndPlusOne, static_cast<std::uint16_t>(end + 1));
    c.out.patch_u16(kDirectoryFileOffset + 2 * mrl::kDirEnd, end);
}

}  // namespace convert::l2m
