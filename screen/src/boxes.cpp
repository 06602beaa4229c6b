// The working box and the framed message boxes.
#include "screen/boxes.h"

#include <utility>

namespace screen {

namespace {

// Builds double-framed text as plain strings and puts it on the screen, either over the cells
// there or inside a window that gives them back. framed_lines makes the strings, show_lines and
// blank_lines write and erase them, and WorkingIndicator alternates the two from a tick counter.
// The window path is separate: open_message_box draws its own frame, fills the inner rows and
// hands the open window to the caller.
constexpr char kTopLeft = '\xC9';
constexpr char kTopRight = '\xBB';
constexpr char kBottomLeft = '\xC8';
constexpr char kBottomRight = '\xBC';
constexpr char kHorizontal = '\xCD';
constexpr char kVertical = '\xBA';

constexpr std::uint8_t kWorkingFrameAttr = 0x97;
constexpr std::uint8_t kWorkingTextAttr = 0x9F;

void write_line(int row, int col, std::string_view text, std::optional<std::uint8_t> attr) {
  if (attr)
    write_over(row, col, text, *attr);
  else
    write_over(row, col, text);
}

}  // namespace

std::vector<std::string> framed_lines(const std::vector<std::string>& texts, int inner, int margin) {
  if (inner < 0) inner = 0;
  if (margin < 0) margin = 0;
  const std::string lead(static_cast<std::size_t>(margin), ' ');
  const std::string edge(static_cast<std::size_t>(inner), kHorizontal);
  std::vector<std::string> lines;
  lines.reserve(texts.size() + 2);
  lines.push_back(lead + kTopLeft + edge + kTopRight);
  for (const std::string& text : texts) {
    std::string middle = text.substr(0, static_cast<std::size_t>(inner));
    // With the cut above, this makes each row margin + inner + 2 columns wide;
    // working_box_lines(1) gives 1 + 28 + 2 = 31.
    middle.resize(static_cast<std::size_t>(inner), ' ');
    lines.push_back(lead + kVertical + middle + kVertical);
  }
  lines.push_back(lead + kBottomLeft + edge + kBottomRight);
  return lines;
}

std::vector<std::string> working_box_lines(int margin) {
  return framed_lines({"", std::string(kWorkingText), ""}, kWorkingBoxWidth - 2, margin);
}

void show_lines(int row, int col, const std::vector<std::string>& lines, std::optional<std::uint8_t> attr) {
  for (const std::string& line : lines) write_line(row++, col, line, attr);
}

void blank_lines(int row, int col, const std::vector<std::string>& lines, std::optional<std::uint8_t> attr) {
  // Erases as many cells as each line has characters, margin included, so pass the same lines that
  // were shown.
  for (const std::string& line : lines) write_line(row++, col, std::string(line.size(), ' '), attr);
}

ScopedWindow open_message_box(int row, int col, int height, int width, std::uint8_t attr,
                              const std::vector<std::string>& lines, std::uint8_t text_attr) {
  ScopedWindow win(row, col, height, width, attr);
  if (!win) return win;
  draw_frame(win.get());
  const int inner_rows = height - 2;
  const std::string blank(static_cast<std::size_t>(width > 2 ? width - 2 : 0), ' ');
  for (int i = 0; i < inner_rows && i < static_cast<int>(lines.size()); ++i) {
    win->cursor_row = static_cast<std::uint8_t>(1 + i);
    win->cursor_col = 1;
    // The blank row colours the full inner width even for an empty line. Printing it moves the
    // window cursor, so the cursor is set again before the text.
    window_print(win.get(), blank, text_attr);
    win->cursor_row = static_cast<std::uint8_t>(1 + i);
    win->cursor_col = 1;
    window_print(win.get(), lines[static_cast<std::size_t>(i)], text_attr);
  }
  // Ownership passes to the caller, so the window stays open after this return.
  return win;
}

ScopedWindow open_working_box(int row, int col) {
  return open_message_box(row, col, 5, kWorkingBoxWidth, kWorkingFrameAttr, {"", std::string(kWorkingText)},
                          kWorkingTextAttr);
}

WorkingIndicator::WorkingIndicator(int row, int col, std::vector<std::string> lines, std::optional<std::uint8_t> attr)
    : row_(row), col_(col), lines_(std::move(lines)), attr_(attr) {}

void WorkingIndicator::start() {
  w_ = 1;
  running_ = true;
}

void WorkingIndicator::tick() {
  if (running_) step();
}

void WorkingIndicator::stop() {
  running_ = false;
  w_ = 0;
  // Calls step() directly because tick() is now inert; w goes from 0 to 1, which is odd, so the
  // lines are blanked.
  step();
}

void WorkingIndicator::step() {
  ++w_;
  if (w_ % 2 == 0)
    show_lines(row_, col_, lines_, attr_);
  else
    blank_lines(row_, col_, lines_, attr_);
}

}  // namespace screen
