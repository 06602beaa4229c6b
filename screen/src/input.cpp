// Keys, mouse menus, yes/no prompts and the field editors.
#include "screen/input.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/console.h"
#include "platform/keys.h"
#include "screen/context.h"

namespace screen {

namespace keys = platform::keys;

namespace {

// Turns key presses and mouse buttons into menu choices, yes/no answers and edited field values.
// menu_select acts on what read_key_or_mouse returns, while the field editors read the keyboard
// alone. edit_number and edit_text are thin wrappers around edit_field, and input_int and
// input_real add formatting, parsing and limits around edit_number. The field routines take their
// position from the hardware cursor at entry, so the caller must place it first. Mouse state and
// scratch buffers live in the screen context between calls.
constexpr int kPollMs = 10;

Mouse& mouse() { return context().mouse; }

// The character byte of a key, unsigned as the code page 437 tables take it.
std::uint8_t char_byte(Key k) { return static_cast<std::uint8_t>(platform::key_char(k)); }

// Writes `ch` at (row, col) keeping the cell's attribute.
void write_char(int row, int col, std::uint8_t ch) {
  const char c = static_cast<char>(ch);
  write_over(row, col, std::string_view(&c, 1));
}

void blank_field(int row, int start, int end) {
  for (int c = start; c < end; ++c) write_char(row, c, ' ');
}

// The editing loop shared by the number and text editors.  `accept`
// judges a character byte.
template <typename Accept>
Key edit_field(std::string& buf, int width, bool show_first, Accept accept) {
  const int row = platform::cursor_row();
  const int start = platform::cursor_col();
  const int end = start + width;
  if (show_first) show_field(buf, width);
  // The first key is read apart from the loop: Enter or Esc here returns with buf as it was, so a
  // value shown can be accepted unchanged.
  Key k = read_key();
  if (k == keys::kEnter || k == keys::kEsc) return k;
  // Any other first key empties the field and is then handled by the loop, so typing 7 over a
  // shown 12 leaves 7, not 127.
  blank_field(row, start, end);
  buf.clear();
  platform::set_cursor(row, start);
  for (;; k = read_key()) {
    // The cursor column is the insertion point and runs in step with buf: col - start equals the
    // number of characters typed.
    const int col = platform::cursor_col();
    if (k == keys::kEnter || k == keys::kEsc) return k;
    if (k == keys::kTab) {
      blank_field(row, start, end);
      buf.clear();
      platform::set_cursor(row, start);
    } else if (k == keys::kBackspace) {
      if (col > start && !buf.empty()) {
        platform::set_cursor(row, col - 1);
        write_char(row, col - 1, ' ');
        buf.pop_back();
      } else {
        beep();
      }
    } else if (accept(char_byte(k))) {
      // end is one past the field: with start 10 and width 5 the last character goes in column 14,
      // and a further one only beeps.
      if (col < end) {
        buf.push_back(static_cast<char>(char_byte(k)));
        write_char(row, col, char_byte(k));
        platform::set_cursor(row, col + 1);
      } else {
        beep();
      }
    } else {
      beep();
    }
  }
}

// "%d" as the C library reads it: blanks, a sign, digits; false when no
// digit follows.  Values beyond 16 bits are held at the nearest limit.
bool parse_int16(const std::string& s, std::int16_t* out) {
  const char* p = s.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // Returns before *out is written, so the caller's value survives input without digits.
  if (*p < '0' || *p > '9') return false;
  long v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    v = v * 10 + (*p - '0');
    // The cap keeps a long run of digits from overflowing v, yet stays far enough outside 16 bits
    // for the limits below to apply.
    if (v > 100000) v = 100000;
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<std::int16_t>::max()) v = std::numeric_limits<std::int16_t>::max();
  if (v < std::numeric_limits<std::int16_t>::min()) v = std::numeric_limits<std::int16_t>::min();
  *out = static_cast<std::int16_t>(v);
  return true;
}

// "%f" as the C library reads it: the longest leading decimal number.
bool parse_real(const std::string& s, double* out) {
  const char* p = s.c_str();
  char* stop = nullptr;
  const double v = std::strtod(p, &stop);
  // strtod leaves stop at the start when it finds no number; *out is then untouched. Trailing
  // characters are ignored, so "1.5-2" reads as 1.5.
  if (stop == p) return false;
  *out = v;
  return true;
}

std::string format_int(int v) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", v);
  return text;
}

std::string format_real(float v) {
  // The largest float needs 47 characters in this form (sign, 39 digits, point, 6 decimals), so 64
  // bytes are enough.
  char text[64];
  std::snprintf(text, sizeof text, "%f", static_cast<double>(v));
  return text;
}

}  // namespace

Key read_key() { return platform::console().read_key(); }

