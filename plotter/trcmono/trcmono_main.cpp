// trcmono: the monochrome plotter.  No arguments; the exit code is always
// 0, what went wrong is shown in its failure box.
#include <exception>

#include "graphics/graphics_program.h"
#include "plotter/mono_plot.h"

int main() {
  graphics::GraphicsProgramConsole console;
  try {
    plotter::mono::run_trcmono();
  } catch (const std::exception&) {
    // Out of memory: the console gives the terminal back.
  }
  return 0;
}
