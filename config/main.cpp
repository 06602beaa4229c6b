// config: the form of the ten values of config.dat.  Its command line is
// ignored; the exit code is 0 whatever the user did.
#include <cstdio>
#include <new>

#include "config/config_form.h"
#include "platform/program.h"

int main() {
  try {
    platform::ProgramConsole console;
    config::configure();
  } catch (const std::bad_alloc&) {
    // The console has put the terminal back by now.
    std::fputs("config: there is not enough memory to go on\n", stderr);
    return 1;
  }
  return 0;
}
