// Key codes, the push-back slot and the abandon flag.
#include "screen/keys.h"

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
    int ch = key.word & 0xFF;
    if (ch != 0) return ch;
    return -(key.word >> 8);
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
    if (!key_waiting()) return false;
    if (read_key() != kEsc) return false;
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
