/*
 * Edits a byte string as code page 437 glyphs while untouched characters keep their exact bytes.
 * The string is cut into characters, recording each one's glyph and start offset. After the edit,
 * old and new glyphs are compared from both ends, and just the differing middle is converted back
 * to UTF-8.
 */
#include "panel/text_edit.h"

#include <algorithm>

#include "panel/entries.h"
#include "platform/cp437.h"
#include "screen/line_editor.h"

namespace panel {

GlyphText glyph_text(std::string_view bytes) {
    GlyphText g;
    std::size_t i = 0;
    while (i < bytes.size()) {
        g.starts.push_back(i);
        const int len = platform::utf8_length(static_cast<std::uint8_t>(bytes[i]));
        char32_t c = 0;
        const bool whole = len > 0 && i + static_cast<std::size_t>(len) <= bytes.size() &&
                           platform::decode_utf8(bytes.substr(i, static_cast<std::size_t>(len)), c);
        // A malformed or cut-off sequence advances by one byte, so the loop still ends.
        const std::size_t n = whole ? static_cast<std::size_t>(len) : 1;
        g.glyphs += display_text(bytes.substr(i, n));
        i += n;
    }
    // The closing offset makes starts[glyph count] valid, which an empty tail needs.
    g.starts.push_back(bytes.size());
    return g;
}

std::string bytes_after_edit(std::string_view before, std::string_view glyphs) {
    const GlyphText old = glyph_text(before);
    const std::string_view shown = old.glyphs;
    if (shown == glyphs) return std::string(before);
    std::size_t head = 0;
    while (head < shown.size() && head < glyphs.size() && shown[head] == glyphs[head]) ++head;
    // Limited to what head left, so no glyph counts twice: "aa" edited to "aaa" gives head 2, tail
    // 0 and inserts one "a".
    std::size_t tail = 0;
    while (tail < shown.size() - head && tail < glyphs.size() - head &&
           shown[shown.size() - 1 - tail] == glyphs[glyphs.size() - 1 - tail])
        ++tail;
    std::string out(before.substr(0, old.starts[head]));
    out += platform::cp437_to_utf8(glyphs.substr(head, glyphs.size() - head - tail));
    out += before.substr(old.starts[shown.size() - tail]);
    return out;
}

int edit_bytes(screen::Screen& s, std::string& bytes, int width, int max_len) {
    std::string glyphs = glyph_text(bytes).glyphs;
    const int key = screen::line_editor(s, glyphs, width, static_cast<int>(glyphs.size()), max_len);
    bytes = bytes_after_edit(bytes, glyphs);
    return key;
}

}  // namespace panel
