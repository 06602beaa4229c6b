// Text windows and screen output, one cell at a time through the video
// services of the platform layer.
#include "screen/window.h"

#include <new>

#include "platform/console.h"
#include "screen/context.h"

namespace screen {

namespace {

constexpr std::uint8_t kBlank = ' ';

// The hardware cursor, saved and put back by the window routines.
struct CursorKeeper {
  // The position is read on construction, so a routine must create the keeper before its first
  // cursor move. The destructor then puts the cursor back on each way out.
  int row = platform::cursor_row();
  int col = platform::cursor_col();
  ~CursorKeeper() { platform::set_cursor(row, col); }
};

// Teletype output at the hardware cursor: the cell keeps its attribute,
// the cursor advances, wraps at the right edge and scrolls the whole
// screen at the bottom, as the BIOS does.
void teletype(std::uint8_t ch) {
  int row = platform::cursor_row();
  int col = platform::cursor_col();
  switch (ch) {
    case 7:
      platform::console().beep();
      return;
    case 8:
      // Backspace only moves the cursor; it erases nothing and stops at column 0.
      if (col > 0) platform::set_cursor(row, col - 1);
      return;
    case 13:
      platform::set_cursor(row, 0);
      return;
    case 10:
      // A line feed keeps the column and goes on to the scroll check below.
      ++row;
      break;
    default: {
      platform::Cell c = platform::read_cell(row, col);
      c.ch = ch;
      platform::write_cell(row, col, c);
      if (++col >= platform::kCols) {
        col = 0;
        ++row;
      }
      break;
    }
  }
  if (row >= platform::kRows) {
    // After a wrap col is already 0, so the new bottom line takes its attribute from the first
    // cell of the last row.
    const std::uint8_t attr = platform::read_cell(platform::kRows - 1, col).attr;
    platform::scroll_area(0, 0, platform::kRows - 1, platform::kCols - 1, 1, attr);
    row = platform::kRows - 1;
  }
  platform::set_cursor(row, col);
}

// Leaves the one-cell border alone: with top 5 and height 6 the rows 6 to 9 move. A negative count
// frees a row at the top, a positive one at the bottom.
void scroll_inner(const TextWindow* win, int lines) {
  platform::scroll_area(win->top + 1, win->left + 1, win->top + win->height - 2, win->left + win->width - 2, lines,
                        win->attribute);
}

// Takes `win` out of the stack wherever it stands, so that no window keeps
// a link to a freed one.
void unlink(TextWindow* win) {
  // A reference to the shared stack head, so assigning to it changes the context itself.
  TextWindow*& top = context().top_window;
  if (top == win) {
    top = win->below;
    return;
  }
  for (TextWindow* w = top; w; w = w->below) {
    if (w->below == win) {
      w->below = win->below;
      return;
    }
  }
}

}  // namespace

TextWindow* open_window(int row, int col, int height, int width, std::uint8_t attr) {
  // Sizes and positions are kept in signed bytes, so the casts below need this check first. A
  // position off the screen is still accepted.
  if (height <= 0 || width <= 0 || height > 127 || width > 127 || row < -128 || row > 127 || col < -128 || col > 127)
    return nullptr;
  TextWindow* win = new (std::nothrow) TextWindow;
  if (!win) return nullptr;
  try {
    // The save buffer is obtained before the window is linked or a cell is touched, so a failure
    // leaves stack and screen as they were.
    win->saved.resize(static_cast<std::size_t>(height) * static_cast<std::size_t>(width));
  } catch (const std::bad_alloc&) {
    delete win;
    return nullptr;
  }
  win->top = static_cast<std::int8_t>(row);
  win->left = static_cast<std::int8_t>(col);
  win->height = static_cast<std::int8_t>(height);
  win->width = static_cast<std::int8_t>(width);
  win->attribute = attr;
  // Window cursor positions count from the frame corner, so 1, 1 is the first inner cell.
  win->cursor_row = 1;
  win->cursor_col = 1;
  win->below = context().top_window;
  context().top_window = win;

  std::size_t i = 0;
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      // Each cell must be saved before it is blanked; close_window reads the buffer in this same
      // row by row order.
      win->saved[i++] = platform::read_cell(row + r, col + c);
      platform::write_cell(row + r, col + c, platform::Cell{kBlank, attr});
    }
  }
  return win;
}

// Writes back the cells as they stood at opening, whatever was drawn since. Overlapping windows
// must therefore be closed in reverse order, or old cells land on a window still open. The pointer
// is dead afterwards.
int close_window(TextWindow* win) {
  if (!win) return 0;
  unlink(win);
  std::size_t i = 0;
  for (int r = 0; r < win->height; ++r)
    for (int c = 0; c < win->width; ++c) platform::write_cell(win->top + r, win->left + c, win->saved[i++]);
  delete win;
  return 1;
}

void draw_frame(TextWindow* win) {
  if (!win) return;
  const int top = win->top;
  const int left = win->left;
  const int bottom = top + win->height - 1;
  const int right = left + win->width - 1;
  const std::uint8_t a = win->attribute;
  put_cell(top, left, 0xC9, a);
  put_cell(top, right, 0xBB, a);
  put_cell(bottom, left, 0xC8, a);
  put_cell(bottom, right, 0xBC, a);
  for (int c = left + 1; c < right; ++c) {
    put_cell(top, c, 0xCD, a);
    put_cell(bottom, c, 0xCD, a);
  }
  for (int r = top + 1; r < bottom; ++r) {
    put_cell(r, left, 0xBA, a);
    put_cell(r, right, 0xBA, a);
  }
}

