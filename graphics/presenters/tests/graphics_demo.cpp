// A small drawing program for the graphics tests: text, then the demo
// picture in the graphics mode named by its argument (vga, ega, cga,
// hercules), the code of each key shown on it (and written into the text
// video memory meanwhile, where a test can read it and where leaving the
// graphics mode undoes it), back to text on Esc or F10.
#include <cstdio>
#include <cstring>
#include <string>

#include "demo_picture.h"
#include "graphics/graphics.h"
#include "graphics/graphics_program.h"
#include "platform/keys.h"

namespace {

void text_at(int row, int col, const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    platform::write_cell(row, col + static_cast<int>(i), platform::Cell{static_cast<std::uint8_t>(s[i]), 0x07});
}

std::string key_text(platform::Key k) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "KEY %04X", k);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace graphics;
  GraphicsProgramConsole con;
  GraphicsMode mode = GraphicsMode::kVga2;
  const std::string name = argc > 1 ? argv[1] : "vga";
  if (name == "ega") mode = GraphicsMode::kEga16;
  if (name == "cga") mode = GraphicsMode::kCga2;
  if (name == "hercules") mode = GraphicsMode::kHercules;
  platform::set_video_mode(3);
  text_at(0, 0, "TEXT BEFORE");
  platform::set_cursor(0, 11);
  if (!set_graphics_mode(mode)) {
    text_at(1, 0, "REFUSED");
    platform::console().read_key();
    return 0;
  }
  set_close_key(platform::keys::kF10);
  surge_testing::draw_demo_picture();
  for (;;) {
    const platform::Key k = platform::console().read_key();
    draw_text(surge_testing::kDemoTextRow + 1, surge_testing::kDemoTextCol, key_text(k), 3);
    text_at(2, 0, key_text(k));
    if (k == platform::keys::kEsc || k == platform::keys::kF10) break;
  }
  return_to_text_mode();
  text_at(1, 0, "TEXT AGAIN");
  platform::console().read_key();
  return 0;
}
