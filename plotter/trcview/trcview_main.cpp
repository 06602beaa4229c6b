// trcview: the colour waveform plotter.  No arguments; what went wrong is
// shown in its error box, and the exit code is 0 but when memory runs out
// (1, with a message on the error output).
#include "graphics/graphics_program.h"
#include "platform/program.h"
#include "plotter/trcview.h"

int main() { return platform::run_program_main<graphics::GraphicsProgramConsole>("trcview", plotter::run_trcview); }
