/*
 * Reads a file name on the prompt row and collects the plotter commands that go into that file.
 * The sink gathers text in a buffer, writes it out in large pieces, and writes the rest when it
 * commits. Its methods share one end state: once an abort or a failed write has moved it from
 * kDone, handshake(), send() and commit() refuse further work.
 */
#include "formats/file_names.h"
#include "platform/console.h"
#include "plotter/pen_plot.h"
#include "screen/input.h"

namespace plotter::pen {

namespace {

constexpr std::size_t kChunk = 1 << 16;  // bytes of the stream written at once

bool is_yes(platform::Key k) { return key_char(k) == 'y' || key_char(k) == 'Y'; }

}  // namespace

RoadEnd ask_file_name(PlotScreen& screen, std::string& name, std::string_view label) {
  const int row = screen.rows();
  // The field starts after the label and a blank: the cursor column is
  // the position plus this.
  const int field_column = static_cast<int>(label.size()) + 1;
  std::string field(kNameLength, ' ');
  int position = 1;
  // False only while the last cell holds a typed character. The position cannot move past that
  // cell, so a further character replaces the one there, and the first Backspace clears it without
  // stepping left.
  bool cell_free = true;
  auto draw = [&](char c) { screen.put(row, position + field_column, std::string(1, c)); };
  screen.prompt(label);
  draw(kBlock);
  for (;;) {
    const platform::Key k = screen::read_key();
    const char c = key_char(k);
    if (c == kEscChar) return screen.abandon() == DialogEnd::kExit ? RoadEnd::kExit : RoadEnd::kAbandoned;
    if (is_extended(k)) continue;
    if (formats::is_file_name_char(c)) {
      draw(c);
      field[static_cast<std::size_t>(position - 1)] = c;
      if (position < kNameLength) {
        ++position;
        draw(kBlock);
      } else {
        cell_free = false;
      }
    } else if (c == kBackspaceChar) {
      if (cell_free && position > 1) {
        draw(' ');
        --position;
        draw(kBlock);
      } else if (position == kNameLength) {
        cell_free = true;
        draw(kBlock);
      }
      field[static_cast<std::size_t>(position - 1)] = ' ';
    } else if (c == kEnterChar) {
      // In a full field find() gives npos and substr() takes all of it; with nothing typed the
      // name comes out empty.
      name = field.substr(0, field.find(' '));
      return RoadEnd::kDone;
    }
  }
}

// Takes at most one waiting key and never waits for one unless it is Esc, so writing is not held
// up; other keys are dropped.
bool FileSink::handshake() {
  if (end_ != RoadEnd::kDone) return false;
  if (!platform::console().key_waiting()) return true;
  if (key_char(screen::read_key()) != kEscChar) return true;
  screen_.prompt(std::string("Abort writing (y/N)? ") + kBlock);
  if (is_yes(screen::read_key())) {
    end_ = RoadEnd::kAborted;
    return false;
  }
  screen_.prompt("Writing ...");
  screen_.mark_key_bar_hidden();
  return true;
}

bool FileSink::send(std::string_view text) {
  if (end_ != RoadEnd::kDone) return false;
  buffer_ += text;
  return buffer_.size() < kChunk || flush();
}

bool FileSink::flush() {
  if (file_.write(buffer_.data(), buffer_.size())) {
    buffer_.clear();
    return true;
  }
  end_ = RoadEnd::kFailed;
  return false;
}

bool FileSink::commit() {
  if (end_ != RoadEnd::kDone || !flush()) return false;
  if (file_.commit()) return true;
  end_ = RoadEnd::kFailed;
  return false;
}

}  // namespace plotter::pen
