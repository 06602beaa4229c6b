// outview FILE: shows a text file in a full-screen scrolling window.
#include <cstdio>

#include "platform/files.h"
#include "platform/program.h"
#include "viewer/viewers.h"

int main(int argc, char** argv) {
  if (argc < 2) return viewer::kNoName;
  // A file that cannot be read ends the program before it touches the
  // terminal, so the screen stays exactly as it was.
  std::FILE* probe = platform::open_for_reading(argv[1], "rb");
  if (!probe) return viewer::kNoFile;
  std::fclose(probe);
  platform::ProgramConsole console;
  return viewer::run_outview(argv[1]);
}
