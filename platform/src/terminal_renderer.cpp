/*
 * Turns a snapshot of video memory into the escape sequences that bring the terminal up to date,
 * and returns them as a string for the caller to write. The renderer remembers the cells,
 * attribute, cursor place and cursor shape it last sent, so a frame that changes nothing yields an
 * empty string. That memory holds only while nobody else draws on the terminal; after that,
 * invalidate must come before the next render.
 */
#include "platform/terminal_renderer.h"

#include <cstring>

#include "platform/cp437.h"

namespace platform {

namespace {

// Colour numbers of the display adapter (blue = 1, red = 4) in the
// terminal's order (red = 1, blue = 4).
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void move_to(std::string& out, int row, int col) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(col + 1);
  out += 'H';
}

}  // namespace

// Each sequence starts with a reset (0), so nothing of the previous attribute carries over. In a
// colour mode 0x1E gives fg 14 and bg 1, hence "0;93;44": bright yellow on blue.
std::string TerminalRenderer::sgr(std::uint8_t attr, int mode) {
  const int fg = attr & 0x0F;
  const int bg = (attr >> 4) & 0x07;
  const bool blink = (attr & 0x80) != 0;
  std::string s = "\x1b[0";
  if (blink) s += ";5";
  if (mode == 7) {
    // Monochrome: normal, intense, underlined, reverse and invisible.
    const int f = fg & 7;
    if (bg == 7 && f == 0) {
      s += ";30;47";
    } else if (f == 0 && bg == 0) {
      s += ";30;40";
    } else {
      if (f == 1) s += ";4";
      s += (fg & 8) ? ";97" : ";37";
      s += ";40";
    }
  } else {
    s += (fg & 8) ? ";9" : ";3";
    s += static_cast<char>('0' + kAnsi[fg & 7]);
    s += ";4";
    s += static_cast<char>('0' + kAnsi[bg]);
  }
  s += 'm';
  return s;
}

// The -1 values match no real attribute, position or shape, so the next render sends each of them
// afresh. A clear already asked for stays pending even if a later call passes false.
void TerminalRenderer::invalidate(bool clear) {
  valid_ = false;
  clear_ = clear_ || clear;
  cur_attr_ = -1;
  cur_row_ = cur_col_ = -1;
  shown_ = -1;
  shape_ = -1;
}

std::string TerminalRenderer::render(const VideoState& v, int rows, int cols, const TextPointer& pointer) {
  std::string out;
  if (rows < kRows || cols < kCols) {
    // The message is sent once per size; the invalidate below makes the first frame that fits
    // again clear it and repaint every cell.
    if (!too_small_ || rows != small_rows_ || cols != small_cols_) {
      out += "\x1b[0m\x1b[?25l\x1b[2J\x1b[H";
      std::string msg = kTooSmallMessage;
      if (cols > 0 && msg.size() > static_cast<std::size_t>(cols)) msg.resize(static_cast<std::size_t>(cols));
      out += msg;
      too_small_ = true;
      small_rows_ = rows;
      small_cols_ = cols;
      invalidate(true);
    }
    return out;
  }
  too_small_ = false;

  if (clear_) {
    out += "\x1b[0m\x1b[2J";
    clear_ = false;
    valid_ = false;
    cur_attr_ = -1;
  }
  if (cur_mode_ != v.mode) {
    cur_mode_ = v.mode;
    valid_ = false;
    cur_attr_ = -1;
  }
  const bool pointer_on =
      pointer.visible && pointer.row >= 0 && pointer.row < kRows && pointer.col >= 0 && pointer.col < kCols;
  bool drew = false;
  for (int r = 0; r < kRows; ++r) {
    for (int c = 0; c < kCols; ++c) {
      Cell cell = v.cells[r][c];
      if (pointer_on && r == pointer.row && c == pointer.col) {
        const std::uint16_t word = static_cast<std::uint16_t>(cell.attr << 8 | cell.ch);
        // With masks 0xFFFF and 0x7700, a cell 0x0741 becomes 0x7041: the same character with its
        // colours swapped.
        const std::uint16_t shown = static_cast<std::uint16_t>((word & pointer.screen_mask) ^ pointer.cursor_mask);
        cell = Cell{static_cast<std::uint8_t>(shown & 0xFF), static_cast<std::uint8_t>(shown >> 8)};
      }
      if (valid_ && last_[r][c].ch == cell.ch && last_[r][c].attr == cell.attr) continue;
      last_[r][c] = cell;
      if (cur_row_ != r || cur_col_ != c) move_to(out, r, c);
      if (cur_attr_ != cell.attr) {
        out += sgr(cell.attr, v.mode);
        cur_attr_ = cell.attr;
      }
      cp437::append_utf8(out, cp437::kToUnicode[cell.ch]);
      drew = true;
      cur_row_ = r;
      // Past the last column the terminal's cursor waits to wrap: unknown.
      cur_col_ = c + 1 < kCols ? c + 1 : -1;
    }
  }
  valid_ = true;

  const bool hidden = (v.cursor_start & 0x20) != 0;
  if (hidden) {
    if (shown_ != 0) out += "\x1b[?25l";
    shown_ = 0;
  } else {
    const int row = v.cursor_row < kRows ? v.cursor_row : kRows - 1;
    const int col = v.cursor_col < kCols ? v.cursor_col : kCols - 1;
    // Drawing cells moves the terminal's own cursor, so it must be put back even when the
    // program's cursor stayed where it was.
    if (drew || shown_ != 1 || row != cursor_row_ || col != cursor_col_) {
      move_to(out, row, col);
      cur_row_ = row;
      cur_col_ = col;
      cursor_row_ = row;
      cursor_col_ = col;
    }
    // A cursor from the top half down is a block, else an underline.
    const int shape = (v.cursor_start & 0x1F) <= (v.cursor_end & 0x1F) / 2 ? 2 : 4;
    if (shape != shape_) {
      out += "\x1b[";
      out += static_cast<char>('0' + shape);
      out += " q";
      shape_ = shape;
    }
    if (shown_ != 1) out += "\x1b[?25h";
    shown_ = 1;
  }
  return out;
}

}  // namespace platform
