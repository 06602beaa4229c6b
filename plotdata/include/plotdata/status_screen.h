// The two screen pieces of the plot-data programs: the blinking working
// indicator at rows 19..23 and the abandon box at rows 14..18 (rows from
// 1; both from column 1).
#pragma once

#include <optional>
#include <string_view>

#include "platform/timer.h"
#include "screen/boxes.h"

namespace plotdata {

// The working box blinked from a one-second timer: each time the timer
// has fired (seen by poll() between two processing steps) the counter w
// grows by one; an even w shows the box, an odd w blanks its rows.
class WorkingIndicator {
 public:
  WorkingIndicator();
  // w = 1 and the timer on: the box appears after one second, then blinks
  // in one-second phases.
  void start();
  // Between processing steps: one step when a second has passed.
  void poll() {
    if (timer_ && timer_->fired()) step();
  }
  // Timer off, w = 0 and one step, which blanks the box.
  void stop();
  bool running() const { return timer_.has_value(); }

 private:
  void step();
  screen::WorkingIndicator box_;
  std::optional<platform::OneSecondTimer> timer_;
};

// The screen of a plot-data program: text mode, cleared, the cursor
// hidden, and its two title lines on rows 2 and 3, shown at once.
void open_status_screen(std::string_view row2, std::string_view row3);
// The screen as the program leaves it: cleared, the cursor home and in
// its normal shape.
void close_status_screen();

// The 39-character reasons of trcgen and of trcpick's output failure.
inline constexpr std::string_view kLresoutCannotBeOpened = "   FILE LRESOUT.DAT CANNOT BE OPENED   ";
inline constexpr std::string_view kLresoutInError = "FILE LRESOUT.DAT INCOMPLETE OR IN ERROR";
inline constexpr std::string_view kOutputCannotBeOpened = "  OUTPUT DATA FILES CANNOT BE OPENED   ";
// The 37-character reasons of trcpick's reading failures.
inline constexpr std::string_view kPlotCannotBeOpened = "    FILE PLOT.DAT CANNOT BE OPENED   ";
inline constexpr std::string_view kPlotInError = "FILE PLOT.DAT INCOMPLETE OR IN ERROR ";

// Shows the box from row 14, column 1 (each line 20 blanks, then the
// frame around text lines as wide as `reason`: the reason, "PLOTTING
// ABANDONED" and "PRESS ENTER TO CONTINUE"), and reads keys until one
// with the character 13 (Enter) arrives; other keys are ignored without
// a sound.  The box stays on the screen.
void abandon_box(std::string_view reason);

}  // namespace plotdata
