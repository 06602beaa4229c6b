// A console with the graphics side of a display adapter.
//
// It wraps the program's text console: in text mode everything passes
// through; while a graphics mode is set (graphics.h), the frame is shown
// by one presenter, chosen when the mode is entered, and keys come from
// the text console's input and from that presenter's window alike:
//
//   - a window (FramePresenter), when one was given and it opens;
//   - else the terminal, when the text console can show a picture
//     (Console::show_picture) and a TerminalPicture was given;
//   - else nothing but the frame files.
//
// A FrameSink receives the frame each time the program waits for a key in
// a graphics mode (read_key, or wait_input in a loop that polls the keys
// and the mouse) and the frame has changed since the last one it got.  The program never sees which presenter shows its
// picture.
//
// Tests wrap a MemoryConsole with no presenters and look at
// graphics()->frame() pixel for pixel.
#pragma once

#include <deque>

#include "graphics/graphics.h"
#include "platform/console.h"
#include "platform/terminal_picture.h"

namespace graphics {

class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // A graphics mode was set: show `frame` from now on; false when the
  // presenter cannot show anything (no display).
  virtual bool open(const GraphicsFrame& frame) = 0;
  // Brings what is shown up to date with `frame`, and redraws what the
  // desktop lost (expose, resize).
  virtual void show(const GraphicsFrame& frame) = 0;
  // Back in text mode.
  virtual void close() = 0;
  // Appends the keys typed into the presenter, as BIOS key codes; a
  // request to close the window gives `close_key`.
  virtual void take_keys(std::deque<platform::Key>& into, platform::Key close_key) = 0;
  // Waits at most `ms` milliseconds for an event of the presenter.
  virtual void wait(int ms) = 0;
  // The mouse over the presenter as the driver gives it in a graphics
  // mode: the frame's pixel under the pointer, the buttons down (and
  // those pressed and let go since the last look), the wheel's notches
  // since then; false for a presenter without a mouse of its own.
  virtual bool mouse(platform::MouseState& /*state*/) { return false; }
};

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual void write(const GraphicsFrame& frame) = 0;
};

struct GraphicsOutputs {
  FramePresenter* window = nullptr;
  platform::TerminalPicture* picture = nullptr;
  FrameSink* frames = nullptr;
};

class GraphicsConsole : public platform::Console {
 public:
  enum class Shown { kNothing, kWindow, kTerminal };

  GraphicsConsole(platform::Console& text, Adapter adapter, GraphicsOutputs outputs = {});
  // A program that ends in a graphics mode gets its text screen back.
  ~GraphicsConsole() override;
  GraphicsConsole(const GraphicsConsole&) = delete;
  GraphicsConsole& operator=(const GraphicsConsole&) = delete;

  GraphicsDevice& device() { return device_; }
  Shown shown() const { return shown_; }

  // --- Console ----------------------------------------------------------
  platform::VideoState& video() override { return text_.video(); }
  void present() override;
  bool key_waiting() override;
  platform::Key read_key() override;
  void flush_keys() override;
  bool mouse_reset() override { return text_.mouse_reset(); }
  void mouse_show() override { text_.mouse_show(); }
  void mouse_hide() override { text_.mouse_hide(); }
  void mouse_text_pointer(std::uint16_t screen_mask, std::uint16_t cursor_mask) override {
    text_.mouse_text_pointer(screen_mask, cursor_mask);
  }
  // Over a window, the window's mouse; otherwise the text console's (over
  // a terminal picture, already in the frame's pixels).
  platform::MouseState mouse_state() override;
  void beep() override { text_.beep(); }
  std::uint64_t now_ms() override { return text_.now_ms(); }
  void wait_input(int ms) override;
  void suspend() override { text_.suspend(); }
  void resume() override { text_.resume(); }
  GraphicsDevice* graphics() override { return &device_; }
  bool show_picture(platform::TerminalPicture* picture) override { return text_.show_picture(picture); }
  void set_input_elsewhere(bool on) override { text_.set_input_elsewhere(on); }

 private:
  // Opens or closes the presenter when the program has entered or left a
  // graphics mode since the last call.
  void sync();
  void open_presenter();
  void close_presenter();
  void take_window_keys();
  // The frame to the FrameSink when it changed since the last one.
  void write_frame();

  platform::Console& text_;
  GraphicsDevice device_;
  GraphicsOutputs out_;
  Shown shown_ = Shown::kNothing;
  bool open_ = false;
  std::deque<platform::Key> keys_;  // from the window, not yet taken
  std::uint64_t written_version_ = 0;
  bool written_ = false;
};

}  // namespace graphics
