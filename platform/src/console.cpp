/*
 * Keeps the pointer to the installed Console and offers free functions over its VideoState: mode,
 * cursor and grid of cells. A console has to be installed before the screen state is touched,
 * since console() aborts without one. The functions change that state in memory and draw nothing
 * themselves.
 */
#include "platform/console.h"

#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {
Console* g_console = nullptr;

void blank_all(VideoState& v, std::uint8_t attr) {
  for (auto& row : v.cells)
    for (auto& c : row) c = Cell{' ', attr};
}
}  // namespace

// Aborts rather than hand back a null; code that may run with no console asks has_console() first,
// as device() in graphics.cpp does.
Console& console() {
  if (!g_console) {
    std::fputs("internal error: no console installed\n", stderr);
    std::abort();
  }
  return *g_console;
}

void set_console(Console* c) { g_console = c; }
bool has_console() { return g_console != nullptr; }

void set_video_mode(int mode) {
  VideoState& v = console().video();
  v.mode = static_cast<std::uint8_t>(mode);
  blank_all(v, 0x07);
  v.cursor_row = 0;
  v.cursor_col = 0;
  if (mode == 7) {
    v.cursor_start = 11;
    v.cursor_end = 12;
  } else {
    v.cursor_start = 6;
    v.cursor_end = 7;
  }
}

int video_mode() { return console().video().mode; }

void set_cursor_shape(int start, int end) {
  VideoState& v = console().video();
  v.cursor_start = static_cast<std::uint8_t>(start);
  v.cursor_end = static_cast<std::uint8_t>(end);
}

void set_cursor(int row, int col) {
  VideoState& v = console().video();
  v.cursor_row = static_cast<std::uint8_t>(row);
  v.cursor_col = static_cast<std::uint8_t>(col);
}

int cursor_row() { return console().video().cursor_row; }
int cursor_col() { return console().video().cursor_col; }

Cell read_cell(int row, int col) {
  // Off-screen reads give a blank in the attribute set_video_mode clears with, so callers need no
  // range test of their own.
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return Cell{' ', 0x07};
  return console().video().cells[row][col];
}

void write_cell(int row, int col, Cell c) {
  if (row < 0 || row >= kRows || col < 0 || col >= kCols) return;
  console().video().cells[row][col] = c;
}

// Positive `lines` move the text up, negative down, and the vacated rows take `attr`. Zero, or a
// count that reaches the height, blanks the whole clamped rectangle.
void scroll_area(int top, int left, int bottom, int right, int lines, std::uint8_t attr) {
  if (top < 0) top = 0;
  if (left < 0) left = 0;
  if (bottom >= kRows) bottom = kRows - 1;
  if (right >= kCols) right = kCols - 1;
  if (top > bottom || left > right) return;
  VideoState& v = console().video();
  const int height = bottom - top + 1;
  const int n = lines < 0 ? -lines : lines;
  if (n == 0 || n >= height) {
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) v.cells[r][c] = Cell{' ', attr};
    return;
  }
  if (lines > 0) {
    for (int r = top; r <= bottom - n; ++r)
      for (int c = left; c <= right; ++c) v.cells[r][c] = v.cells[r + n][c];
    for (int r = bottom - n + 1; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) v.cells[r][c] = Cell{' ', attr};
  } else {
    // Bottom row first here, for the same reason in the other direction.
    for (int r = bottom; r >= top + n; --r)
      for (int c = left; c <= right; ++c) v.cells[r][c] = v.cells[r - n][c];
    for (int r = top; r < top + n; ++r)
      for (int c = left; c <= right; ++c) v.cells[r][c] = Cell{' ', attr};
  }
}

}  // namespace platform
