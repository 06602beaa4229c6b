// The paging core shared by outview and helpview: the view over a line
// list in a full-screen framed window, the key actions, the mouse cells
// and the key loop.
#pragma once

#include "platform/console.h"
#include "screen/mouse.h"
#include "screen/window.h"
#include "viewer/line_list.h"

namespace viewer {

using platform::Key;

// The mouse driver: the viewers probe it when they start and hide the
// pointer until their key loop waits.
using Mouse = screen::Mouse;

// Which keys a viewer knows and how it maps mouse cells to keys.
enum class ViewerKind {
  kOutput,  // outview: every movement key, horizontal offset 0..100
  kHelp,    // helpview: Esc, Home, PgUp, PgDn only, no offset
};

// The key a left-button press on screen cell (row, col) stands for, or 0.
Key mouse_cell_key(ViewerKind kind, int row, int col);

inline constexpr int kMaxOffset = 100;

class Pager {
 public:
  // `win` covers the whole screen; its interior is one page.
  Pager(screen::TextWindow* win, const LineList& lines, ViewerKind kind, Mouse& mouse);

  // Writes the page that starts with the first line from interior row 1.
  void first_page();
  // Acts on one key; Esc sets done().
  void act(Key key);

  bool done() const { return done_; }
  // The lines at the top and the bottom of the page (from 0).
  std::size_t top() const { return top_; }
  std::size_t bottom() const { return bottom_; }
  int offset() const { return offset_; }

 private:
  int page_lines() const { return win_->height - 2; }
  bool at_first() const { return top_ == 0; }
  bool at_last() const { return bottom_ + 1 >= lines_.size(); }
  // Moves top_ up by at most `count` lines.
  void back_up(int count);
  void show_line(std::size_t line);
  // Clears the interior and writes a page from top_; bottom_ = last written.
  void show_page();
  // The same without clearing first.
  void show_page_lines();
  void rewrite_page();

  screen::TextWindow* win_;
  const LineList& lines_;
  ViewerKind kind_;
  Mouse& mouse_;
  std::size_t top_ = 0;
  std::size_t bottom_ = 0;
  int offset_ = 0;
  bool done_ = false;
};

// Shows the pointer, waits for a key or a mapped left-button cell, acts,
// until Esc; then hides the pointer.
void key_loop(Pager& pager, ViewerKind kind, Mouse& mouse);

}  // namespace viewer
