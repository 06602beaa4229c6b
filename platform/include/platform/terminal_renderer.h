// Video memory -> terminal output (xterm control sequences, UTF-8).
//
// The renderer keeps the frame it last produced and writes only the cells
// that changed, the attribute changes between them and the cursor; each
// render() returns one string for one write.
#pragma once

#include <cstdint>
#include <string>

#include "platform/console.h"

namespace platform {

// The mouse driver's text pointer as drawn over the screen: the cell's
// (attribute << 8 | character) is ANDed with screen_mask and XORed with
// cursor_mask.
struct TextPointer {
  bool visible = false;
  int row = 0;
  int col = 0;
  std::uint16_t screen_mask = 0xFFFF;
  std::uint16_t cursor_mask = 0x7700;
};

class TerminalRenderer {
 public:
  static constexpr const char* kTooSmallMessage = "Please enlarge the terminal to at least 80 x 25";

  // Output that brings the terminal from the last frame to `v`, on a
  // terminal of rows x cols.  A terminal smaller than 80 x 25 gets the
  // enlarge message instead, and the full screen once it is large enough.
  std::string render(const VideoState& v, int rows, int cols, const TextPointer& pointer = {});
  // Forget what the terminal shows: the next render writes every cell.
  // With clear, it also erases the terminal first (after a resize).
  void invalidate(bool clear);

  // The SGR sequence for an attribute byte in a video mode.
  static std::string sgr(std::uint8_t attr, int mode);

 private:
  Cell last_[kRows][kCols]{};
  bool valid_ = false;
  bool clear_ = true;
  bool too_small_ = false;
  int small_rows_ = 0;
  int small_cols_ = 0;
  int cur_attr_ = -1;  // attribute the terminal writes with, -1 unknown
  int cur_mode_ = -1;
  int cur_row_ = -1;  // terminal cursor, -1 unknown
  int cur_col_ = -1;
  int shown_ = -1;       // hardware cursor visible: 1, hidden: 0, unknown: -1
  int shape_ = -1;       // 2 block, 4 underline
  int cursor_row_ = -1;  // where the visible cursor was put
  int cursor_col_ = -1;
};

}  // namespace platform
