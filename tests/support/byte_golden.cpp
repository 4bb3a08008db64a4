/*
 * Finds the first byte where a produced file and the expected one part, and puts it in words for a
 * test's failure message. The difference is found first; its offset then goes to a walker for the
 * file's layout, which steps through the expected file from its start until it reaches the record
 * or section holding that offset. The walkers share no state and bound their reads by the file's
 * size, so cut-off files can be described too.
 */
#include "tests/support/byte_golden.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "formats/lotus_format.h"
#include "formats/mac_format.h"
#include "formats/mrl_format.h"

namespace testsupport {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian: bytes 34 12 give 1234h. A word not wholly inside the file reads as 0, which the
// macro and cell record walks take as the end of their list.
std::size_t word_at(const Bytes& b, std::size_t at) {
    return at + 1 < b.size() ? static_cast<std::size_t>(b[at] | (b[at + 1] << 8)) : 0;
}

// `digits` is a minimum width, filled with zeros: 15 with 4 digits gives 000F, while a larger
// value is written in full.
std::string hex(std::size_t v, int digits) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%0*zX", digits, v);
    return buf;
}

// The name carries its own trailing space, so an unknown type leaves no gap in the sentence built
// around it.
std::string lotus_kind(std::size_t type) {
    for (const lotus::RecordKind& k : lotus::kRecordKinds)
        if (k.type == type) return std::string(k.name) + " ";
    return "";
}

// Steps from record to record by the length in each head, which counts the body only. With a
// 4-byte head, a first record of length 2 ends at 6, so offset 5 is byte 1 of its body.
std::string locate_lotus(const Bytes& b, std::size_t offset) {
    std::size_t at = 0;
    for (int index = 0; at + lotus::kRecordHeadSize <= b.size(); ++index) {
        const std::size_t type = word_at(b, at);
        const std::size_t length = word_at(b, at + 2);
        const std::size_t end = at + lotus::kRecordHeadSize + length;
        // A record that claims to run past the end of the file takes every remaining offset, as no
        // later record can be found from it.
        if (offset < end || end > b.size()) {
            std::string where = "record " + std::to_string(index) + " " + lotus_kind(type) + "(type " + hex(type, 4) +
                                "h, length " + std::to_string(length) + ") at offset " + std::to_string(at);
            if (offset < at + lotus::kRecordHeadSize) return where + ", in its type and length";
            return where + ", byte " + std::to_string(offset - at - lotus::kRecordHeadSize) + " of its body";
        }
        at = end;
    }
    return "after the last whole record (offset " + std::to_string(at) + ")";
}

std::string locate_mac(const Bytes& b, std::size_t offset) {
    if (offset < static_cast<std::size_t>(mac::kFirstRecord)) return "the signature";
    std::size_t at = mac::kFirstRecord;
    for (int index = 0; at + mac::kWordSize <= b.size(); ++index) {
        const std::size_t key = word_at(b, at);
        // A zero key ends the list, so an offset beyond this word is reported as the word too.
        if (key == 0) return "the end-of-list word at offset " + std::to_string(at);
        const std::size_t length = word_at(b, at + mac::kLength);
        const std::size_t end = at + static_cast<std::size_t>(mac::record_size(static_cast<int>(length)));
        if (offset < end || end > b.size()) {
            const std::size_t in = offset - at;
            // The description's length is a single byte, and it decides where the keystrokes
            // begin. The tests below run in file order, so the first that holds names the field;
            // what is left is the record's last word.
            const std::size_t n = at + mac::kDescLength < b.size() ? b[at + mac::kDescLength] : 0;
            const char* field = in < static_cast<std::size_t>(mac::kLength)        ? "its key"
                                : in < static_cast<std::size_t>(mac::kDescLength)  ? "its record length"
                                : in < static_cast<std::size_t>(mac::kDescription) ? "its description length"
                                : in < mac::kDescription + n                       ? "its description"
                                : in + mac::kWordSize < end - at                   ? "its keystrokes"
                                                                                   : "its end word";
            return "macro record " + std::to_string(index) + " (key " + hex(key, 4) + "h, length " +
                   std::to_string(length) + ") at offset " + std::to_string(at) + ", byte " + std::to_string(in) +
                   ", in " + field;
        }
        at = end;
    }
    return "after the last whole record (offset " + std::to_string(at) + ")";
}

