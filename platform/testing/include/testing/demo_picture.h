// The picture the graphics tests draw and look for: a frame around the
// screen, a diagonal and a dashed line in colour 2, a filled box of
// colour 1 at the top left, and text at two cells.
#pragma once

#include <string>

#include "platform/graphics.h"

namespace surge_testing {

inline constexpr int kDemoTextRow = 5;
inline constexpr int kDemoTextCol = 10;
inline constexpr const char* kDemoText = "HELLO GRAPHICS";

inline void draw_demo_picture() {
  using namespace platform;
  const ModeInfo& m = current_graphics_mode();
  clear_graphics();
  set_viewport(0, 0, m.width - 1, m.height - 1);
  draw_line(0, 0, m.width - 1, 0, 1);
  draw_line(m.width - 1, 0, m.width - 1, m.height - 1, 1);
  draw_line(m.width - 1, m.height - 1, 0, m.height - 1, 1);
  draw_line(0, m.height - 1, 0, 0, 1);
  for (int y = 8; y < m.height / 3; ++y) draw_line(8, y, m.width / 4, y, 1);
  draw_line(m.width / 4, m.height / 3, m.width - 9, m.height - 9, 2);
  draw_line(8, m.height - 20, m.width - 9, m.height - 20, 2, 0xFC66);
  draw_text(kDemoTextRow, kDemoTextCol, kDemoText, 3);
  draw_text(m.text_rows - 1, 70, "LAST ROW", 15);
}

}  // namespace surge_testing