// Centres by whole halves: for width 14 and five characters, half is 7 and h is 2, so the text
// starts 5 columns from the left edge. The cells keep the attribute they had.
int put_title(TextWindow* win, std::uint8_t /*attr*/, std::string_view text) {
  if (!win) return 0;
  const int half = win->width / 2;
  const int h = static_cast<int>(text.size() / 2);
  if (h > half) return 0;
  CursorKeeper keep;
  platform::set_cursor(win->top, win->left + half - h);
  for (char ch : text) teletype(static_cast<std::uint8_t>(ch));
  // The line end that follows the title only moves the cursor, which is
  // put back anyway; it is not sent, so a title on the last screen row
  // never scrolls the screen.
  return 1;
}

// Writes at most one line per call: a line end, a zero byte or a full row ends it and the
// remaining text is dropped. The reached position is stored relative to the window for the next
// call.
void window_print(TextWindow* win, std::string_view text, std::uint8_t attr) {
  if (!win) return;
  CursorKeeper keep;
  const int top = win->top;
  const int left = win->left;
  const int last = top + win->height - 2;
  const int edge = left + win->width - 1;

  int row;
  int col;
  if (win->cursor_row == 0) {
    scroll_inner(win, -1);
    row = top + 1;
    col = left + 1;
  } else {
    row = top + win->cursor_row;
    col = left + win->cursor_col;
    // The column is wrapped before the row is tested, because the wrap itself can step past the
    // last inner row.
    if (col > edge - 1) {
      col = left + 1;
      ++row;
    }
    // Scrolling waits for the next print. With height 5 a full line on inner row 3 stores row 4,
    // and only the next call scrolls and writes on row 3 again.
    if (row > last) {
      scroll_inner(win, 1);
      row = last;
      col = left + 1;
    }
  }

  // Writes one printable character; false when the line is full.
  auto put = [&](std::uint8_t ch) {
    platform::write_cell(row, col, platform::Cell{ch, attr});
    if (++col >= edge) {
      col = left + 1;
      ++row;
      return false;
    }
    return true;
  };

  for (char c : text) {
    const auto ch = static_cast<std::uint8_t>(c);
    if (ch == 0) break;
    if (ch == 10 || ch == 13) {
      col = left + 1;
      ++row;
      break;
    }
    if (ch == 9) {
      bool room = true;
      // A tab is six blanks whatever the column, cut short when the row fills up.
      for (int k = 0; k < 6 && room; ++k) room = put(kBlank);
      if (!room) break;
      continue;
    }
    if (ch >= 32 && ch <= 254) {
      if (!put(ch)) break;
    }
  }
  win->cursor_row = static_cast<std::uint8_t>(row - top);
  win->cursor_col = static_cast<std::uint8_t>(col - left);
}

void clear_window(TextWindow* win) {
  if (!win) return;
  CursorKeeper keep;
  // The count equals the number of inner rows, so the old text is moved out while the frame stays.
  scroll_inner(win, win->height - 2);
  win->cursor_row = 1;
  win->cursor_col = 1;
}

TextWindow* top_window() { return context().top_window; }

void put_cell(int row, int col, std::uint8_t ch, std::uint8_t attr) {
  platform::write_cell(row, col, platform::Cell{ch, attr});
}

void clear_screen() { platform::scroll_area(0, 0, platform::kRows - 1, platform::kCols - 1, 0, 0x07); }

// Mode 7 is the monochrome text mode and is kept; other modes become the 80-column colour text
// mode 3.
void set_text_mode() { platform::set_video_mode(platform::video_mode() == 7 ? 7 : 3); }

// Bit 5 in the start line turns the cursor off on BIOS video.
void hide_cursor() { platform::set_cursor_shape(0x20, 0); }

void block_cursor() {
  if (platform::video_mode() == 7)
    platform::set_cursor_shape(0, 12);
  else
    platform::set_cursor_shape(0, 7);
}

void normal_cursor() {
  // The shape is given in scan lines, and monochrome characters are taller, so the underline sits
  // at 12 to 13 instead of 6 to 7.
  if (platform::video_mode() == 7)
    platform::set_cursor_shape(12, 13);
  else
    platform::set_cursor_shape(6, 7);
}

void move_cursor(int row, int col) { platform::set_cursor(row, col); }

void write_text(std::string_view text) {
  for (char ch : text) teletype(static_cast<std::uint8_t>(ch));
}

void put_text(int row, int col, std::string_view text) {
  move_cursor(row, col);
  write_text(text);
}

// Columns left of the screen are counted but not written: "abcdef" from column -2 shows "cdef" at
// column 0. Nothing wraps, scrolls or moves the cursor, and control codes are stored as plain
// characters.
void write_over(int row, int col, std::string_view text) {
  for (char ch : text) {
    if (col >= platform::kCols) break;
    if (col >= 0) {
      platform::Cell c = platform::read_cell(row, col);
      c.ch = static_cast<std::uint8_t>(ch);
      platform::write_cell(row, col, c);
    }
    ++col;
  }
}

void write_over(int row, int col, std::string_view text, std::uint8_t attr) {
  for (char ch : text) {
    if (col >= platform::kCols) break;
    if (col >= 0) platform::write_cell(row, col, platform::Cell{static_cast<std::uint8_t>(ch), attr});
    ++col;
  }
}

}  // namespace screen
