#pragma once
// The screen's part of the run's state, in one record: the writer's position,
// attributes and flags, the key slot and the abandon flag, the text on the
// message line and the line editor's upper-casing switch. The shell's session
// (shell/session.h) holds it, with the panel's part (panel/panel.h); every
// procedure of screen/ is given it by reference. A record made anew is the
// state before the video initialisation, with an empty slot and no flags.
#include <cstdint>
#include <string>

namespace screen {

struct ScreenState {
    std::uint16_t write_pos = 0;
    std::uint8_t mono_attr = 0x07;
    std::uint8_t colour_attr = 0x07;
    std::uint8_t colour_flag = 0;  // 1: colour attributes (video mode 3); 0: monochrome (mode 7)
    char snow_flag = 'Y';          // 'Y': no waiting for the retrace
    std::uint8_t saved_mode = 0;
    std::uint8_t saved_page = 0;
};

// The push-back slot and the flags of the recovery point (keys.h).
struct KeyState {
    int pending = 0;
    bool abandoned = false;
    bool gone = false;
};

// The text on the message line, as given: a head and a tail kept whole around
// a name that may be cut (prompts.h).
struct Message {
    std::string head, name, tail;
    bool empty() const { return head.empty() && name.empty() && tail.empty(); }
};

struct Screen {
    ScreenState writer;
    KeyState keys;
    Message message;
    bool upper_casing = false;  // the line editor upper-cases ordinary keys
};

}  // namespace screen
