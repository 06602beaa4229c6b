// menu: the banner and function-key menu of the package.  Its command
// line is ignored.
#include <cstdio>
#include <new>

#include "menu/main_menu.h"
#include "platform/program.h"

int main() {
  try {
    platform::ProgramConsole console;
    menu::main_menu();
  } catch (const std::bad_alloc&) {
    // The console has put the terminal back by now.
    std::fputs("menu: there is not enough memory to go on\n", stderr);
    return 1;
  }
  return 0;
}
