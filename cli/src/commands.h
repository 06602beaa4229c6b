// Every subcommand of `surge`: the setup function of each command's own
// file (see cli/command.h) and the one list of them.
#pragma once

#include <span>

#include "cli/command.h"

namespace cli {

Run csv_command(CLI::App& app);
Run plot_command(CLI::App& app);
Run line_command(CLI::App& app);
Run solve_command(CLI::App& app);
Run sweep_command(CLI::App& app);
Run spice_command(CLI::App& app);

// The commands in the order `surge --help` lists them.
std::span<const Command> commands();

// Without a command: the work folder check, then the package's main
// program in the current directory.  Returns only when it cannot start.
int launch_menu();

}  // namespace cli
