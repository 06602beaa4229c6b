// BIOS key codes: every code that the key decoders (the terminal's and the
// window's) produce is named here, and nothing else writes one as a number.
// A key code is scan code * 256 + character code; an extended key (a
// function or cursor key) has character 0.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace platform::keys {

inline constexpr Key kEnter = 0x1C0D;
inline constexpr Key kEsc = 0x011B;
inline constexpr Key kTab = 0x0F09;
inline constexpr Key kShiftTab = 0x0F00;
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
inline constexpr Key kF11 = 0x8500;
inline constexpr Key kF12 = 0x8600;
// The control characters that are not Ctrl + a letter, each with the scan
// code of its key: Ctrl-2 (NUL), Ctrl-\, Ctrl-], Ctrl-6 and Ctrl-minus.
inline constexpr Key kCtrl2 = 0x0300;
inline constexpr Key kCtrlBackslash = 0x2B1C;
inline constexpr Key kCtrlRightBracket = 0x1B1D;
inline constexpr Key kCtrl6 = 0x071E;
inline constexpr Key kCtrlMinus = 0x0C1F;
// The grey Enter of an enhanced keyboard's keypad as the BIOS gives it
// (scan code 0xE0, character 0x0D): no decoder produces it, but the
// programs take it as Enter.
inline constexpr Key kPadEnter = 0xE00D;

// The character bytes of the keys that have one, for the loops that look
// at key_char(k).
inline constexpr char kEnterChar = '\r';
inline constexpr char kEscChar = '\x1b';
inline constexpr char kTabChar = '\t';
inline constexpr char kBackspaceChar = '\b';

}  // namespace platform::keys

namespace platform {

namespace key_tables {

// Scan codes of a US keyboard, by the unshifted character.
struct ScanOfChar {
  char c;
  std::uint8_t scan;
};
inline constexpr ScanOfChar kUsKeyboard[] = {
    {'1', 0x02}, {'2', 0x03}, {'3', 0x04},  {'4', 0x05}, {'5', 0x06},  {'6', 0x07}, {'7', 0x08}, {'8', 0x09},
    {'9', 0x0A}, {'0', 0x0B}, {'-', 0x0C},  {'=', 0x0D}, {'q', 0x10},  {'w', 0x11}, {'e', 0x12}, {'r', 0x13},
    {'t', 0x14}, {'y', 0x15}, {'u', 0x16},  {'i', 0x17}, {'o', 0x18},  {'p', 0x19}, {'[', 0x1A}, {']', 0x1B},
    {'a', 0x1E}, {'s', 0x1F}, {'d', 0x20},  {'f', 0x21}, {'g', 0x22},  {'h', 0x23}, {'j', 0x24}, {'k', 0x25},
    {'l', 0x26}, {';', 0x27}, {'\'', 0x28}, {'`', 0x29}, {'\\', 0x2B}, {'z', 0x2C}, {'x', 0x2D}, {'c', 0x2E},
    {'v', 0x2F}, {'b', 0x30}, {'n', 0x31},  {'m', 0x32}, {',', 0x33},  {'.', 0x34}, {'/', 0x35}, {' ', 0x39},
};
// The shifted characters and the unshifted ones of the same keys.
inline constexpr char kShifted[] = "!@#$%^&*()_+{}:\"~|<>?";
inline constexpr char kUnshifted[] = "1234567890-=[];'`\\,./";

}  // namespace key_tables

// The key code a US keyboard gives for character `c` (scan code * 256 +
// character; Enter, Tab, Backspace and Esc for their control characters;
// the character alone where no key has it), usable in constant
// expressions: `case key_for_char('c'):`.
constexpr Key key_for_char(char c) {
  if (c == '\r' || c == '\n') return keys::kEnter;
  if (c == '\t') return keys::kTab;
  if (c == '\b') return keys::kBackspace;
  if (c == '\x1b') return keys::kEsc;
  const auto u = static_cast<unsigned char>(c);
  char base = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  for (int i = 0; key_tables::kShifted[i]; ++i)
    if (key_tables::kShifted[i] == c) base = key_tables::kUnshifted[i];
  for (const key_tables::ScanOfChar& e : key_tables::kUsKeyboard)
    if (e.c == base) return static_cast<Key>(e.scan << 8 | u);
  return static_cast<Key>(u);
}

// Ctrl + `letter` (a..z): the control character with the letter's scan code.
constexpr Key ctrl_key(char letter) { return static_cast<Key>((key_for_char(letter) & 0xFF00) | (letter - 'a' + 1)); }

// The two bytes of a key code: the character, and the scan code by which
// an extended key (a function or cursor key, character byte 0, or 0xE0
// for the grey keys of an enhanced keyboard) acts.
inline constexpr char key_char(Key k) { return static_cast<char>(k & 0xFF); }
inline constexpr int scan_code(Key k) { return k >> 8; }
inline constexpr bool is_extended(Key k) { return (k & 0xFF) == 0 || (k & 0xFF) == 0xE0; }

}  // namespace platform
