// The console of a program with a screen.  Every such main starts with
//
//     platform::ProgramConsole console;
//
// It installs the terminal console when stdin and stdout are a terminal,
// otherwise (or with SURGE_HEADLESS=1) the headless console that reads
// keys from the stdin bytes, so that a program can also be driven through
// a pipe.  Either works on the run's shared video memory.  The destructor
// uninstalls it and puts the terminal back.
#pragma once

#include <memory>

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

}  // namespace platform
