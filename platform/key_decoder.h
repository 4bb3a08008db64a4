#pragma once
// Terminal input bytes to PC keystroke words.
//
// One table serves every terminal the programs know (xterm-256color,
// screen-256color, tmux-256color, linux, rxvt-unicode): their sequences do not
// collide, so the same bytes mean the same key, except the Linux console's
// application keypad (set_console_keypad below). Recognised forms:
// - ASCII and control bytes (7Fh and 08h are Backspace, 00h is 0300h);
// - UTF-8 characters that code page 437 has (others are Unheld: no key, but
//   a character was typed, which a program may answer with the bell); its
//   glyphs of 01h-1Fh and 7Fh are characters (scan code 0), not control keys;
// - CSI sequences: ESC [ A..D/H/F/E (cursor keys), ESC [ n ~ (editing and
//   function keys), xterm modifiers ESC [ 1 ; m X and ESC [ n ; m ~, rxvt's
//   $ (Shift), ^ (Ctrl) and @ (Ctrl Shift) endings and ESC [ a..d (Shift with
//   an arrow), ESC [ Z (Shift Tab), ESC [ n ; m u and ESC [ 27 ; m ; n ~
//   (characters with modifiers), the Linux console's ESC [ [ A..E (F1-F5);
// - SS3 sequences: ESC O P..S (F1-F4), ESC O A..D/H/F, the application keypad
//   (ESC O k is keypad +, ESC O m keypad -, ESC O p..y the digits), rxvt's
//   ESC O a..d (Ctrl with an arrow);
// - Alt as an Esc prefix: ESC m is Alt M; ESC before a sequence adds Alt;
//   ESC Tab is Shift Tab (the Linux console's; Alt Tab has no word).
// Everything else that starts with ESC is swallowed whole, never typed.
#include <cstddef>
#include <string_view>

#include "platform/keyboard.h"

namespace platform {

struct Decoded {
    enum class Kind { Key, Swallowed, Unheld, NeedMore };
    Kind kind = Kind::NeedMore;
    std::size_t length = 0;  // bytes used (Key, Swallowed and Unheld; at least 1)
    Key key;
};

// Decodes the first key in `bytes` (not empty). `more_may_come` is true while
// the rest of a sequence may still arrive; an incomplete sequence then gives
// NeedMore. The caller passes false once no byte came for the Esc time: a
// lone ESC is then the Esc key, ESC x is Alt x, and a cut sequence is
// swallowed.
Decoded decode_key(std::string_view bytes, bool more_may_come);

// The Linux console's application keypad sends ESC O l for keypad +, ESC O S
// for keypad -, ESC O R for keypad *, ESC O Q for keypad / and ESC O P for Num
// Lock, where xterm's F1-F4 and keypad comma use the same bytes. While this is
// on (a terminal whose F1 is the console's ESC [ [ A, so these never mean F1-F4
// there), they are read as the console's keypad keys. Off by default.
void set_console_keypad(bool on);

}  // namespace platform
