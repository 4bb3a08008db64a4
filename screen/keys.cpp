// Key codes, the push-back slot and the abandon flag.
#include "screen/keys.h"

#include "platform/terminal.h"

namespace screen {
namespace {

struct KeyState {
    int pending = 0;
    bool abandoned = false;
    bool gone = false;
};

KeyState g_keys;

}  // namespace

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

int read_key() {
    if (g_keys.pending != 0) {
        int k = g_keys.pending;
        g_keys.pending = 0;
        return k;
    }
    if (g_keys.gone) return kInputGone;
    int k = key_code(platform::read_key());
    if (k == kInputGone) {
        g_keys.gone = true;
        g_keys.abandoned = true;
    }
    return k;
}

bool key_waiting() { return g_keys.pending != 0 || platform::key_waiting(); }

void push_back_key(int code) { g_keys.pending = code; }

bool esc_waiting_abandons() {
    // A hang-up or termination ends the loop here as Esc does: the user is
    // gone, so no further file is handled and the shell can end.
    if (platform::end_signal() != 0) {
        abandon();
        return true;
    }
    if (!key_waiting()) return false;
    const int k = read_key();
    if (k == kInputGone) return true;  // read_key has abandoned
    if (k != kEscCode) return false;
    abandon();
    return true;
}

void abandon() { g_keys.abandoned = true; }

bool abandoned() { return g_keys.abandoned; }

bool recover() {
    bool was = g_keys.abandoned;
    g_keys.abandoned = false;
    return was;
}

bool input_gone() { return g_keys.gone; }

void reset_keys() { g_keys = KeyState{}; }

}  // namespace screen
