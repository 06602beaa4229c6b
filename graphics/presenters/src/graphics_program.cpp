/*
 * Picks a display adapter and picture outputs from environment settings, then puts a graphics
 * console over the plain text console for as long as the object lives. The constructor builds the
 * outputs first, hands raw pointers to them to the graphics console, and makes that console the
 * platform's last. The destructor undoes this in reverse, and complaints gathered on the way are
 * held back until the terminal is restored.
 */
#include "graphics/graphics_program.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/chafa_picture.h"
#include "graphics/graphics_console.h"
#include "graphics/png_frames.h"
#include "graphics/sdl_window.h"
#include "platform/program.h"

namespace graphics {

namespace {

// An unset variable and one set to nothing both come back empty, so callers treat them alike.
std::string setting(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

struct GraphicsProgramConsole::Parts {
  std::vector<std::string> notes;  // said on stderr at the end
  std::unique_ptr<platform::ProgramConsole> text;
  std::unique_ptr<PngFrames> frames;
  std::unique_ptr<ChafaPicture> picture;
  std::unique_ptr<SdlWindow> window;
  // True only when "window" was named outright, which also means `window` is not null.
  bool window_asked = false;
  std::unique_ptr<GraphicsConsole> graphics;
};

GraphicsProgramConsole::GraphicsProgramConsole() : parts_(std::make_unique<Parts>()) {
  Parts& p = *parts_;
  Adapter adapter = Adapter::kVga;
  const std::string adapter_setting = setting(kAdapterVariable);
  if (!adapter_setting.empty() && !parse_adapter(adapter_setting, adapter))
    p.notes.push_back(std::string(kAdapterVariable) + "=" + adapter_setting +
                      " names no display adapter (vga, ega, cga, hercules, none): vga was used");
  const std::string display = setting(kDisplayVariable);
  if (!display.empty() && display != "window" && display != "terminal")
    p.notes.push_back(std::string(kDisplayVariable) + "=" + display +
                      " is neither window nor terminal: the display was chosen as by default");

  p.text = std::make_unique<platform::ProgramConsole>();
  GraphicsOutputs out;
  // A window first where one can open, the terminal otherwise (also when
  // a window was asked for and cannot open).
  if (display != "terminal") {
    p.window = std::make_unique<SdlWindow>(program_invocation_short_name);
    out.window = p.window.get();
    p.window_asked = display == "window";
  }
  p.picture = std::make_unique<ChafaPicture>();
  out.picture = p.picture.get();
  const std::string folder = setting(kPngDirVariable);
  if (!folder.empty()) {
    p.frames = std::make_unique<PngFrames>(folder, program_invocation_short_name);
    out.frames = p.frames.get();
  }
  p.graphics = std::make_unique<GraphicsConsole>(p.text->get(), adapter, out);
  platform::set_console(p.graphics.get());
}

GraphicsProgramConsole::~GraphicsProgramConsole() {
  Parts& p = *parts_;
  // The platform must stop pointing at the graphics console before that console is destroyed.
  platform::set_console(&p.text->get());
  p.graphics.reset();
  if (p.frames && !p.frames->error().empty()) p.notes.push_back(p.frames->error());
  // The error text belongs to the window, so it is copied into the notes before the window is
  // reset. A window tried merely by default fails without a note.
  if (p.window_asked && !p.window->error().empty())
    p.notes.push_back(p.window->error() + ": the picture was shown in the terminal");
  p.window.reset();
  p.text.reset();  // the terminal is itself again
  for (const std::string& n : p.notes) std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, n.c_str());
}

platform::Console& GraphicsProgramConsole::get() { return *parts_->graphics; }

}  // namespace graphics
