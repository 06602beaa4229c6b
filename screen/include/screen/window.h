// Text windows and screen output on the 80 x 25 text screen.
//
// A window saves the cells it covers and gives them back when closed;
// windows stack.  Every routine here leaves the hardware cursor where it
// found it, except the cursor routines themselves.  Rows and columns count
// from 0.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/console.h"

namespace screen {

struct TextWindow {
  std::int8_t top = 0;     // row of the top frame line
  std::int8_t left = 0;    // column of the left frame column
  std::int8_t height = 0;  // rows including both frame lines
  std::int8_t width = 0;   // columns including both frame columns
  std::uint8_t attribute = 0;
  std::uint8_t cursor_row = 1;        // relative to top; 0 asks the next print to scroll down first
  std::uint8_t cursor_col = 1;        // relative to left
  std::vector<platform::Cell> saved;  // height x width cells, row by row
  TextWindow* below = nullptr;
};

// Saves the cells under the rectangle, blanks it in `attr`, window cursor
// (1, 1), links it on top.  nullptr when memory cannot be had.
TextWindow* open_window(int row, int col, int height, int width, std::uint8_t attr);
// Restores the saved cells, unlinks and frees the window.  1, or 0 for nullptr.
int close_window(TextWindow* win);
// Double-line frame in the window attribute.
void draw_frame(TextWindow* win);
// Centred on the top frame line in the attribute already there; 0 when the
// half length of `text` exceeds half the window width.
int put_title(TextWindow* win, std::uint8_t attr, std::string_view text);
// Writes at the window cursor with wrapping, line ends and scrolling.
void window_print(TextWindow* win, std::string_view text, std::uint8_t attr);
// Blanks the inner area, window cursor (1, 1).
void clear_window(TextWindow* win);
// The most recently opened window still open, or nullptr.
TextWindow* top_window();

// A window that closes itself when it goes out of scope, so that every way
// out of a routine (an early return, an exception) gives the screen back.
// An empty one (default, moved from, or refused by open_window) holds no
// window; the window routines do nothing for it, as for nullptr.
//
//   screen::ScopedWindow win(10, 33, 4, 16, 0x17);
//   screen::draw_frame(win.get());
//   ...                           // closed here, or earlier by win.close()
class ScopedWindow {
 public:
  ScopedWindow() = default;
  // open_window(row, col, height, width, attr).
  ScopedWindow(int row, int col, int height, int width, std::uint8_t attr)
      : win_(open_window(row, col, height, width, attr)) {}
  ~ScopedWindow() { close(); }
  ScopedWindow(ScopedWindow&& other) noexcept : win_(std::exchange(other.win_, nullptr)) {}
  // Closes the window held so far, then takes over the other one.
  ScopedWindow& operator=(ScopedWindow&& other) noexcept {
    if (this != &other) {
      close();
      win_ = std::exchange(other.win_, nullptr);
    }
    return *this;
  }
  ScopedWindow(const ScopedWindow&) = delete;
  ScopedWindow& operator=(const ScopedWindow&) = delete;

  TextWindow* get() const { return win_; }
  TextWindow* operator->() const { return win_; }
  explicit operator bool() const { return win_ != nullptr; }
  // Closes the window now, for a routine that must give the cells back
  // before it writes on; 1 when a window was closed, 0 when none was held.
  int close() { return close_window(std::exchange(win_, nullptr)); }

 private:
  TextWindow* win_ = nullptr;
};

void put_cell(int row, int col, std::uint8_t ch, std::uint8_t attr);
// Rows 0..24, columns 0..79 blank in attribute 7; the cursor stays.
void clear_screen();
// Mode 7 when the current mode is 7, else mode 3; clears the screen.
void set_text_mode();
void hide_cursor();
void block_cursor();
void normal_cursor();
void move_cursor(int row, int col);
// Writes at the hardware cursor; cells keep their attribute; the cursor advances.
void write_text(std::string_view text);
// write_text from (row, col): the cells keep their attribute and the cursor
// ends after the text (wrapping at the right edge, scrolling the screen
// below the last row, as console output does).
void put_text(int row, int col, std::string_view text);
// The characters of `text` from (row, col) on one row, cut at the edges of
// the screen; the cursor stays.  Without `attr` the cells keep the
// attribute they have, with it they take `attr`.
void write_over(int row, int col, std::string_view text);
void write_over(int row, int col, std::string_view text, std::uint8_t attr);

}  // namespace screen
