// The memory backend of the platform console, for tests and benchmarks
// only (no program links it): scripted keys and mouse events in; cells,
// attributes, cursor position and shape, beeps out.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/keys.h"

namespace platform {

// Thrown by read_key() (and by the wait loops) when the script is used up,
// so that a test of a dialogue that wants more keys fails instead of hanging.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("scripted input exhausted") {}
};

class MemoryConsole : public Console {
 public:
  MemoryConsole();

  // --- script -----------------------------------------------------------
  void push_key(Key k);
  void push_keys(const std::vector<Key>& keys);
  // Type a text: each character becomes its US-keyboard key code.
  void type(const std::string& text);
  // A mouse event: the pointer moves to text cell (row, col) and `buttons`
  // are down for `polls` polls of mouse_state(), then released for one poll
  // (so that two events with a button down are two clicks).
  void push_mouse(int buttons, int row, int col, int polls = 1);
  // The general form: the driver's whole state (position in driver units,
  // the wheel's notches) for `polls` polls, then, with `release` and a
  // button down, one poll with the buttons up.  A drag is a press, moves
  // and a release, each without the release poll but the last.
  void push_pointer(MouseState state, int polls = 1, bool release = true);
  void set_mouse_present(bool present) { mouse_present_ = present; }
  std::size_t pending() const { return script_.size(); }

  // --- observation ------------------------------------------------------
  // The characters of row `row`, columns col .. col+len-1, as bytes.
  std::string text(int row, int col = 0, int len = kCols) const;
  std::uint8_t attr(int row, int col) const { return video_.cells[row][col].attr; }
  std::uint8_t ch(int row, int col) const { return video_.cells[row][col].ch; }
  int beeps() const { return beeps_; }
  bool pointer_visible() const { return pointer_shown_ > 0; }

  // --- Console ----------------------------------------------------------
  VideoState& video() override { return video_; }
  void present() override { ++presents_; }
  bool key_waiting() override;
  Key read_key() override;
  void flush_keys() override;
  bool mouse_reset() override;
  void mouse_show() override { ++pointer_shown_; }
  void mouse_hide() override { --pointer_shown_; }
  void mouse_text_pointer(std::uint16_t, std::uint16_t) override {}
  MouseState mouse_state() override;
  void beep() override { ++beeps_; }
  std::uint64_t now_ms() override { return clock_ms_; }
  void wait_input(int ms) override;

 private:
  struct Event {
    bool is_key;
    Key key;
    MouseState mouse;
    int polls;
    bool release = true;
  };
  VideoState video_{};
  std::deque<Event> script_;
  MouseState pointer_{};
  bool mouse_present_ = true;
  bool released_poll_ = false;
  int held_ = 0;  // the buttons down at the last poll
  int pointer_shown_ = 0;
  int beeps_ = 0;
  int presents_ = 0;
  int idle_polls_ = 0;
  std::uint64_t clock_ms_ = 0;
};

}  // namespace platform
