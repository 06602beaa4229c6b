// trcview: the colour waveform plotter.  No arguments; the exit code is
// always 0, what went wrong is shown in its error box.
#include <exception>

#include "graphics/graphics_program.h"
#include "plotter/trcview.h"

int main() {
  graphics::GraphicsProgramConsole console;
  try {
    plotter::run_trcview();
  } catch (const std::exception&) {
    // Out of memory beyond the store's own check: the console gives the
    // terminal back.
  }
  return 0;
}
