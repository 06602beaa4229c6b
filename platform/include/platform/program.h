// The console of a program with a screen.  Every such main starts with
//
//     platform::ProgramConsole console;
//
// It installs the terminal console when stdin and stdout are a terminal,
// otherwise (or with SURGE_HEADLESS=1) the headless console that reads
// keys from the stdin bytes, so that a program can also be driven through
// a pipe.  Either works on the run's shared video memory.  The destructor
// uninstalls it and puts the terminal back.
//
// or runs its body through run_program_main, which also says when memory
// ran out.
#pragma once

#include <cstdio>
#include <exception>
#include <memory>
#include <new>

#include "platform/console.h"

namespace platform {

class ProgramConsole {
 public:
  ProgramConsole();
  ~ProgramConsole();
  ProgramConsole(const ProgramConsole&) = delete;
  ProgramConsole& operator=(const ProgramConsole&) = delete;

  Console& get() { return *console_; }

 private:
  std::unique_ptr<Console> console_;
};

// The main of a program with a screen: `body` on a console of type
// `ProgramConsoleT` (ProgramConsole, or graphics' GraphicsProgramConsole).
// Exit code 0 when it ends; when memory runs out, or a library throws,
// the console first puts the terminal back, then the program says so on
// its error output ("trcgen: there is not enough memory to go on") and
// ends with exit code 1.
template <class ProgramConsoleT = ProgramConsole, class Body>
int run_program_main(const char* program, Body body) {
  try {
    ProgramConsoleT console;
    body();
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: there is not enough memory to go on\n", program);
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", program, e.what());
    return 1;
  }
  return 0;
}

}  // namespace platform
