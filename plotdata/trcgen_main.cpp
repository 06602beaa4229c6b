// trcgen: lresout.dat to the plot files, every curve.  No arguments; the exit code
// is always 0, what went wrong is shown on the screen and in the files.
#include <exception>

#include "platform/program.h"
#include "plotdata/programs.h"

int main() {
  platform::ProgramConsole console;
  try {
    plotdata::run_trcgen();
  } catch (const std::exception&) {
    // Out of memory beyond the tables' own checks: the files stay as they
    // were and the terminal is given back by the console.
  }
  return 0;
}
