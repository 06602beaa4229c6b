/*
 * Holds the fixed table that ties each subcommand's name and help line to the function that sets
 * it up, and hands it out as a read-only span. The table has static storage, so the span stays
 * valid for the whole run.
 */
#include "commands.h"

namespace cli {

namespace {

// One line per command; see cli/command.h.
constexpr Command kCommands[] = {
    {"csv", "A result (lresout.dat or a saved .out) as CSV, one row per printed time", csv_command},
    {"plot", "A report picture of a result's curves, as SVG, PDF or PNG", plot_command},
    {"line", "[L] and [C] of a line from its cross-section, as a line file (.lc1 to .lc9)", line_command},
    {"solve", "Run a problem file as the F3 dialogue does: its lresout.dat and result.csv", solve_command},
    {"sweep", "Run a problem over varied values on every core; merge the shards of a sweep", sweep_command},
    {"spice", "The line as a SPICE subcircuit, or a problem file as a SPICE deck", spice_command},
};

}  // namespace

std::span<const Command> commands() { return kCommands; }

}  // namespace cli
