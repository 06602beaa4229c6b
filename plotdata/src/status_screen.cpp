#include "plotdata/status_screen.h"

#include <string>

#include "platform/console.h"
#include "screen/input.h"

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
  timer_.emplace();
}

void WorkingIndicator::stop() {
  timer_.reset();
  box_.stop();
  platform::console().present();
}

void WorkingIndicator::step() {
  box_.tick();
  // Shown at once: nothing else reaches the screen while the program works.
  platform::console().present();
}

void abandon_box(std::string_view reason) {
  const int width = static_cast<int>(reason.size());
  screen::show_lines(kBoxRow, 0,
                     screen::framed_lines({std::string(reason), "          PLOTTING ABANDONED",
                                           "       PRESS ENTER TO CONTINUE"},
                                          width, kBoxMargin));
  screen::wait_for_enter();
}

}  // namespace plotdata
