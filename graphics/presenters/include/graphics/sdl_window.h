// A window (SDL2) that shows the frame of a graphics mode: the picture
// scaled to the window at the old monitor's 4:3 shape (the EGA's and the
// CGA's pixels were not square), black bars where the window is of
// another shape, redrawn when the desktop exposes or resizes it.  Keys
// typed into it become the same BIOS key codes that the terminal's give;
// its close button gives the program's close key; the mouse over it is
// the mouse driver's, at the frame's pixels.
//
// A window is tried only where a display is reachable (DISPLAY or
// WAYLAND_DISPLAY set) and only with a desktop video driver (X11 or
// Wayland), never by taking over the console.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "graphics/graphics_console.h"

namespace graphics {

class SdlWindow : public FramePresenter {
 public:
  explicit SdlWindow(std::string title);
  ~SdlWindow() override;
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  bool open(const GraphicsFrame& frame) override;
  void show(const GraphicsFrame& frame) override;
  void close() override;
  void take_keys(std::deque<platform::Key>& into, platform::Key close_key) override;
  void wait(int ms) override;
  bool mouse(platform::MouseState& state) override;

  // Why the last open() failed; empty when it succeeded.
  const std::string& error() const;
  // The X11 window while one is open (0 otherwise), for tests that look
  // at it from outside.
  unsigned long x11_window() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The BIOS key code of a key pressed in the window (SDL key code and
// modifier state), or 0 for a key that arrives as typed text instead.
platform::Key bios_key_for_sdl(int sdl_keycode, int sdl_modifiers);
// The BIOS key codes of typed text (UTF-8), as the terminal gives them.
void bios_keys_for_text(const char* utf8, std::deque<platform::Key>& into);

}  // namespace graphics
