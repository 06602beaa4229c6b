// trcmono: the monochrome plotter.  No arguments; what went wrong is
// shown in its failure box, and the exit code is 0 but when memory runs
// out (1, with a message on the error output).
#include "graphics/graphics_program.h"
#include "platform/program.h"
#include "plotter/mono_plot.h"

int main() {
  return platform::run_program_main<graphics::GraphicsProgramConsole>("trcmono", plotter::mono::run_trcmono);
}