Key read_key_or_mouse() {
  platform::Console& con = platform::console();
  Mouse& m = mouse();
  for (;;) {
    // A waiting key goes ahead of the mouse.
    if (con.key_waiting()) return con.read_key();
    if (m.present()) {
      const platform::MouseState state = con.mouse_state();
      const std::uint64_t now = con.now_ms();
      const bool right = (state.buttons & 2) != 0;
      const bool left = (state.buttons & 1) != 0;
      const bool right_pressed = right && !m.right_held;
      m.right_held = right;
      if (right_pressed) {
        // Taking over the left button's state and delaying its repeat keeps a left button held
        // during a right click from counting as a new press at the next look.
        m.left_held = left;
        m.next_repeat_ms = now + kButtonRepeatDelayMs;
        return kRightButton;
      }
      // Pressed at 1000 ms, the left button is returned at once, again from 1500 ms, then from
      // 1600 ms if read promptly. left_held lives in the context, so a button still down when a
      // new menu opens repeats instead of counting as a new press.
      if (left && (!m.left_held || now >= m.next_repeat_ms)) {
        m.next_repeat_ms = now + (m.left_held ? kButtonRepeatIntervalMs : kButtonRepeatDelayMs);
        m.left_held = true;
        m.click = state;
        return kLeftButton;
      }
      m.left_held = left;
    }
    con.wait_input(kPollMs);
  }
}

int menu_select(TextWindow* win, int count, const std::vector<std::string>& items) {
  return menu_select(win, count, items, 1);
}

int menu_select(TextWindow* win, int count, const std::vector<std::string>& items, int first) {
  if (!win || count <= 0) return 0;
  // Keeps items[item - 1] within the vector for each item number up to count.
  if (count > static_cast<int>(items.size())) count = static_cast<int>(items.size());
  if (count <= 0) return 0;
  Mouse& m = mouse();
  if (!m.probed()) m.probe();

  std::uint8_t normal = win->attribute;
  // Swaps foreground and background: 0x17 becomes 0x71.
  std::uint8_t highlight = static_cast<std::uint8_t>((normal << 4) | (normal >> 4));
  if (platform::video_mode() == 7) {
    normal = 0x07;
    highlight = 0x70;
  }
  const int inner = win->height - 2;
  if (inner <= 0) return 0;

  // A row of 0 or inner + 1 is allowed here: window_print scrolls the window first, which brings
  // the next item into view.
  auto print_at = [&](int row, int item, std::uint8_t attr) {
    win->cursor_row = static_cast<std::uint8_t>(row);
    win->cursor_col = 1;
    window_print(win, items[item - 1], attr);
  };

  // The pointer is shown while the menu waits and hidden while it redraws.
  m.hide();
  int current = first < 1 ? 1 : first > count ? count : first;     // item number
  // With 5 inner rows and item 7 current, the top item is 3 and item 7 lands on row 5.
  const int top_item = current > inner ? current - inner + 1 : 1;  // shown on the first inner row
  for (int i = top_item; i <= count && i - top_item < inner; ++i) print_at(i - top_item + 1, i, normal);
  int row = current - top_item + 1;  // its inner row
  print_at(row, current, highlight);
  m.show();

  // The old item must be repainted before the new one is printed, because that print may scroll
  // and make row stale. Afterwards row is held to 1..inner: going down from row 5 of 5 prints at
  // row 6 and leaves the bar on row 5. The main loop shows the pointer again.
  auto move_to = [&](int item, int new_row) {
    m.hide();
    print_at(row, current, normal);
    current = item;
    print_at(new_row, current, highlight);
    row = new_row < 1 ? 1 : new_row > inner ? inner : new_row;
  };
  auto up = [&] {
    if (current > 1) move_to(current - 1, row - 1);
  };
  auto down = [&] {
    if (current < count) move_to(current + 1, row + 1);
  };

  for (;;) {
    const Key k = read_key_or_mouse();
    if (k == keys::kEsc) {
      m.hide();
      return 0;
    }
    if (k == keys::kUp) {
      up();
    } else if (k == keys::kDown) {
      down();
    } else if (platform::key_char(k) == keys::kEnterChar) {  // Enter, or the right button
      break;
    } else if (k == kLeftButton) {
      // Mouse positions count 8 units to a text cell, so x = 85 is column 10.
      const int col = m.click.x / 8;
      const int r = m.click.y / 8;
      // The side frame columns are excluded, but the top and bottom frame lines count: a click
      // there steps up or down, and holding the button keeps stepping.
      if (r >= win->top && r <= win->top + win->height - 1 && col > win->left && col < win->left + win->width - 1) {
        const int d = r - win->top;
        if (d == 0) {
          up();
        } else if (d == win->height - 1) {
          down();
        } else if (d != row) {
          // Items stand on consecutive rows, so the row distance is the item distance: from item 4
          // on row 2, a click on row 5 gives item 7. A left click only moves the bar; it never
          // chooses.
          const int item = current + (d - row);
          if (item >= 1 && item <= count) move_to(item, d);
        }
      }
    }
    m.show();
  }
  m.hide();
  return current;
}

