#pragma once
// The macro file (.MAC), defined once for KEYMIX's reader, its edit buffer,
// its invariants and its prompts.
//
// A macro file is the signature "mm", one or more macro records back to back,
// and the end-of-list word 0. Every number is a little-endian 16-bit word. A
// record is:
//
//   key               word     the keystroke that starts the macro; never 0
//   record length L   word     bytes from this field up to, not including,
//                              the end word
//   description n     byte     number of description bytes; always odd, so
//                              that every keystroke lies on an even offset
//   description       n bytes
//   keystrokes        words    none of them 0; there may be none
//   end word          word     0
//
// So L = 3 + n + 2 * keystrokes, and a whole record, key to end word, takes
// L + 4 bytes. In KEYMIX's edit buffer the signature is replaced by a 0 word,
// so that every record follows a 0 word: the separator (the former signature
// before the first record, the end word of the record before every other).
//
// This header is the layout alone: KEYMIX includes it, and no CELLBRG code
// uses it.
#include <cstddef>
#include <cstdint>
#include <span>

#include "formats/little_endian.h"
namespace mac {

constexpr int kWordSize = 2;

// ---- The file --------------------------------------------------------------

constexpr std::uint16_t kSignature = 0x6D6D;  // "mm"
constexpr int kSignatureSize = kWordSize;
constexpr int kEndOfListSize = kWordSize;
constexpr int kFirstRecord = kSignatureSize;  // file offset of the first record's key

// ---- A record: offsets from its key ----------------------------------------

constexpr int kKey = 0;
constexpr int kLength = kKey + kWordSize;         // record length L; L counts from here
constexpr int kDescLength = kLength + kWordSize;  // n, one byte
constexpr int kDescription = kDescLength + 1;     // n bytes
constexpr int first_keystroke(int n) { return kDescription + n; }
// The part of L before the description: the length word and the length byte.
constexpr int kLengthBeforeDescription = kDescription - kLength;
constexpr int record_length(int n, int keystrokes) { return kLengthBeforeDescription + n + kWordSize * keystrokes; }
// The end word lies at the length field + L; the next record's key follows it.
constexpr int end_word(int length) { return kLength + length; }
// Bytes of a whole record, key to end word.
constexpr int record_size(int length) { return end_word(length) + kWordSize; }
// Words of a description of n bytes with its length byte (n odd: no half word;
// n = 255 gives 128).
constexpr int description_words(int n) { return (n + 1) / 2; }

// In the edit buffer: from a separator word to the record after it.
constexpr int kSeparatorToKey = kWordSize;

// The smallest record (a one-byte description, no keystroke) and file.
constexpr int kMinRecordSize = record_size(record_length(1, 0));
constexpr int kMinFileSize = kSignatureSize + kMinRecordSize + kEndOfListSize;

static_assert(kLength == 2 && kDescLength == 4 && kDescription == 5, "the record's fields");
static_assert(first_keystroke(3) % kWordSize == 0, "an odd description ends on a word boundary");
static_assert(record_length(3, 2) == 2 + (1 + 3) + 2 * 2, "L counts its own field, n, the description and keys");
static_assert(record_size(record_length(3, 2)) == 14, "key, L, n, \"Go \", two keystrokes, end word");
static_assert(kMinRecordSize == 8 && kMinFileSize == 12);
static_assert(description_words(255) == 128);

// ---- Reading a file image ----------------------------------------------------

// Reads bytes and words at positions of a file image; a read that would pass
// its end gives false and leaves `out` as it was.
struct SpanReader {
    std::span<const std::uint8_t> data;

    bool byte(std::size_t pos, int& out) const {
        if (pos >= data.size()) return false;
        out = data[pos];
        return true;
    }
    bool word(std::size_t pos, int& out) const {
        if (pos > data.size() || data.size() - pos < static_cast<std::size_t>(kWordSize)) return false;
        out = formats::le::load_u16(data.data() + pos);
        return true;
    }
};

}  // namespace mac
