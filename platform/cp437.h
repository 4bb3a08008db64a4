#pragma once
// Code page 437, the character set of the text page, and UTF-8 text.
// Every one of the 256 bytes shows a glyph (0x00 shows as a blank, 0x01-0x1F
// and 0x7F as the PC's symbols); Unicode characters that code page 437 lacks
// have no byte.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode character the byte shows.
char32_t cp437_to_unicode(std::uint8_t byte);

// The byte showing `c`, or -1 when code page 437 has no such glyph. Printable
// ASCII maps to itself; control characters have no byte (they are keys).
int unicode_to_cp437(char32_t c);

// Appends `c` encoded as UTF-8.
void append_utf8(std::string& out, char32_t c);

// Length of the UTF-8 sequence a lead byte starts (1 to 4), or 0 for a byte
// that cannot start one.
int utf8_length(std::uint8_t lead);

// Decodes one UTF-8 character at the start of `bytes` (which must hold at
// least utf8_length of its first byte). False for a malformed or overlong
// sequence or a surrogate.
bool decode_utf8(std::string_view bytes, char32_t& out);

// Code page 437 bytes as UTF-8 text.
std::string cp437_to_utf8(std::string_view bytes);

}  // namespace platform
