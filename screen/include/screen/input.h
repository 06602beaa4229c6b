// Keys, menus, yes/no prompts and field editors.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "screen/window.h"

namespace screen {

using platform::Key;

// The answer of a NO / YES box, with the values the box has always
// returned (0, 1, 2: Esc, then the items in their order).
enum class Answer { kEsc = 0, kNo = 1, kYes = 2 };

// What read_key_or_mouse returns for a mouse button: the right button
// stands for a carriage return (so it chooses, as Enter does), the left one
// for code 1.  No key of the keyboard has either code.
enum MouseButtonKey : Key { kLeftButton = 1, kRightButton = 13 };

// A held left button acts again as a held key repeats: after the first
// delay, then at every interval.
inline constexpr int kButtonRepeatDelayMs = 500;
inline constexpr int kButtonRepeatIntervalMs = 100;

// Waits for a key (keyboard only).
Key read_key();
// Waits for a key or a mouse button (the right one is tested first).  The
// right button counts once per press, however long it is held, so that one
// click answers one question; the left button counts when it goes down and
// then repeats while it is held.
Key read_key_or_mouse();

// Highlight-bar menu in `win`: 0 for Esc, else the 1-based item chosen.
int menu_select(TextWindow* win, int count, const std::vector<std::string>& items);
// The same with item `first` (1..count) highlighted at the start, for a
// menu shown again after a choice; an item below the last inner row
// starts on that row, the items above it scrolled away.
int menu_select(TextWindow* win, int count, const std::vector<std::string>& items, int first);
// NO / YES box at (row, col); NO is highlighted first.
Answer ask_yes_no(int row, int col, std::string_view question);

// Line editors at the hardware cursor; return Enter or Esc.
Key edit_number(std::string& buf, int width);
Key edit_text(std::string& buf, int width);
// Shows `buf` in the field at the cursor (at most `width` characters).
void show_field(const std::string& buf, int width);
// edit_text on the rest of the window-cursor line.
Key window_input(TextWindow* win, std::string& buf);
// 16-bit integer field: 0 when Esc ended the edit, else the ending key.
int input_int(std::string& buf, int width, std::int16_t* value);
// Single-precision field within lo..hi (inclusive): 0 for Esc, else the key.
// A value refused beeps and is edited again; `refused`, when given, is
// told the value as typed (infinite beyond single precision) after the
// beep, so that the caller can say why.
int input_real(std::string& buf, int width, float* value, double lo, double hi,
               const std::function<void(double typed)>& refused = {});

void beep();
// Reads keys until one whose character byte is 13 (Enter) comes; the
// other keys are dropped without a sound.
void wait_for_enter();

// The three scratch buffers of the field editors (1: conductor count and
// typed file names, 2: matrix and line-length fields, 3: time fields),
// kept in the screen context.
std::string& field_buffer(int which);

}  // namespace screen
