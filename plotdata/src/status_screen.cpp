/*
 * Puts up the text screen that trcgen and trcpick run on, with its working box and abandon box.
 * Output is queued on the console, so code that works without reading input presents it itself. An
 * indicator must be stopped before an abandon box waits, and the screen is closed last.
 */
#include "plotdata/status_screen.h"

#include <string>

#include "platform/console.h"
#include "screen/input.h"
#include "screen/window.h"

namespace plotdata {

namespace {

// Rows and columns from 0.
constexpr int kWorkingRow = 18;
constexpr int kBoxRow = 13;
constexpr int kBoxMargin = 20;

}  // namespace

WorkingIndicator::WorkingIndicator() : box_(kWorkingRow, 0, screen::working_box_lines(1)) {}

void WorkingIndicator::start() {
  box_.start();
  // Emplacing replaces an earlier timer, so trcpick can start the same indicator again after the
  // selection.
  timer_.emplace();
}

void WorkingIndicator::stop() {
  // On an indicator that was never started, this reset does nothing.
  timer_.reset();
  box_.stop();
  platform::console().present();
}

void WorkingIndicator::step() {
  box_.tick();
  // Shown at once: nothing else reaches the screen while the program works.
  platform::console().present();
}

void open_status_screen(std::string_view row2, std::string_view row3) {
  screen::set_text_mode();
  screen::hide_cursor();
  screen::put_text(1, 0, row2);
  screen::put_text(2, 0, row3);
  platform::console().present();
}

void close_status_screen() {
  screen::clear_screen();
  screen::move_cursor(0, 0);
  screen::normal_cursor();
}

void abandon_box(std::string_view reason) {
  const int width = static_cast<int>(reason.size());
  screen::show_lines(
      kBoxRow, 0,
      screen::framed_lines({std::string(reason), "          PLOTTING ABANDONED", "       PRESS ENTER TO CONTINUE"},
                           width, kBoxMargin));
  screen::wait_for_enter();
}

}  // namespace plotdata
