// The fixture of the screen tests: a memory console that keeps a picture
// of the screen at every key, installed for each test, and no window left
// open afterwards.
#pragma once

#include <gtest/gtest.h>

#include "platform/console.h"
#include "screen/context.h"
#include "screen/input.h"
#include "screen/window.h"
#include "testing/snap_console.h"

namespace screen_testing {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::set_console(&con);
    screen::reset_context();
  }
  void TearDown() override {
    while (screen::top_window()) screen::close_window(screen::top_window());
    platform::set_console(nullptr);
  }

  // Every cell different from its neighbours in character and attribute.
  void fill_pattern() {
    for (int r = 0; r < platform::kRows; ++r)
      for (int c = 0; c < platform::kCols; ++c)
        con.video().cells[r][c] = platform::Cell{static_cast<std::uint8_t>('!' + (r * 7 + c) % 90),
                                                 static_cast<std::uint8_t>((r * 13 + c) & 0xFF)};
  }
  bool same_screen(const platform::VideoState& a) const {
    for (int r = 0; r < platform::kRows; ++r)
      for (int c = 0; c < platform::kCols; ++c)
        if (a.cells[r][c].ch != con.ch(r, c) || a.cells[r][c].attr != con.attr(r, c)) return false;
    return true;
  }

  surge_testing::SnapConsole con;
};

}  // namespace screen_testing
