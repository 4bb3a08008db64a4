/*
 * Cell helpers append finished records to one buffer in call order, and build() then goes through
 * the file twice in the same section order: first adding up sizes to fill the directory words,
 * then appending the bytes. Nothing compares the two passes, so a change to a section's size or
 * place must be made in both. build() is const and leaves the fields as they were, so a test can
 * build, change one field and build again. The pieces in namespace f return byte strings that are
 * joined with cat() and handed to formula().
 */
#pragma once
// Builds MRL files for tests, the sample files and the benchmark: the header
// of a newly written file (settings blocks, texts, range-name table, tag
// string, attribute tables), directory words computed from the sections, and
// the cell records given, framed by the begin and end markers. Any field can
// be changed before build(); raw() cells and raw range-name tables let a test
// write damaged input.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "formats/mrl_format.h"
#include "tests/support/byte_builders.h"

namespace mrltest {

using converttest::Bytes;
using converttest::put16;
using converttest::put_double;
inline void put_text(Bytes& b, std::string_view s) { b.insert(b.end(), s.begin(), s.end()); }
inline void put_bytes(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// The corners are written as given, neither sorted nor checked, so a test can describe a reversed
// range.
struct RangeName {
    std::string name;
    std::uint16_t first_row;
    std::uint8_t first_column;
    std::uint16_t last_row;
    std::uint8_t last_column;
};

// Mirel formula pieces.
namespace f {
// Lead byte, row word, column, flags. `join` is ORed into the lead byte, so it must already sit in
// its own bits and not overlap the kind or the negate bit.
inline Bytes cell(std::uint8_t join, std::uint16_t row, std::uint8_t column, std::uint8_t flags = 0,
                  bool negate = false) {
    Bytes b{static_cast<std::uint8_t>(mrl::kLeadCell | join | (negate ? mrl::kLeadNegate : 0))};
    put16(b, row);
    b.push_back(column);
    b.push_back(flags);
    return b;
}
// The same fields that cell() writes after its lead byte; range() puts two of these behind a
// single lead.
inline Bytes corner(std::uint16_t row, std::uint8_t column, std::uint8_t flags = 0) {
    Bytes b;
    put16(b, row);
    b.push_back(column);
    b.push_back(flags);
    return b;
}
// Both arguments must come from corner(): a cell() here would put a second lead byte inside the
// range.
inline Bytes range(std::uint8_t join, const Bytes& first, const Bytes& second) {
    Bytes b{static_cast<std::uint8_t>(mrl::kLeadRange | join)};
    put_bytes(b, first);
    put_bytes(b, second);
    return b;
}
// The digits get no length and no terminator; the one closing zero comes from formula(), after the
// whole code.
inline Bytes number(std::uint8_t join, std::string_view digits, bool negate = false) {
    Bytes b{static_cast<std::uint8_t>(mrl::kLeadNumber | join | (negate ? mrl::kLeadNegate : 0))};
    put_text(b, digits);
    return b;
}
// The braces make a list of two bytes, lead and code. Arguments are not included: the caller
// places them with cat().
inline Bytes function(std::uint8_t join, std::uint8_t code, bool negate = false) {
    return Bytes{static_cast<std::uint8_t>(mrl::kLeadFunction | join | (negate ? mrl::kLeadNegate : 0)), code};
}
inline Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes b;
    for (const Bytes& p : parts) put_bytes(b, p);
    return b;
}
}  // namespace f

class MrlBuilder {
public:
    std::array<std::uint8_t, mrl::kSheetSettingsSize> sheet = mrl::kNewSheetSettings;
    std::array<std::uint8_t, mrl::kColumnWidthSize> widths = mrl::kNewColumnWidths;
    std::array<std::uint8_t, mrl::kPrintSettingsSize> print = mrl::kNewPrintSettings;
    // The two bytes at kFirstCell are replaced in the output by build(), so a value set there has
    // no effect; the other bytes are written as they stand.
    std::array<std::uint8_t, mrl::kCalcSettingsSize> calc = mrl::kNewCalcSettings;
    std::string footer;  // text 9
    std::string header;  // text 10
    std::vector<RangeName> names;
    bool raw_names = false;  // use name_table as the whole table and pool
    Bytes name_table;
    // Whole records, already framed. Its size goes straight into the end offset, so raw() bytes
    // are counted too.
    Bytes cells;

