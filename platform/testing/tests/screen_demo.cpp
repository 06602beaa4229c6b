// A small program with a screen for the platform's end-to-end tests: shows
// a title and a frame, then the code of every key and the mouse state;
// F2 starts a second copy of itself as a child ("child" argument), which
// writes into the shared screen and waits for one key; Esc ends.
#include <cstdio>
#include <string>

#include "platform/console.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "platform/program.h"

namespace {

void put(int row, int col, const std::string& text, std::uint8_t attr) {
  for (std::size_t i = 0; i < text.size() && col + static_cast<int>(i) < platform::kCols; ++i)
    platform::write_cell(row, col + static_cast<int>(i), {static_cast<std::uint8_t>(text[i]), attr});
}

std::string hex4(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

}  // namespace

int main(int argc, char** argv) {
  platform::ProgramConsole program;
  platform::Console& con = program.get();
  if (argc > 1 && std::string(argv[1]) == "child") {
    put(10, 0, "CHILD WAS HERE", 0x4E);
    con.read_key();
    return 0;
  }
  platform::set_video_mode(3);
  put(0, 0, "PLATFORM DEMO", 0x17);
  put(1, 0, "\xC9\xCD\xBB", 0x1F);
  platform::set_cursor(5, 10);
  con.mouse_reset();
  con.mouse_show();
  platform::MouseState last{0, -1, -1};
  int presses = 0;
  for (;;) {
    if (con.key_waiting()) {
      const platform::Key k = con.read_key();
      if (k == platform::keys::kEsc) break;
      put(3, 0, "KEY " + hex4(k), 0x07);
      if (k == platform::keys::kF2) {
        const int rc = platform::run_program("screen_demo.exe", "child");
        put(11, 0, "BACK " + std::to_string(rc), 0x07);
      }
    }
    const platform::MouseState m = con.mouse_state();
    if (m.buttons & ~last.buttons)
      put(6, 0,
          "PRESS " + std::to_string(m.buttons) + " AT " + std::to_string(m.x) + " " + std::to_string(m.y) + " #" +
              std::to_string(++presses) + "     ",
          0x07);
    if (m.buttons != last.buttons || m.x != last.x || m.y != last.y) {
      put(4, 0, "MOUSE " + std::to_string(m.buttons) + " " + std::to_string(m.x) + " " + std::to_string(m.y) + "     ",
          0x07);
      last = m;
    }
    con.wait_input(20);
  }
  return 0;
}