Answer ask_yes_no(int row, int col, std::string_view question) {
  hide_cursor();
  // Leaves two inner rows of 12 columns, the exact length of each answer, so the highlight fills
  // its row.
  const ScopedWindow win(row, col, 4, 14, 0x17);
  if (!win) return Answer::kEsc;
  draw_frame(win.get());
  put_title(win.get(), 7, question);
  static const std::vector<std::string> answers = {"     NO     ", "     YES    "};
  switch (menu_select(win.get(), 2, answers)) {
    case 1:
      return Answer::kNo;
    case 2:
      return Answer::kYes;
    default:
      return Answer::kEsc;
  }
}

// The filter judges single characters, not the number's form; what the text is worth is settled by
// the parsers afterwards.
Key edit_number(std::string& buf, int width) {
  return edit_field(buf, width, true,
                    [](std::uint8_t c) { return c == '.' || c == '-' || c == '+' || (c >= '0' && c <= '9'); });
}

Key edit_text(std::string& buf, int width) {
  buf.clear();
  // Accepts the codes from blank to 'z'; since buf is emptied first, Enter as the first key
  // returns an empty string.
  return edit_field(buf, width, false, [](std::uint8_t c) { return c >= 32 && c <= 122; });
}

void show_field(const std::string& buf, int width) {
  const int row = platform::cursor_row();
  const int start = platform::cursor_col();
  int c = 0;
  for (; c < width && c < static_cast<int>(buf.size()); ++c)
    write_char(row, start + c, static_cast<std::uint8_t>(buf[c]));
  for (; c < width; ++c) write_char(row, start + c, ' ');
  platform::set_cursor(row, start);
}

Key window_input(TextWindow* win, std::string& buf) {
  if (!win) return keys::kEsc;
  const int saved_row = platform::cursor_row();
  const int saved_col = platform::cursor_col();
  const int row = win->top + win->cursor_row;
  const int col = win->left + win->cursor_col;
  platform::set_cursor(row, col);
  // The field ends before the right frame column: left 10, width 14 and window cursor column 1
  // give 23 - 11 = 12 cells.
  const int width = (win->left + win->width - 1) - col;
  const Key k = edit_text(buf, width);
  // The window cursor goes to the next line whether Enter or Esc ended the edit.
  win->cursor_row = static_cast<std::uint8_t>(win->cursor_row + 1);
  win->cursor_col = 1;
  platform::set_cursor(saved_row, saved_col);
  return k;
}

int input_int(std::string& buf, int width, std::int16_t* value) {
  const int row = platform::cursor_row();
  const int col = platform::cursor_col();
  buf = format_int(*value);
  const Key k = edit_number(buf, width);
  if (k == keys::kEsc) return 0;
  // Text without a number leaves *value alone, and the field is rewritten from it; 40000 is stored
  // and shown as 32767.
  parse_int16(buf, value);
  buf = format_int(*value);
  platform::set_cursor(row, col);
  show_field(buf, width);
  return k;
}

int input_real(std::string& buf, int width, float* value, double lo, double hi,
               const std::function<void(double typed)>& refused) {
  const int row = platform::cursor_row();
  const int col = platform::cursor_col();
  const float entry = *value;
  for (;;) {
    buf = format_real(*value);
    const Key k = edit_number(buf, width);
    if (k == keys::kEsc) {
      // A value refused on the way is never handed back.
      *value = entry;
      return 0;
    }
    double typed = 0;
    if (parse_real(buf, &typed)) {
      // A value beyond single precision becomes infinity, which is refused.
      constexpr float kInf = std::numeric_limits<float>::infinity();
      *value = std::fabs(typed) <= std::numeric_limits<float>::max() ? static_cast<float>(typed)
                                                                     : (typed > 0 ? kInf : -kInf);
    } else {
      // With no number typed, the value already held is tested again.
      typed = *value;
    }
    // The limits are compared with the double, not the rounded float: with hi = 0.1, typing 0.1
    // passes, though the float is slightly larger.
    if (typed >= lo && typed <= hi && std::isfinite(*value)) {
      buf = format_real(*value);
      platform::set_cursor(row, col);
      show_field(buf, width);
      return k;
    }
    beep();
    if (refused) refused(std::isfinite(*value) ? typed : static_cast<double>(*value));
    // edit_number takes its field position from the cursor, which the edit or the callback may
    // have moved.
    platform::set_cursor(row, col);
  }
}

void beep() { platform::console().beep(); }

void wait_for_enter() {
  while (platform::key_char(read_key()) != keys::kEnterChar) {
  }
}

std::string& field_buffer(int which) {
  // Numbers outside 1..3 use the nearest buffer: 0 gives the first, 7 the third.
  if (which < 1) which = 1;
  if (which > 3) which = 3;
  return context().field_buffers[which - 1];
}

}  // namespace screen