    void label(std::uint16_t row, std::uint8_t column, std::string_view text, std::uint8_t type = 0) {
        Bytes body(text.begin(), text.end());
        body.push_back(0);
        cell(row, column, type, body);
    }
    void number(std::uint16_t row, std::uint8_t column, std::string_view text, std::uint16_t format = 0xFF0F) {
        Bytes body;
        put16(body, format);
        put_text(body, text);
        body.push_back(0);
        cell(row, column, mrl::kCellNumber, body);
    }
    // `value` is stored as the result without being worked out from `code`, so a test can make the
    // two disagree.
    void formula(std::uint16_t row, std::uint8_t column, const Bytes& code, double value = 0.0,
                 std::uint16_t format = 0xFF0F) {
        Bytes body;
        put16(body, format);
        put_double(body, value);
        put_bytes(body, code);
        body.push_back(0);
        cell(row, column, mrl::kCellFormula, body);
    }
    // A cell record of the given type and body, framed by its length.
    void cell(std::uint16_t row, std::uint8_t column, std::uint8_t type, const Bytes& body) {
        // The 8 is both length words (4), the row (2), the column (1) and the type (1), so the
        // length covers the whole record. The label "AB" has a 3-byte body and gets length 11 at
        // both ends. A body must stay within 65527 bytes to fit the word.
        const auto length = static_cast<std::uint16_t>(body.size() + 8);
        put16(cells, length);
        put16(cells, row);
        cells.push_back(column);
        cells.push_back(type);
        put_bytes(cells, body);
        put16(cells, length);
    }
    void raw(const Bytes& bytes) { put_bytes(cells, bytes); }

    Bytes range_name_table() const {
        if (raw_names) return name_table;
        Bytes table;
        Bytes pool;
        // Counts the entries only, not this word or the name pool after them.
        put16(table, static_cast<std::uint16_t>(names.size() * mrl::kNameEntrySize));
        for (const RangeName& n : names) {
            put16(table, n.first_row);
            table.push_back(n.first_column);
            put16(table, n.last_row);
            table.push_back(n.last_column);
            // Name offsets count from the start of the pool, not of the file: for "AB" and "C"
            // they are 0 and 2.
            put16(table, static_cast<std::uint16_t>(pool.size()));
            // The high bit on the last character ends a name, so "AB" is stored as 41 C2. An empty
            // name adds no byte and shares its offset with whatever follows.
            for (std::size_t i = 0; i < n.name.size(); ++i)
                pool.push_back(static_cast<std::uint8_t>(n.name[i] | (i + 1 == n.name.size() ? 0x80 : 0)));
        }
        // Written even without names, when the table is a zero size word and this byte.
        pool.push_back(0);
        put_bytes(table, pool);
        return table;
    }

