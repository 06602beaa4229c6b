/*
 * Pages through a line list by keeping the first and last line shown, top_ and bottom_, and a
 * horizontal offset. key_loop waits for a key or a mouse press that stands for one and hands it to
 * Pager::act, which moves these marks and redraws what changed. first_page has to run before the
 * first act, since it sets bottom_, on which the paging keys build. Each action that moves the
 * view hides the pointer before writing, and key_loop shows it again before the next wait.
 */
#include "viewer/pager.h"

#include <algorithm>

#include "platform/keys.h"

namespace viewer {

namespace keys = platform::keys;

Key mouse_cell_key(ViewerKind kind, int row, int col) {
  constexpr int kLastRow = platform::kRows - 1;
  constexpr int kLastCol = platform::kCols - 1;
  const bool top = row == 0, bottom = row == kLastRow;
  const bool left = col == 0, right = col == kLastCol;
  // In help the top right corner pages up like the rest of the top row, and the bottom left corner
  // does nothing.
  if (kind == ViewerKind::kHelp) {
    if (top && left) return keys::kHome;
    if (top) return keys::kPgUp;
    if (bottom && !left) return keys::kPgDn;
    return 0;
  }
  // Corners are tested before edges, because a corner cell also satisfies the tests for its row
  // and column.
  if (top && left) return keys::kHome;
  if (bottom && left) return keys::kEnd;
  if (top && right) return keys::kPgUp;
  if (bottom && right) return keys::kPgDn;
  if (top) return keys::kUp;
  if (bottom) return keys::kDown;
  if (left) return keys::kLeft;
  if (right) return keys::kRight;
  return 0;
}

Pager::Pager(screen::TextWindow* win, const LineList& lines, ViewerKind kind, Mouse& mouse)
    : win_(win), lines_(lines), kind_(kind), mouse_(mouse) {}

void Pager::show_line(std::size_t line) {
  const std::string& text = lines_[line];
  const std::size_t h = static_cast<std::size_t>(offset_);
  // The size counts the line feed: "ab\n" at offset 2 still prints its own line feed, and from
  // offset 3 on a bare one keeps the row in place.
  if (text.size() > h)
    screen::window_print(win_, std::string_view(text).substr(h), win_->attribute);
  else
    screen::window_print(win_, "\n", win_->attribute);
}

void Pager::first_page() {
  win_->cursor_row = 1;
  win_->cursor_col = 1;
  top_ = 0;
  show_page_lines();
}

void Pager::show_page() {
  screen::clear_window(win_);
  show_page_lines();
}

void Pager::show_page_lines() {
  bottom_ = top_;
  int written = 0;
  for (std::size_t line = top_; line < lines_.size() && written < page_lines(); ++line, ++written) {
    show_line(line);
    bottom_ = line;
  }
}

void Pager::rewrite_page() {
  screen::clear_window(win_);
  // With no lines top_ and bottom_ are both 0, and the loop below would read a line that does not
  // exist.
  if (lines_.empty()) return;
  for (std::size_t line = top_; line <= bottom_; ++line) show_line(line);
}

void Pager::back_up(int count) {
  for (int i = 0; i < count && top_ > 0; ++i) --top_;
}

void Pager::act(Key key) {
  const bool help = kind_ == ViewerKind::kHelp;
  const int back = page_lines() - 1;  // a page ending at bottom starts this many lines earlier
  switch (key) {
    case keys::kEsc:
      done_ = true;
      return;
    case keys::kHome:
      if (at_first() && offset_ == 0) return;
      mouse_.hide();
      offset_ = 0;
      screen::clear_window(win_);
      first_page();
      return;
    case keys::kEnd: {
      if (help || at_last()) return;
      mouse_.hide();
      top_ = lines_.size() - 1;
      back_up(back);
      show_page();
      return;
    }
    case keys::kPgUp: {
      if (at_first()) return;
      mouse_.hide();
      back_up(page_lines());
      show_page();
      return;
    }
    case keys::kPgDn: {
      if (at_last()) return;
      mouse_.hide();
      // Aims for the new bottom line, then backs up to find the top, so the last page stays full.
      // With 23 lines to a page and 0..22 shown, 100 lines give 23..45, but 30 lines give 7..29.
      top_ = std::min(bottom_ + static_cast<std::size_t>(page_lines()), lines_.size() - 1);
      back_up(back);
      show_page();
      return;
    }
    case keys::kUp:
      if (help || at_first()) return;
      mouse_.hide();
      --top_;
      --bottom_;
      // Row 0 is the frame row above the interior. Only the new line is printed, and nothing here
      // redraws the others, so shifting them is left to window_print.
      win_->cursor_row = 0;
      win_->cursor_col = 1;
      show_line(top_);
      return;
    case keys::kDown:
      if (help || at_last()) return;
      mouse_.hide();
      ++top_;
      ++bottom_;
      win_->cursor_row = static_cast<std::uint8_t>(win_->height - 1);
      win_->cursor_col = 1;
      show_line(bottom_);
      return;
    case keys::kLeft:
      if (help || offset_ <= 0) return;
      mouse_.hide();
      --offset_;
      rewrite_page();
      return;
    case keys::kRight:
      if (help || offset_ >= kMaxOffset) return;
      mouse_.hide();
      ++offset_;
      rewrite_page();
      return;
    default:
      return;
  }
}

namespace {

// Poll period while nothing happens, and the pace of a held mouse button
// (the old machines repeated at about this rate; today's would race
// through the file in a blink).
constexpr int kIdleWaitMs = 50;
constexpr int kRepeatWaitMs = 30;

Key wait_for_key(ViewerKind kind, Mouse& mouse, bool& from_mouse) {
  platform::Console& con = platform::console();
  for (;;) {
    if (con.key_waiting()) {
      from_mouse = false;
      return con.read_key();
    }
    if (mouse.present()) {
      const platform::MouseState state = con.mouse_state();
      if (state.buttons & 1) {
        // Mouse positions count eight units to a cell, so x = 639 is column 79.
        const Key key = mouse_cell_key(kind, state.y / 8, state.x / 8);
        if (key) {
          from_mouse = true;
          return key;
        }
      }
    }
    con.wait_input(kIdleWaitMs);
  }
}

}  // namespace

void key_loop(Pager& pager, ViewerKind kind, Mouse& mouse) {
  while (!pager.done()) {
    mouse.show();
    bool from_mouse = false;
    const Key key = wait_for_key(kind, mouse, from_mouse);
    pager.act(key);
    // The button is read as a state, so holding it yields the same key on every round; this wait
    // sets the pace. Keyboard keys skip it.
    if (from_mouse && !pager.done()) platform::console().wait_input(kRepeatWaitMs);
  }
  mouse.hide();
}

}  // namespace viewer
