/*
 * Chooses a terminal or headless console at construction, owns it, and keeps it registered through
 * set_console until destruction.
 */
#include "platform/program.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/terminal_console.h"

namespace platform {

ProgramConsole::ProgramConsole() {
  const char* headless = std::getenv(kHeadlessVariable);
  const bool on_terminal =
      ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO) && !(headless && std::strcmp(headless, "1") == 0);
  if (on_terminal)
    console_ = std::make_unique<TerminalConsole>();
  else
    console_ = std::make_unique<HeadlessConsole>();
  set_console(console_.get());
}

ProgramConsole::~ProgramConsole() {
  // Unregistered before the reset, so the registered pointer never refers to a destroyed console.
  set_console(nullptr);
  console_.reset();
}

}  // namespace platform