std::string locate_mrl(const Bytes& b, std::size_t offset) {
    using namespace mrl;
    const std::size_t base = kSignatureSize;
    if (offset < base) return "the signature block";
    if (b.size() < base + kDirectorySize) return "the section directory (the file ends inside it)";
    // A directory word counts from the end of the signature, so the base is added to get a file
    // offset.
    auto dir = [&](int word) { return base + word_at(b, base + 2 * static_cast<std::size_t>(word)); };
    std::vector<std::pair<std::size_t, std::string>> sections = {
        {base, "the section directory"},
        {base + kSheetSettingsOffset, "the sheet settings"},
        {base + kColumnWidthOffset, "the column widths"},
        {base + kPrintSettingsOffset, "the print settings"},
        {base + kFillerOffset, "the filler byte"},
        {base + kCalcSettingsOffset, "the calculation settings"},
        {base + kZeroWordOffset, "the zero word"},
        {base + kTextsOffset, "the texts"},
        {dir(kDirRangeNames), "the range names"},
        {dir(kDirTagString), "the tag string"},
        {dir(kDirAttrTable1), "attribute table 1"},
        {dir(kDirAttrTable2), "attribute table 2"},
        {dir(kDirAttrTable3), "attribute table 3"},
        {dir(kDirAttrTable4), "attribute table 4"},
        {dir(kDirBeginMarker), "the begin marker"},
    };
    // clang-format off
    std::stable_sort(sections.begin(), sections.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    // clang-format on
    const std::size_t first_cell = dir(kDirFirstCell);
    // When the cell records would start at or past the end of the file, every offset is described
    // by section instead.
    if (offset < first_cell || first_cell >= b.size()) {
        std::string name = "the section directory";
        std::size_t start = base;
        // The last section starting at or before the offset wins. The stable sort keeps sections
        // with equal starts in their listed order, so an empty one gives way to the one listed
        // after it.
        for (const auto& [s, n] : sections) {
            if (s <= offset) {
                start = s;
                name = n;
            }
        }
        return name + " (from offset " + std::to_string(start) + "), byte " + std::to_string(offset - start) + " of it";
    }
    std::size_t at = first_cell;
    for (int index = 0; at + 2 <= b.size(); ++index) {
        // Unlike a Lotus length, this one counts the whole record, its own two bytes included.
        // Zero has to end the walk, since adding it would never move on.
        const std::size_t length = word_at(b, at);
        if (length == 0) return "the end marker at offset " + std::to_string(at);
        if (offset < at + length || at + length > b.size()) {
            return "cell record " + std::to_string(index) + " (row " + std::to_string(word_at(b, at + 2)) +
                   ", column " + std::to_string(at + 4 < b.size() ? b[at + 4] : 0) + ", type " +
                   hex(at + 5 < b.size() ? b[at + 5] : 0, 2) + "h, length " + std::to_string(length) + ") at offset " +
                   std::to_string(at) + ", byte " + std::to_string(offset - at) + " of it";
        }
        at += length;
    }
    return "after the cell records (offset " + std::to_string(at) + ")";
}

// Shows up to 8 bytes before the offset and 8 from it on, the one at the offset in brackets:
// offset 20 of a long file shows 12 to 27. If the file stops before the offset, [end] stands in
// its place.
std::string around(const Bytes& b, std::size_t offset) {
    const std::size_t from = offset >= 8 ? offset - 8 : 0;
    const std::size_t to = std::min(b.size(), offset + 8);
    std::string s = "offset " + std::to_string(from) + ":";
    for (std::size_t i = from; i < to; ++i) s += (i == offset ? " [" : " ") + hex(b[i], 2) + (i == offset ? "]" : "");
    if (offset >= b.size()) s += " [end]";
    return s;
}

}  // namespace

std::string locate(const Bytes& file, std::size_t offset, Layout layout) {
    switch (layout) {
    case Layout::Lotus: return locate_lotus(file, offset);
    case Layout::Mrl: return locate_mrl(file, offset);
    case Layout::Mac: return locate_mac(file, offset);
    case Layout::Plain: break;
    }
    return {};
}

std::string describe_difference(const Bytes& actual, const Bytes& expected, Layout layout) {
    // Stops at the end of the shorter file, so when one is the beginning of the other, the offset
    // is the shorter one's size.
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (a == actual.end() && e == expected.end()) return {};
    const auto offset = static_cast<std::size_t>(a - actual.begin());
    std::string s = "the bytes differ first at offset " + std::to_string(offset) + " (" + hex(offset, 4) + "h)";
    // The place is looked up in the expected file, because a wrong length in the actual one would
    // lead the walk astray.
    if (layout != Layout::Plain) s += ", in " + locate(expected, offset, layout) + " of the expected file";
    s += "\n  expected (" + std::to_string(expected.size()) + " bytes) " + around(expected, offset);
    s += "\n  actual   (" + std::to_string(actual.size()) + " bytes) " + around(actual, offset);
    return s;
}

}  // namespace testsupport
