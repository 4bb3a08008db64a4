// Range names, each decoded by the reading's decoder and mapped at once into
// the MRL range-name table and name pool, both kept sorted while names are
// added: the entries by their range (first row, first column, last row, last
// column), the names by their characters. Both start with the predefined name
// "All".
#include <algorithm>
#include <cstring>
#include <string_view>

#include "convert/listing/lotus_names.h"
#include "convert/lotus_to_mrl/conversion.h"
#include "formats/little_endian.h"
#include "formats/lotus_format.h"

namespace convert::l2m {
namespace {

// Characters a Mirel name cannot hold; each is stored as "_". So is every
// character of 80h or more, since bit 7 marks the end of a name in the pool.
constexpr std::string_view kReplaced = "&()*+,-./:<=>^|";
constexpr std::uint8_t kReplacement = '_';
constexpr std::size_t kEntriesAt = 2;  // after the length word

std::uint8_t name_char(std::uint8_t ch) {
    if (ch >= 0x80 || kReplaced.find(static_cast<char>(ch)) != std::string_view::npos) return kReplacement;
    return ch;
}

struct Range {
    std::uint16_t first_row;
    std::uint8_t first_column;
    std::uint16_t last_row;
    std::uint8_t last_column;
    bool operator<(const Range& o) const {
        if (first_row != o.first_row) return first_row < o.first_row;
        if (first_column != o.first_column) return first_column < o.first_column;
        if (last_row != o.last_row) return last_row < o.last_row;
        return last_column < o.last_column;
    }
};

using formats::le::load_u16;
// The low 16 bits of v.
void put_word(std::uint8_t* p, std::size_t v) { formats::le::store_u16(p, static_cast<std::uint16_t>(v)); }

Range range_at(const std::uint8_t* e) {
    using namespace mrl::name_entry;
    return Range{load_u16(e + kFirstRow), e[kFirstColumn], load_u16(e + kLastRow), e[kLastColumn]};
}

// Length of the pool name starting at `at` (up to its bit-7 character).
std::size_t pool_name_length(const HeaderTables& t, std::size_t at) {
    std::size_t n = 0;
    while (at + n < t.pool_last && (t.pool[at + n] & mrl::kNameEndBit) == 0) ++n;
    return n + 1;
}

// True when the new name goes in front of the pool name: it does not exceed
// it at the first differing character, comparing 7-bit codes over the
// shorter length (agreeing names count as not exceeded).
bool goes_before(const std::uint8_t* name, std::size_t length, const std::uint8_t* other, std::size_t other_length) {
    const std::size_t n = std::min(length, other_length);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t a = name[i] & 0x7F, b = other[i] & 0x7F;
        if (a != b) return a < b;
    }
    return true;
}

}  // namespace

bool add_range_name(Conversion& c, const Record& r) {
    listing::NameRead read{};
    if (!listing::take_lotus_name(r, read)) return true;
    HeaderTables& t = c.tables;
    std::uint8_t name[lotus::name_record::kNameSize];
    const std::size_t length = read.name.size();
    if (length == 0) return true;  // an empty name is not added
    for (std::size_t i = 0; i < length; ++i) name[i] = name_char(static_cast<std::uint8_t>(read.name[i]));
    name[length - 1] |= mrl::kNameEndBit;

    const Range range{static_cast<std::uint16_t>(read.first_row + 1), mrl_column(read.first_column),
                      static_cast<std::uint16_t>(read.last_row + 1), mrl_column(read.last_column)};

    // The entry goes after every entry that is not greater than it.
    std::size_t entry = kEntriesAt;
    while (entry < t.names_last && !(range < range_at(&t.names[entry]))) entry += mrl::kNameEntrySize;

    std::size_t place = 0;
    while (place < t.pool_last) {
        const std::size_t n = pool_name_length(t, place);
        if (goes_before(name, length, &t.pool[place], n)) break;
        place += n;
    }

    if (t.names_last + mrl::kNameEntrySize >= kNameTableSize) return fatal_exit(c, kRangeNamesStack);
    std::memmove(&t.names[entry + mrl::kNameEntrySize], &t.names[entry], t.names_last + 1 - entry);
    t.names_last += mrl::kNameEntrySize;
    for (std::size_t e = kEntriesAt; e < t.names_last; e += mrl::kNameEntrySize) {
        std::uint8_t* offset = &t.names[e + mrl::name_entry::kPoolPosition];
        if (e != entry && load_u16(offset) >= place) put_word(offset, load_u16(offset) + length);
    }
    std::uint8_t* p = &t.names[entry];
    put_word(p + mrl::name_entry::kFirstRow, range.first_row);
    p[mrl::name_entry::kFirstColumn] = range.first_column;
    put_word(p + mrl::name_entry::kLastRow, range.last_row);
    p[mrl::name_entry::kLastColumn] = range.last_column;
    put_word(p + mrl::name_entry::kPoolPosition, place);
    put_word(&t.names[0], t.names_last + 1 - kEntriesAt);

    if (t.pool_last + length >= kNamePoolSize) return fatal_exit(c, kRangeNamesStack);
    std::memmove(&t.pool[place + length], &t.pool[place], t.pool_last + 1 - place);
    std::memcpy(&t.pool[place], name, length);
    t.pool_last += length;
    return true;
}

}  // namespace convert::l2m
