// Runs the network dialogue on its own in a terminal, for the end-to-end
// tests: the conductor count is the argument, the units come from
// config.dat.  Exit status 11 when both networks were defined, 10 when the
// user abandoned the dialogue.
#include <cstdlib>

#include "formats/units.h"
#include "networks/network_dialog.h"
#include "platform/program.h"
#include "screen/window.h"

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 1;
  platform::ProgramConsole console;
  screen::set_text_mode();
  const formats::Units u = formats::read_units();
  const int result = networks::define_networks(n, u);
  return 10 + result;
}
