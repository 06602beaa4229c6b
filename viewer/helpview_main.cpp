// helpview FILE: pages through the help text over the current screen.
#include <new>
#include <string>

#include "platform/program.h"
#include "viewer/viewers.h"

int main(int argc, char** argv) {
  if (argc < 2) return viewer::kNoName;
  try {
    platform::ProgramConsole console;
    return viewer::run_helpview(argv[1]);
  } catch (const std::bad_alloc&) {
    // Memory gone beyond the line list's own limit: the console has put
    // the terminal back; the viewer ends as when its loading fails.
    return viewer::kNoMemory;
  }
}
