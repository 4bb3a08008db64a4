#pragma once
// Keystroke words and their names.
//
// A keystroke word holds the keyboard's scan code in the high byte and the
// character code (code page 437) in the low byte, as the PC keyboard service
// gives it. Every keystroke of a macro and every macro's starting key is one
// such word. Names are what the editor shows for a word: a printable character
// stands for itself, every other key is a bracketed name ("<F1>", "<Ctl A>").
#include <cstdint>
#include <string>

#include "platform/keyboard.h"

namespace keymix {

// The area every caller passes to key_name(); the longest name has 11 characters.
constexpr int kNameArea = 20;

// Writes the name of `word` followed by a 0 byte into `out`, using at most
// `capacity` bytes (the terminator included; when the capacity runs out,
// writing stops there without a terminator). Returns the number of name
// characters written.
int key_name(std::uint16_t word, char* out, int capacity);

// The whole name as a string of code page 437 bytes.
std::string key_name(std::uint16_t word);

// Number of characters of the name of `word`.
int key_name_width(std::uint16_t word);

// The word the editor's main loop works with: Shift held with a key of scan
// code 47h to 7Fh that carries a character (the numeric keypad) is stored as
// scan code + 3Eh with character 0, so Shift + keypad keys are never commands.
std::uint16_t recode_key(platform::Key key);

}  // namespace keymix
