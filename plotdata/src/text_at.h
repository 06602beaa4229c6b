// Text at a cell of the screen, rows and columns from 1.
#pragma once

#include <string_view>

#include "screen/window.h"

namespace plotdata {

// Writes `text` from (row, col) in the attributes already on the screen;
// the hardware cursor ends after it.
inline void text_at(int row, int col, std::string_view text) {
  screen::move_cursor(row - 1, col - 1);
  screen::write_text(text);
}

}  // namespace plotdata
