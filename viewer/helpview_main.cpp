// helpview FILE: pages through the help text over the current screen.
#include <string>

#include "platform/program.h"
#include "viewer/viewers.h"

int main(int argc, char** argv) {
  if (argc < 2) return viewer::kNoName;
  platform::ProgramConsole console;
  return viewer::run_helpview(argv[1]);
}
