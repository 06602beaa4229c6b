// The pictures the graphics tests draw and look for.  The demo: a frame
// around the screen, a diagonal and a dashed line in colour 2, a filled
// box of colour 1 at the top left, and text at two cells.  The labelled
// frame: a plot's frame with its values beside and below it, captions and
// a key bar on the last row, at the rows a plot of the mode's text grid
// puts them.
#pragma once

#include <string>

#include "graphics/graphics.h"

namespace surge_testing {

inline constexpr int kDemoTextRow = 5;
inline constexpr int kDemoTextCol = 10;
inline constexpr const char* kDemoText = "HELLO GRAPHICS";

inline void draw_demo_picture() {
  using namespace graphics;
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

// One line of text of the labelled frame: its row from the top (from the
// bottom when negative: -1 the last row), column and text.
struct FrameLabel {
  int row, col;
  const char* text;
};
inline constexpr FrameLabel kFrameLabels[] = {
    {1, 0, "v [V]"},      {2, 0, "  1.000"},
    {-9, 0, "  0.100"},   {-8, 0, "   /div"},
    {-4, 0, "  0.000"},   {-3, 3, "   0.00"},
    {-3, 14, "5.00/div"}, {-3, 73, "  50.00"},
    {-2, 74, "t [ns]"},   {-1, 0, "F1:Help      F3:Scale      F5:Title      F7:Plotter                     F10:Exit"},
};
inline int frame_label_row(const FrameLabel& l, const graphics::ModeInfo& m) {
  return l.row < 0 ? m.text_rows + l.row : l.row;
}
// The frame's top and bottom line: through the middle of the rows of the
// upper and lower value.
inline int frame_top(const graphics::ModeInfo& m) { return 2 * m.cell_height + m.cell_height / 2; }
inline int frame_bottom(const graphics::ModeInfo& m) { return (m.text_rows - 4) * m.cell_height + m.cell_height / 2; }

inline void draw_labelled_frame() {
  using namespace graphics;
  const ModeInfo& m = current_graphics_mode();
  clear_graphics();
  set_viewport(0, 0, m.width - 1, m.height - 1);
  const int left = 8 * m.cell_width - 1, right = m.width - 1, top = frame_top(m), bottom = frame_bottom(m);
  draw_line(left, top, right, top, 1);
  draw_line(right, top, right, bottom, 1);
  draw_line(right, bottom, left, bottom, 1);
  draw_line(left, bottom, left, top, 1);
  for (const FrameLabel& l : kFrameLabels) draw_text(frame_label_row(l, m), l.col, l.text, 1);
}

}  // namespace surge_testing
