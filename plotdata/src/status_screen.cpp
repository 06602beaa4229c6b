#include "plotdata/status_screen.h"

#include <string>

#include "platform/console.h"
#include "screen/input.h"
#include "screen/window.h"
#include "text_at.h"

namespace plotdata {

namespace {

// Code page 437 double-line frame.
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8', kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD', kVertical = '\xBA';

// The five lines of the working box, 31 characters each.
std::string working_line(int r) {
  constexpr std::size_t kInner = 28;
  switch (r) {
    case 0:
      return std::string(" ") + kTopLeft + std::string(kInner, kHorizontal) + kTopRight;
    case 2:
      return std::string(" ") + kVertical + "          working ...       " + kVertical;
    case 4:
      return std::string(" ") + kBottomLeft + std::string(kInner, kHorizontal) + kBottomRight;
    default:
      return std::string(" ") + kVertical + std::string(kInner, ' ') + kVertical;
  }
}
constexpr int kWorkingRow = 19;
constexpr int kWorkingWidth = 31;
constexpr int kBoxRow = 14;
constexpr int kBoxIndent = 20;

std::string padded(std::string_view text, std::size_t width) {
  std::string s(text.substr(0, width));
  s.resize(width, ' ');
  return s;
}

}  // namespace

void WorkingIndicator::start() {
  w_ = 1;
  timer_.emplace();
}

void WorkingIndicator::stop() {
  timer_.reset();
  w_ = 0;
  step();
}

void WorkingIndicator::step() {
  ++w_;
  for (int r = 0; r < 5; ++r) {
    if (w_ % 2 == 0)
      text_at(kWorkingRow + r, 1, working_line(r));
    else
      text_at(kWorkingRow + r, 1, std::string(kWorkingWidth, ' '));
  }
  // Shown at once: nothing else may reach the screen while the program works.
  platform::console().present();
}

namespace {

void abandon_box_lines(std::string_view reason, std::string (&lines)[5]) {
  const std::size_t width = reason.size();
  const std::string indent(kBoxIndent, ' ');
  const std::string rule(width, kHorizontal);
  lines[0] = indent + kTopLeft + rule + kTopRight;
  lines[1] = indent + kVertical + std::string(reason) + kVertical;
  lines[2] = indent + kVertical + padded("          PLOTTING ABANDONED", width) + kVertical;
  lines[3] = indent + kVertical + padded("       PRESS ENTER TO CONTINUE", width) + kVertical;
  lines[4] = indent + kBottomLeft + rule + kBottomRight;
}

}  // namespace

void abandon_box(std::string_view reason) {
  std::string lines[5];
  abandon_box_lines(reason, lines);
  for (int r = 0; r < 5; ++r) text_at(kBoxRow + r, 1, lines[r]);
  while ((screen::read_key() & 0xFF) != 13) {
  }
}

}  // namespace plotdata
