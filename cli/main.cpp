// surge: the package's one command.  Without arguments it starts the
// package's screens in the current folder; its subcommands bring results
// to today's tools (see cli/command.h).
#include <iostream>
#include <new>

#include "cli/command.h"

int main(int argc, char** argv) {
  try {
    return cli::run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "surge: not enough memory" << std::endl;
    return cli::kFailure;
  }
}
