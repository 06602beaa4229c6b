// Boxes that the programs share: the working box shown while a program
// (or a child it waits for) is busy, and framed message boxes.
//
// A box goes on the screen in one of two ways:
// - as a window (open_message_box, open_working_box): the cells beneath
//   are saved and given back when the ScopedWindow closes;
// - as lines of text written over the screen (framed_lines, show_lines,
//   WorkingIndicator): nothing is saved, and the program blanks the lines
//   or clears the screen itself.
// Rows and columns count from 0; an attribute left out means the cells keep
// the attribute already on the screen, as console output does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/window.h"

namespace screen {

// The working box: a double frame 30 columns wide around three inner rows,
// this text on the middle one.
inline constexpr int kWorkingBoxWidth = 30;
inline constexpr std::string_view kWorkingText = "          working ...";

// Texts in a double-line frame, as whole lines: the top edge, one line per
// text padded with blanks (or cut) to `inner` columns between the two
// frame characters, the bottom edge; `margin` blanks stand before every
// line.  The abandon box of the plot-data programs, for example, is
// framed_lines({reason, abandoned, press_enter}, 39, 20) at row 13,
// column 0.
std::vector<std::string> framed_lines(const std::vector<std::string>& texts, int inner, int margin = 0);

// The five lines of the working box (framed_lines of a blank row, the
// working text and a blank row, 28 columns inside).
std::vector<std::string> working_box_lines(int margin = 0);

// Writes `lines` one below the other from (row, col), each cut at the
// right edge of the screen; the cursor stays.
void show_lines(int row, int col, const std::vector<std::string>& lines,
                std::optional<std::uint8_t> attr = std::nullopt);
// Blanks the cells that show_lines(row, col, lines) writes.
void blank_lines(int row, int col, const std::vector<std::string>& lines,
                 std::optional<std::uint8_t> attr = std::nullopt);

// A framed window of `height` x `width` cells in `attr` with `lines` on
// its inner rows from the first, in `text_attr`; a row that holds a line
// is `text_attr` across the whole inner width.  Lines beyond the inner
// rows are left out.  Empty when the window cannot be opened.
ScopedWindow open_message_box(int row, int col, int height, int width, std::uint8_t attr,
                              const std::vector<std::string>& lines, std::uint8_t text_attr);

// The working box as a window, with (row, col) its top-left frame corner:
// 5 x 30 cells in blinking light grey on blue (0x97), the first two inner
// rows in blinking bright white (0x9F).  The adapter blinks it; the caller
// keeps it open while the child runs.
ScopedWindow open_working_box(int row, int col);

// The working box blinked by the program itself, as the plot-data programs
// show it: a counter w, raised by one at every firing of the program's
// one-second timer between two processing steps; when w is even the
// lines are shown, when it is odd they are blanked.
//
//   screen::WorkingIndicator working(18, 0, screen::working_box_lines(1));
//   platform::OneSecondTimer timer;
//   working.start();                 // shown one second from now
//   while (more()) {
//     step();
//     if (timer.fired()) working.tick();
//   }
//   working.stop();                  // blanked
class WorkingIndicator {
 public:
  WorkingIndicator(int row, int col, std::vector<std::string> lines, std::optional<std::uint8_t> attr = std::nullopt);

  // w = 1: the first tick shows the box.
  void start();
  // One firing of the timer: w = w + 1, then the box is shown (w even) or
  // blanked (w odd).  Does nothing unless started.
  void tick();
  // w = 0 and one more step, so the box is blanked (also when it never
  // ran); later ticks do nothing until the next start.
  void stop();

  int counter() const { return w_; }
  bool running() const { return running_; }

 private:
  void step();

  int row_;
  int col_;
  std::vector<std::string> lines_;
  std::optional<std::uint8_t> attr_;
  int w_ = 0;
  bool running_ = false;
};

}  // namespace screen
