// The mouse driver as the menus and the viewers use it: reset once to
// find out whether a mouse is there, the pointer shown and hidden only
// when that changes something.  Without a mouse every call but probe()
// does nothing, so that the screens work with keys alone.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace screen {

class Mouse {
 public:
  // Resets the driver; with a mouse, shows the pointer and makes it the
  // text pointer (the cell under it shows its colours inverted).
  void probe();
  bool probed() const { return probed_; }
  bool present() const { return present_; }
  bool shown() const { return shown_; }
  void show();
  void hide();

  // Where the pointer was when read_key_or_mouse last saw the left button.
  platform::MouseState click;
  // The buttons read_key_or_mouse saw down at its last look, and when a
  // held left button acts again.
  bool left_held = false;
  bool right_held = false;
  std::uint64_t next_repeat_ms = 0;

 private:
  bool probed_ = false;
  bool present_ = false;
  bool shown_ = false;
};

}  // namespace screen
