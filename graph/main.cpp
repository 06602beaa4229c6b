// graph: the plot launcher started by F7.  Its command line is ignored;
// the exit code is 0 whatever happened, the screens say the rest.
#include <cstdio>
#include <new>

#include "graph/plot_launcher.h"
#include "platform/program.h"

int main() {
  try {
    platform::ProgramConsole console;
    graph::run_plot_chain();
  } catch (const std::bad_alloc&) {
    // The console has put the terminal back by now.
    std::fputs("graph: there is not enough memory to go on\n", stderr);
  }
  return 0;
}
