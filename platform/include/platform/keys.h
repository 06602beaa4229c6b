// BIOS key codes used by the package.
#pragma once

#include "platform/console.h"

namespace platform::keys {

inline constexpr Key kEnter = 0x1C0D;
inline constexpr Key kEsc = 0x011B;
inline constexpr Key kTab = 0x0F09;
inline constexpr Key kBackspace = 0x0E08;
inline constexpr Key kUp = 0x4800;
inline constexpr Key kDown = 0x5000;
inline constexpr Key kLeft = 0x4B00;
inline constexpr Key kRight = 0x4D00;
inline constexpr Key kHome = 0x4700;
inline constexpr Key kEnd = 0x4F00;
inline constexpr Key kPgUp = 0x4900;
inline constexpr Key kPgDn = 0x5100;
inline constexpr Key kIns = 0x5200;
inline constexpr Key kDel = 0x5300;
inline constexpr Key kF1 = 0x3B00;
inline constexpr Key kF2 = 0x3C00;
inline constexpr Key kF3 = 0x3D00;
inline constexpr Key kF4 = 0x3E00;
inline constexpr Key kF5 = 0x3F00;
inline constexpr Key kF6 = 0x4000;
inline constexpr Key kF7 = 0x4100;
inline constexpr Key kF8 = 0x4200;
inline constexpr Key kF9 = 0x4300;
inline constexpr Key kF10 = 0x4400;

}  // namespace platform::keys

namespace platform {

// The key code a US keyboard gives for character `c` (scan code * 256 +
// character; Enter, Tab, Backspace and Esc for their control characters).
Key key_for_char(char c);

// The two bytes of a key code: the character, and the scan code by which
// an extended key (a function or cursor key, character byte 0, or 0xE0
// for the grey keys of an enhanced keyboard) acts.
inline constexpr char key_char(Key k) { return static_cast<char>(k & 0xFF); }
inline constexpr int scan_code(Key k) { return k >> 8; }
inline constexpr bool is_extended(Key k) { return (k & 0xFF) == 0 || (k & 0xFF) == 0xE0; }

}  // namespace platform
