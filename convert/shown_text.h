#pragma once
// Names as they go to standard error: a control character (a line end, Esc,
// BEL, DEL) becomes "?", so a hostile name can neither break the one line it
// is given nor send a terminal sequence. The logs keep the name's own bytes.
#include <string>
#include <string_view>

namespace convert {

inline char shown_byte(char c) { return (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c; }

inline std::string shown(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = shown_byte(c);
    return s;
}

}  // namespace convert
