// Text windows and screen output on the 80 x 25 text screen.
//
// A window saves the cells it covers and gives them back when closed;
// windows stack.  Every routine here leaves the hardware cursor where it
// found it, except the cursor routines themselves.  Rows and columns count
// from 0.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace screen {

struct TextWindow {
  std::int8_t top = 0;     // row of the top frame line
  std::int8_t left = 0;    // column of the left frame column
  std::int8_t height = 0;  // rows including both frame lines
  std::int8_t width = 0;   // columns including both frame columns
  std::uint8_t attribute = 0;
  std::uint8_t cursor_row = 1;  // relative to top; 0 asks the next print to scroll down first
  std::uint8_t cursor_col = 1;  // relative to left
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

}  // namespace screen
