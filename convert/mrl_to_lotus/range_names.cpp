// MRL range names to Lotus NAME records. The range-name block (the entries,
// the name pool and its closing 0 byte) is read in one piece, because an
// entry may name its characters anywhere in the pool. A block that cannot be
// what the table says (a negative size, more than the input holds, too small
// for its entries) is not read at all; a name that would lead outside the
// block is cut at the block's end.
#include <memory>
#include <new>

#include "convert/mrl_to_lotus/conversion.h"
#include "formats/little_endian.h"

namespace convert::m2l {
namespace {

constexpr std::size_t kOverflowAt = 2025;  // bytes of NAME records that stop the conversion of names
constexpr std::size_t kNameChars = lotus::name_record::kNameSize - 1;

using formats::le::load_u16;

// Rows are cut to the last worksheet row (unsigned: a row of 0 gives it too).
std::uint16_t worksheet_row(std::uint16_t mrl_row) {
    const auto row = static_cast<std::uint16_t>(mrl_row - 1);
    return row > kLastRow ? kLastRow : row;
}

void append_name(Conversion& c, const std::uint8_t* entry, const std::uint8_t* block, std::size_t block_size,
                 std::size_t pool) {
    namespace e = mrl::name_entry;
    namespace nr = lotus::name_record;
    std::uint8_t* rec = c.names.data() + c.names_size;
    for (std::size_t i = 0; i < nr::kRecordSize; ++i) rec[i] = 0;
    store_u16(rec, lotus::kName);
    store_u16(rec + 2, static_cast<std::uint16_t>(nr::kRecordSize - lotus::kRecordHeadSize));

    std::uint8_t* body = rec + lotus::kRecordHeadSize;
    std::size_t at = pool + load_u16(entry + e::kPoolPosition);
    for (std::size_t i = 0; i < kNameChars && at < block_size; ++i) {
        const std::uint8_t ch = block[at++];
        body[i] = ch & static_cast<std::uint8_t>(~mrl::kNameEndBit);
        if (ch & mrl::kNameEndBit) break;
    }
    body[nr::kStartColumn] = static_cast<std::uint8_t>(entry[e::kFirstColumn] - 1);
    store_u16(body + nr::kStartRow, worksheet_row(load_u16(entry + e::kFirstRow)));
    body[nr::kEndColumn] = static_cast<std::uint8_t>(entry[e::kLastColumn] - 1);
    store_u16(body + nr::kEndRow, worksheet_row(load_u16(entry + e::kLastRow)));
    c.names_size += nr::kRecordSize;
}

Step no_names(Conversion& c) {
    c.log.write(text::kNamesNoRoom);
    c.log.write(text::kNamesNoRoomEnd);
    c.log.set_error();
    return Step::Ok;
}

}  // namespace

Step convert_range_names(Conversion& c, std::uint16_t table, std::uint16_t tag) {
    std::uint16_t entry_bytes = 0;
    if (!c.reader.read_word(entry_bytes)) return Step::EndOfInput;
    const std::size_t count = entry_bytes / mrl::kNameEntrySize;
    if (count == 0) return Step::Ok;

    const std::int64_t size = static_cast<std::int64_t>(tag) - static_cast<std::int64_t>(table) - 2;
    if (size < entry_bytes || static_cast<std::uint64_t>(size) > c.reader.remaining()) return no_names(c);
    const auto block_size = static_cast<std::size_t>(size);
    const std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[block_size]);
    if (!block) return no_names(c);
    if (!c.reader.read_block(block.get(), block_size)) return Step::EndOfInput;

    for (std::size_t k = 0; k < count; ++k) {
        append_name(c, block.get() + k * mrl::kNameEntrySize, block.get(), block_size, entry_bytes);
        if (c.names_size >= kOverflowAt && k + 1 < count) {
            c.log.write(text::kNamesOverflow);
            c.log.write(text::kNamesOverflowEnd);
            c.log.set_error();
            break;
        }
    }
    return Step::Ok;
}

}  // namespace convert::m2l
