#pragma once
// Editing text that names files: names and commands are bytes (normally
// UTF-8), the page shows code page 437. The line editor works on the glyphs;
// what the user left untouched keeps its bytes exactly (a name with
// characters the page cannot show still names its file), and what was typed
// becomes UTF-8.
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"

namespace panel {

// The glyphs of `bytes` as the page shows them, and where each glyph's bytes
// begin (one more entry: the end).
struct GlyphText {
    std::string glyphs;
    std::vector<std::size_t> starts;
};
GlyphText glyph_text(std::string_view bytes);

// The bytes after `glyphs` (the edited form of `before`) replaced its glyphs:
// the common beginning and end keep the bytes of `before`, the rest is the
// edited glyphs as UTF-8.
std::string bytes_after_edit(std::string_view before, std::string_view glyphs);

// Runs the line editor at the write position on `bytes`, the cursor at the
// end; the result replaces `bytes` whatever key ended the editing. Returns
// that key.
int edit_bytes(screen::Screen& s, std::string& bytes, int width, int max_len);

}  // namespace panel
