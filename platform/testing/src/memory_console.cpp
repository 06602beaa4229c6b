#include "testing/memory_console.h"

#include "platform/keys.h"
#include "platform/video_memory.h"

namespace platform {

MemoryConsole::MemoryConsole() { reset_video_state(video_); }

void MemoryConsole::push_key(Key k) { script_.push_back(Event{true, k, {}, 0}); }

void MemoryConsole::push_keys(const std::vector<Key>& keys) {
  for (Key k : keys) push_key(k);
}

void MemoryConsole::type(const std::string& text) {
  for (char c : text) push_key(key_for_char(c));
}

void MemoryConsole::push_mouse(int buttons, int row, int col, int polls) {
  push_pointer(MouseState{buttons, col * 8, row * 8, 0}, polls);
}

void MemoryConsole::push_pointer(MouseState state, int polls, bool release) {
  script_.push_back(Event{false, 0, state, polls < 1 ? 1 : polls, release});
}

bool MemoryConsole::key_waiting() {
  present();
  // Without a mouse, scripted mouse events never happen.
  if (!mouse_present_)
    while (!script_.empty() && !script_.front().is_key) script_.pop_front();
  // A button let go comes before the key after it.
  if (released_poll_) return false;
  if (!script_.empty() && script_.front().is_key) return true;
  if (script_.empty() && ++idle_polls_ > 100000) throw ScriptExhausted();
  return false;
}

Key MemoryConsole::read_key() {
  present();
  // Mouse events ahead of the next key are lost to a keyboard-only read.
  while (!script_.empty() && !script_.front().is_key) script_.pop_front();
  if (script_.empty()) throw ScriptExhausted();
  Key k = script_.front().key;
  script_.pop_front();
  idle_polls_ = 0;
  return k;
}

void MemoryConsole::flush_keys() {
  while (!script_.empty() && script_.front().is_key) script_.pop_front();
}

bool MemoryConsole::mouse_reset() {
  pointer_shown_ = 0;
  return mouse_present_;
}

MouseState MemoryConsole::mouse_state() {
  if (!mouse_present_) return MouseState{};
  // The buttons of an event are let go for one poll before the next event,
  // so that two events are two clicks.
  if (released_poll_) {
    released_poll_ = false;
    held_ = 0;
    return pointer_;
  }
  if (!script_.empty() && !script_.front().is_key) {
    Event& e = script_.front();
    MouseState s = e.mouse;
    // A left button that goes down is a press, there.
    if ((s.buttons & 1) && !(held_ & 1)) {
      s.presses = 1;
      s.press_x = s.x;
      s.press_y = s.y;
    }
    held_ = s.buttons;
    pointer_ = MouseState{0, e.mouse.x, e.mouse.y, 0};
    e.mouse.wheel = 0;  // the notches are counted once
    if (--e.polls <= 0) {
      released_poll_ = e.release && s.buttons != 0;
      script_.pop_front();
    }
    idle_polls_ = 0;
    return s;
  }
  held_ = pointer_.buttons;
  return pointer_;
}

void MemoryConsole::wait_input(int ms) {
  clock_ms_ += ms > 0 ? static_cast<std::uint64_t>(ms) : 1;
  if (script_.empty() && ++idle_polls_ > 100000) throw ScriptExhausted();
}

std::string MemoryConsole::text(int row, int col, int len) const {
  std::string s;
  for (int c = col; c < col + len && c < kCols; ++c) s.push_back(static_cast<char>(video_.cells[row][c].ch));
  return s;
}

}  // namespace platform
