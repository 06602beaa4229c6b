// menu: the banner and function-key menu of the package.  Its command
// line is ignored.
#include "menu/main_menu.h"
#include "platform/program.h"

int main() {
  platform::ProgramConsole console;
  menu::main_menu();
  return 0;
}
