#pragma once
// The keystroke words the editor acts on, by name: the keys of command mode
// and of its prompts. A word holds the scan code in the high byte and the
// character in the low byte (keystroke_names.h).
#include <cstdint>

namespace keymix::keys {

constexpr std::uint16_t kEsc = 0x011B;
constexpr std::uint16_t kBackspace = 0x0E08;
constexpr std::uint16_t kUpperI = 0x1749;
constexpr std::uint16_t kLowerI = 0x1769;
constexpr std::uint16_t kEnter = 0x1C0D;
constexpr std::uint16_t kF1 = 0x3B00;
constexpr std::uint16_t kF2 = 0x3C00;
constexpr std::uint16_t kF3 = 0x3D00;
constexpr std::uint16_t kF4 = 0x3E00;
constexpr std::uint16_t kF5 = 0x3F00;
constexpr std::uint16_t kF6 = 0x4000;
constexpr std::uint16_t kF7 = 0x4100;
constexpr std::uint16_t kF8 = 0x4200;
constexpr std::uint16_t kF9 = 0x4300;
constexpr std::uint16_t kF10 = 0x4400;
constexpr std::uint16_t kUp = 0x4800;
constexpr std::uint16_t kGreyMinus = 0x4A2D;
constexpr std::uint16_t kLeft = 0x4B00;
constexpr std::uint16_t kRight = 0x4D00;
constexpr std::uint16_t kGreyPlus = 0x4E2B;
constexpr std::uint16_t kDown = 0x5000;
constexpr std::uint16_t kIns = 0x5200;
constexpr std::uint16_t kDel = 0x5300;
constexpr std::uint16_t kAltF7 = 0x6E00;
constexpr std::uint16_t kCtrlPgDn = 0x7600;
constexpr std::uint16_t kCtrlPgUp = 0x8400;

}  // namespace keymix::keys
