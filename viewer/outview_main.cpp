// outview FILE: shows a text file in a full-screen scrolling window.
#include <cstdio>
#include <new>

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
  int status = viewer::kNoMemory;
  try {
    platform::ProgramConsole console;
    status = viewer::run_outview(argv[1]);
  } catch (const std::bad_alloc&) {
    // The console is gone by now: the terminal is as it was.
  }
  if (status == viewer::kNoMemory) std::fprintf(stderr, "outview: not enough memory to show %s\n", argv[1]);
  return status;
}
