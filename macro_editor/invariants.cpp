/*
 * Checks a whole edit buffer by walking its records from the start of the text to the end-of-list
 * word. The gap and the current macro's header are tested first, because the walk converts text
 * positions with them. The walk then tests each record and matches the current macro against one
 * of them. The first failure ends the check and is described in `why`.
 */
#include "macro_editor/invariants.h"

#include <algorithm>

#include "formats/mac_format.h"
#include "macro_editor/edit_buffer.h"

namespace keymix {
namespace {

// Lets a check report and return in one statement; `why` may be null.
bool fail(std::string* why, const std::string& what) {
    if (why) *why = what;
    return false;
}

// True when a word of the buffer range [from, to) is 0.
bool zero_word_in(const Editor& ed, int from, int to) {
    // An empty range holds no 0 word.
    if (from < 0 || to > kBufferSize || from >= to) return false;
    const std::uint8_t* p = ed.bytes.data() + from;
    // One byte short of `to`, so that p[1] stays inside the range.
    const std::uint8_t* const end = ed.bytes.data() + to - 1;
    for (; p < end; p += 2)
        if ((p[0] | p[1]) == 0) return true;
    return false;
}

}  // namespace

bool check_invariants(const Editor& ed, std::string* why) {
    if (ed.gap_start < 0 || ed.gap_start > ed.gap_end || ed.gap_end > kBufferSize || ed.gap_start % 2 != 0 ||
        ed.gap_end % 2 != 0)
        return fail(why, "gap out of range: gap_start=" + std::to_string(ed.gap_start) +
                             " gap_end=" + std::to_string(ed.gap_end));
    if (ed.macro_head + mac::kDescription > ed.gap_start) return fail(why, "header not before the gap");
    // The description length read here lies in the header, which the check above has placed before
    // the gap.
    if (first_key_pos(ed) > ed.gap_start) return fail(why, "gap inside the current macro's header");
    if (ed.gap_end > ed.macro_end) return fail(why, "gap after the current macro's end word");
    const int gap = ed.gap_end - ed.gap_start;
    const int text_end = kBufferSize - gap;
    // Reads by text position, as if there were no gap. With a gap from 20 to 120, position 18 is
    // byte 18 and position 20 is byte 120.
    auto at = [&](int t) { return word_at(ed, t < ed.gap_start ? t : t + gap); };
    // clang-format off
    auto byte_at = [&](int t) { return static_cast<int>(ed.bytes[static_cast<std::size_t>(t < ed.gap_start ? t : t + gap)]); };
    // clang-format on
    if (at(0) != 0) return fail(why, "no separator word at the start");
    int sep = 0;
    bool current_seen = false;
    for (int record = 0;; ++record) {
        const int key_pos = sep + mac::kSeparatorToKey;
        if (key_pos > text_end - mac::kWordSize) return fail(why, "text ends inside record " + std::to_string(record));
        // A 0 where a key word belongs ends the list, and no text may follow it.
        if (at(key_pos) == 0) {
            if (record == 0) return fail(why, "no record");
            if (key_pos != text_end - mac::kEndOfListSize) return fail(why, "end-of-list word is not the last word");
            break;
        }
        const int length = at(key_pos + mac::kLength);
        const int n = byte_at(key_pos + mac::kDescLength);
        const int end = key_pos + mac::end_word(length);
        const std::string where = " in record " + std::to_string(record);
        if (n % 2 == 0 || length % 2 != 0 || length < mac::record_length(n, 0)) return fail(why, "bad lengths" + where);
        // The end word and a word after it (the next key or the end of the list).
        if (end > text_end - 2 * mac::kWordSize) return fail(why, "record runs past the text" + where);
        // The record's words, scanned where they lie: before the gap, after it.
        const bool zero = key_pos < ed.gap_start ? zero_word_in(ed, key_pos, std::min(end, ed.gap_start)) ||
                                                       (end > ed.gap_start && zero_word_in(ed, ed.gap_end, end + gap))
                                                 : zero_word_in(ed, key_pos + gap, end + gap);
        if (zero) return fail(why, "0 word inside" + where);
        if (at(end) != 0) return fail(why, "end word not 0" + where);
        if (key_pos == ed.macro_head) {
            current_seen = true;
            // macro_end is a buffer position behind the gap, so the gap is added to the text
            // position.
            if (end + gap != ed.macro_end) return fail(why, "record length does not match the end position" + where);
        }
        // The end word serves as the separator of the next record.
        sep = end;
    }
    if (!current_seen) return fail(why, "the current macro is no record");
    return true;
}

}  // namespace keymix
