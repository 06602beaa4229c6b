// A memory console for screen tests that keeps a picture of the screen
// each time a key is taken, so that a test can look at a dialogue as it
// was while it waited, plus the usual answers to the dialogues.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"
#include "testing/memory_console.h"

namespace surge_testing {

// The pictures and answers, for a console class `Self` derived from it
// (so that on_key hands the hook the console with its own extras).
template <class Self>
class BasicSnapConsole : public platform::MemoryConsole {
 public:
  platform::Key read_key() override {
    snaps_.push_back(video());
    pointers_.push_back(pointer_visible());
    if (on_key) on_key(static_cast<Self&>(*this));
    return MemoryConsole::read_key();
  }

  // The screen as it was when the n-th key was asked for, and whether
  // the mouse pointer was shown then.
  const std::vector<platform::VideoState>& snaps() const { return snaps_; }
  const std::vector<bool>& pointers() const { return pointers_; }
  void clear_snaps() {
    snaps_.clear();
    pointers_.clear();
  }

  // Text of a row of a picture, cut at the right edge of the screen.
  static std::string row_text(const platform::VideoState& v, int row, int col = 0, int len = platform::kCols) {
    std::string s;
    for (int c = col; c < col + len && c < platform::kCols; ++c) s.push_back(static_cast<char>(v.cells[row][c].ch));
    return s;
  }
  // The last picture in which `text` stands at (row, col), or nullptr.
  const platform::VideoState* find(int row, int col, const std::string& text) const {
    for (auto it = snaps_.rbegin(); it != snaps_.rend(); ++it)
      if (row_text(*it, row, col, static_cast<int>(text.size())) == text) return &*it;
    return nullptr;
  }
  // Every picture in which `text` stands at (row, col), oldest first.
  std::vector<const platform::VideoState*> find_all(int row, int col, const std::string& text) const {
    std::vector<const platform::VideoState*> out;
    for (const auto& s : snaps_)
      if (row_text(s, row, col, static_cast<int>(text.size())) == text) out.push_back(&s);
    return out;
  }
  // The first picture taken with the hardware cursor at (row, col).
  const platform::VideoState* at_cursor(int row, int col) const {
    for (const auto& v : snaps_)
      if (v.cursor_row == row && v.cursor_col == col) return &v;
    return nullptr;
  }

  // A keyboard flush (the empty-list notice) only drops the keys before
  // this mark, so the script can go on after it.
  void flush_barrier() { push_mouse(0, 0, 0, 1); }
  // Answer a NO/YES box: NO is Enter, YES is Down then Enter.
  void no() { push_key(platform::keys::kEnter); }
  void yes() { push_keys({platform::keys::kDown, platform::keys::kEnter}); }
  void esc() { push_key(platform::keys::kEsc); }
  void enter() { push_key(platform::keys::kEnter); }
  // Type a field's new contents and end it with Enter.
  void field(const std::string& text) {
    type(text);
    push_key(platform::keys::kEnter);
  }

  // Called at every key read, after the picture is taken and before the
  // key is handed out: a test can change the world while the program waits.
  std::function<void(Self&)> on_key;

 private:
  std::vector<platform::VideoState> snaps_;
  std::vector<bool> pointers_;
};

// The console with nothing more.
class SnapConsole : public BasicSnapConsole<SnapConsole> {};

}  // namespace surge_testing
