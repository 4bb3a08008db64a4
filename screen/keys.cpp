// Key codes, the push-back slot and the abandon flag.
#include "screen/keys.h"

#include "platform/terminal.h"

namespace screen {

int key_code(platform::Key key) {
    if (key.word == 0) return kInputGone;
    const int scan = key.word >> 8;
    const int ch = key.word & 0xFF;
    // Shift with an arrow, Home, End, PgUp, PgDn, Ins or Del gives the keypad
    // word with a digit (or the point): the shell takes it as the plain key,
    // never as a typed digit.
    constexpr int kKeypadScans[] = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};
    if ((key.shift & (platform::kShiftLeft | platform::kShiftRight)) != 0 && ((ch >= '0' && ch <= '9') || ch == '.'))
        for (int s : kKeypadScans)
            if (s == scan) return -scan;
    if (ch != 0) return ch;
    // Alt-1 ... Alt-9, Alt-0 (scan codes 78h to 81h) act as F1 ... F10, for
    // terminals that keep some function keys for themselves.
    if (scan >= 0x78 && scan <= 0x81) return kF1 - (scan - 0x78);
    return -scan;
}

int read_key(Screen& s) {
    if (s.keys.pending != 0) {
        int k = s.keys.pending;
        s.keys.pending = 0;
        return k;
    }
    if (s.keys.gone) return kInputGone;
    int k = key_code(platform::read_key());
    if (k == kInputGone) {
        s.keys.gone = true;
        s.keys.abandoned = true;
    }
    return k;
}

bool key_waiting(const Screen& s) { return s.keys.pending != 0 || platform::key_waiting(); }

void push_back_key(Screen& s, int code) { s.keys.pending = code; }

bool esc_waiting_abandons(Screen& s) {
    // A hang-up or termination ends the loop here as Esc does: the user is
    // gone, so no further file is handled and the shell can end.
    if (platform::end_signal() != 0) {
        abandon(s);
        return true;
    }
    if (!key_waiting(s)) return false;
    const int k = read_key(s);
    if (k == kInputGone) return true;  // read_key has abandoned
    if (k != kEscCode) return false;
    abandon(s);
    return true;
}

void abandon(Screen& s) { s.keys.abandoned = true; }

bool abandoned(const Screen& s) { return s.keys.abandoned; }

bool recover(Screen& s) {
    bool was = s.keys.abandoned;
    s.keys.abandoned = false;
    return was;
}

bool input_gone(const Screen& s) { return s.keys.gone; }

}  // namespace screen