    Bytes build() const {
        // Section offsets, in file order.
        std::array<std::uint16_t, mrl::kDirectoryWords> dir{};
        // Must equal the length of everything the second pass writes before the texts, or each
        // later offset is shifted.
        std::size_t at = mrl::kTextsOffset;
        const std::string texts[mrl::kTextCount] = {"", "", "", "", "", "", "", "", footer, header};
        for (int t = 0; t < mrl::kTextCount; ++t) {
            // Text words run downwards in the directory: text 1 is at kDirText1, and the footer (t
            // = 8) is eight words below it.
            dir[static_cast<std::size_t>(mrl::kDirText1 - t)] = static_cast<std::uint16_t>(at);
            // The extra byte is the closing zero, so an empty text still takes one byte.
            at += texts[t].size() + 1;
        }
        const Bytes table = range_name_table();
        dir[mrl::kDirRangeNames] = static_cast<std::uint16_t>(at);
        at += table.size();
        dir[mrl::kDirTagString] = static_cast<std::uint16_t>(at);
        at += mrl::kTagString.size();
        for (int t = 0; t < mrl::kAttrTables; ++t) {
            dir[static_cast<std::size_t>(mrl::kDirAttrTable1 - t)] = static_cast<std::uint16_t>(at);
            at += mrl::kAttrEntrySize;
        }
        // The begin marker starts on an even offset: a sum of 1001 gets one filler byte and the
        // marker goes to 1002. The flag is kept so that the second pass writes the same byte.
        const bool filler = at % 2 != 0;
        if (filler) ++at;
        dir[mrl::kDirBeginMarker] = static_cast<std::uint16_t>(at);
        dir[mrl::kDirFirstCell] = static_cast<std::uint16_t>(at + mrl::kMarkerSize);
        // Now the offset just past the end marker, which is the file's size. The directory words
        // have 16 bits, so the file may be at most 65534 bytes for kDirEndPlusOne to hold.
        at += 2 * mrl::kMarkerSize + cells.size();
        dir[mrl::kDirEnd] = static_cast<std::uint16_t>(at);
        dir[mrl::kDirEndPlusOne] = static_cast<std::uint16_t>(at + 1);

        Bytes b(mrl::kSignature.begin(), mrl::kSignature.end());
        for (std::uint16_t w : dir) put16(b, w);
        b.insert(b.end(), sheet.begin(), sheet.end());
        b.insert(b.end(), widths.begin(), widths.end());
        b.insert(b.end(), print.begin(), print.end());
        b.push_back(mrl::kFillerByte);
        // Patched in a copy, low byte first, because the first cell's offset is known only after
        // the first pass.
        auto calc_block = calc;
        calc_block[mrl::calc::kFirstCell] = static_cast<std::uint8_t>(dir[mrl::kDirFirstCell] & 0xFF);
        calc_block[mrl::calc::kFirstCell + 1] = static_cast<std::uint8_t>(dir[mrl::kDirFirstCell] >> 8);
        b.insert(b.end(), calc_block.begin(), calc_block.end());
        put16(b, 0);
        for (const std::string& t : texts) {
            put_text(b, t);
            b.push_back(0);
        }
        put_bytes(b, table);
        b.insert(b.end(), mrl::kTagString.begin(), mrl::kTagString.end());
        // The first pass counted kAttrTables entries of kAttrEntrySize bytes, so this array must
        // have exactly that shape.
        for (const auto& e : mrl::kNewAttrEntries) b.insert(b.end(), e.begin(), e.end());
        if (filler) b.push_back(mrl::kFillerByte);
        b.insert(b.end(), mrl::kBeginMarker.begin(), mrl::kBeginMarker.end());
        put_bytes(b, cells);
        b.insert(b.end(), mrl::kEndMarker.begin(), mrl::kEndMarker.end());
        return b;
    }

    // Section offset of a directory word in a built file.
    static std::uint16_t directory_word(const Bytes& file, int word) {
        // `word` is an index, not a byte offset: word 3 starts 6 bytes after the signature. The
        // file must be long enough, as nothing checks it.
        const std::size_t at = mrl::kSignatureSize + 2 * static_cast<std::size_t>(word);
        return static_cast<std::uint16_t>(file[at] | (file[at + 1] << 8));
    }
    // Changes the word alone and moves no section, so a test can point a directory entry at the
    // wrong place.
    static void set_directory_word(Bytes& file, int word, std::uint16_t v) {
        const std::size_t at = mrl::kSignatureSize + 2 * static_cast<std::size_t>(word);
        file[at] = static_cast<std::uint8_t>(v & 0xFF);
        file[at + 1] = static_cast<std::uint8_t>(v >> 8);
    }
};

}  // namespace mrltest
