/*
 * Turns the command line into one call and its exit status. Every entry of commands() adds its
 * options to a subcommand and hands back a callable; the parser then fills the options, and the
 * callable of the subcommand it met does the work. When no subcommand is given, launch_menu() runs
 * instead.
 */
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"

namespace cli {

namespace {

std::string prefix(std::string_view command) {
  return command.empty() ? std::string("surge: ") : "surge " + std::string(command) + ": ";
}

bool is_command(std::string_view word) {
  for (const Command& c : commands())
    if (word == c.name) return true;
  return false;
}

}  // namespace

// Returns kFailure, so a caller can report and return in one statement; callers that end with
// another status drop the value.
int error(std::string_view command, std::string_view message) {
  std::cerr << prefix(command) << message << std::endl;
  return kFailure;
}

void warning(std::string_view command, std::string_view message) {
  std::cerr << prefix(command) << "warning: " << message << std::endl;
}

int run(int argc, char** argv) {
  CLI::App app{
      "Transient analysis of lossless multiconductor transmission lines.\n"
      "Without a command, surge starts the package's screens in the current folder.",
      "surge"};
  app.set_version_flag("--version", "surge " SURGE_VERSION);
  // Zero commands must pass, or a bare call could not reach launch_menu().
  app.require_subcommand(0, 1);
  std::vector<std::pair<CLI::App*, Run>> runs;
  for (const Command& c : commands()) {
    CLI::App* sub = app.add_subcommand(c.name, c.summary);
    // The setup runs before the parse, so the callable must read its options only when it is
    // called.
    runs.emplace_back(sub, c.setup(*sub));
  }
  // A first word that is neither an option nor a command is named as
  // such (the parser would only say that it was not expected).
  if (argc > 1 && argv[1][0] != '-' && !is_command(argv[1])) {
    error("", "'" + std::string(argv[1]) + "' is not a surge command; 'surge --help' lists them");
    return kUsage;
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(e);  // --help, --version
    // The subcommand met before the parse failed names the message: "surge csv: " after csv, plain
    // "surge: " when there was none.
    const std::vector<CLI::App*> given = app.get_subcommands();
    const std::string command = given.empty() ? std::string() : given.front()->get_name();
    error(command, e.what());
    std::cerr << "Run 'surge " << (command.empty() ? "" : command + " ") << "--help' for more information."
              << std::endl;
    return kUsage;
  }
  for (const auto& [sub, command_run] : runs)
    if (sub->parsed()) return command_run();
  return launch_menu();
}

}  // namespace cli
