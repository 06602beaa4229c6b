#include "commands.h"

namespace cli {

namespace {

// One line per command; see cli/command.h.
constexpr Command kCommands[] = {
    {"csv", "A result (lresout.dat or a saved .out) as CSV, one row per printed time", csv_command},
    {"plot", "A report picture of a result's curves, as SVG, PDF or PNG", plot_command},
};

}  // namespace

std::span<const Command> commands() { return kCommands; }

}  // namespace cli
