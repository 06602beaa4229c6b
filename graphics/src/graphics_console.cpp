/*
 * Wraps a text console and adds a graphics screen, shown either in a window or as a picture in the
 * terminal. sync() compares the device's state with open_ and opens or closes the display to
 * match. Presenting, writing frames and reading the mouse all go through it first. Keys typed in
 * the window collect in keys_ and are handed out before those of the text console.
 */
#include "graphics/graphics_console.h"

#include <algorithm>

namespace graphics {

GraphicsConsole::GraphicsConsole(platform::Console& text, Adapter adapter, GraphicsOutputs outputs)
    : text_(text), device_(adapter), out_(outputs) {}

// The text state is restored first, while text_ and the device are both still in use, and then the
// display is closed.
GraphicsConsole::~GraphicsConsole() {
  if (device_.active()) device_.leave(text_.video());
  close_presenter();
}

void GraphicsConsole::sync() {
  // A text mode set through the video BIOS ends the graphics mode as well.
  if (device_.active()) {
    const std::uint8_t m = text_.video().mode;
    // leave() would be wrong here, as it would write the saved state over the mode just set.
    if (m == 3 || m == 7) device_.drop();
  }
  if (device_.active()) {
    if (!open_) open_presenter();
  } else if (open_) {
    close_presenter();
  }
}

void GraphicsConsole::open_presenter() {
  // Set even if nothing can be shown, so sync() doesn't retry the opening on every call.
  open_ = true;
  shown_ = Shown::kNothing;
  if (out_.window && out_.window->open(device_.frame())) {
    shown_ = Shown::kWindow;
    text_.set_input_elsewhere(true);
  } else if (out_.picture) {
    // The picture gets its frame before it is shown, and the pointer is withdrawn if the terminal
    // declines.
    out_.picture->set_frame(&device_.frame());
    if (text_.show_picture(out_.picture))
      shown_ = Shown::kTerminal;
    else
      out_.picture->set_frame(nullptr);
  }
}

void GraphicsConsole::close_presenter() {
  if (!open_) return;
  open_ = false;
  if (shown_ == Shown::kWindow) {
    out_.window->close();
    // Must come before shown_ is reset, or the keys still held by the window would not be fetched.
    take_window_keys();
    text_.set_input_elsewhere(false);
  } else if (shown_ == Shown::kTerminal) {
    text_.show_picture(nullptr);
    out_.picture->set_frame(nullptr);
  }
  shown_ = Shown::kNothing;
}

void GraphicsConsole::take_window_keys() {
  if (shown_ == Shown::kWindow) out_.window->take_keys(keys_, device_.close_key());
}

void GraphicsConsole::present() {
  sync();
  if (shown_ == Shown::kWindow) out_.window->show(device_.frame());
  text_.present();
}

bool GraphicsConsole::key_waiting() {
  // Presenting here keeps the screen current for a program that only polls for keys.
  present();
  take_window_keys();
  if (!keys_.empty()) return true;
  return text_.key_waiting();
}

void GraphicsConsole::write_frame() {
  sync();
  // Writes the first frame and then only changed versions, so repeated reads without drawing write
  // nothing new.
  if (device_.active() && out_.frames && (!written_ || written_version_ != device_.frame().version)) {
    out_.frames->write(device_.frame());
    written_ = true;
    written_version_ = device_.frame().version;
  }
}

platform::Key GraphicsConsole::read_key() {
  write_frame();
  for (;;) {
    present();
    take_window_keys();
    if (!keys_.empty()) {
      const platform::Key k = keys_.front();
      keys_.pop_front();
      return k;
    }
    // Without a window the text console can block. With one, both sources have to be polled in
    // turn.
    if (shown_ != Shown::kWindow) return text_.read_key();
    if (text_.key_waiting()) return text_.read_key();
    out_.window->wait(10);
  }
}

platform::MouseState GraphicsConsole::mouse_state() {
  sync();
  platform::MouseState s;
  if (shown_ == Shown::kWindow && out_.window->mouse(s)) return s;
  return text_.mouse_state();
}

void GraphicsConsole::flush_keys() {
  // Fetch the window's keys first so that they are discarded too.
  take_window_keys();
  keys_.clear();
  text_.flush_keys();
}

void GraphicsConsole::wait_input(int ms) {
  write_frame();
  present();
  if (shown_ != Shown::kWindow) {
    if (keys_.empty()) text_.wait_input(ms);
    return;
  }
  // A negative ms counts as 0, which checks the keys once and returns.
  const std::uint64_t until = text_.now_ms() + static_cast<std::uint64_t>(std::max(ms, 0));
  for (;;) {
    take_window_keys();
    if (!keys_.empty() || text_.key_waiting()) return;
    const std::uint64_t now = text_.now_ms();
    if (now >= until) return;
    // Short waits let text console keys be noticed. With ms = 25 the full waits are 10, 10 and 5.
    out_.window->wait(static_cast<int>(std::min<std::uint64_t>(10, until - now)));
    out_.window->show(device_.frame());
  }
}

}  // namespace graphics
