// The console of a program that draws (the plotters).  Its main starts with
//
//     graphics::GraphicsProgramConsole console;
//
// in place of ProgramConsole: the text console as there, wrapped in a
// GraphicsConsole (graphics_console.h) with the run's settings:
//
//   SURGE_ADAPTER=vga|ega|cga|hercules|none   the display adapter (vga)
//   SURGE_DISPLAY=window|terminal             where the picture is shown;
//        by default a window when a display is reachable, else the terminal
//   SURGE_PNG_DIR=folder                      every frame waited on, as PNG
//
// A setting with a value it does not know, a window that cannot be opened
// when it was asked for, and pictures that cannot be written are said on
// stderr when the program ends; the program goes on meanwhile with the
// default, the terminal, and no pictures.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"

namespace graphics {

inline constexpr const char* kDisplayVariable = "SURGE_DISPLAY";

class GraphicsProgramConsole {
 public:
  GraphicsProgramConsole();
  ~GraphicsProgramConsole();
  GraphicsProgramConsole(const GraphicsProgramConsole&) = delete;
  GraphicsProgramConsole& operator=(const GraphicsProgramConsole&) = delete;

  platform::Console& get();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace graphics
