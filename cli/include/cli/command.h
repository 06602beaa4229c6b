// The subcommands of `surge`.
//
// Each command lives in a file of its own in cli/src/ (csv_command.cpp,
// plot_command.cpp, ...) that defines one function: it adds the command's
// arguments and options to the CLI11 subcommand it is given and returns
// the function that runs the command once the line has been parsed.
// commands.cpp lists every command once, in the order that `surge --help`
// shows them.  To add one:
//
//   // cli/src/sweep_command.cpp
//   namespace cli {
//   Run sweep_command(CLI::App& app) {
//     auto o = std::make_shared<SweepOptions>();   // filled by the parser
//     app.add_option("SWEEP", o->file, "the sweep file")->required();
//     app.add_option("-o,--output", o->folder, "the folder of the cases");
//     return [o] { return run_sweep(*o); };        // an exit code below
//   }
//   }
//
//   // cli/src/commands.h:    Run sweep_command(CLI::App& app);
//   // cli/src/commands.cpp:  {"sweep", "one line for surge --help", sweep_command},
//   // cli/CMakeLists.txt:    src/sweep_command.cpp in the sources of cli
//
// The work itself belongs in the library of its subsystem; the command's
// file only turns the command line into a call of it.  Output goes to
// stdout, every message to stderr through error() and warning() (which
// name the command: "surge csv: ..."), and the exit code is kSuccess
// only when the command did all it was asked.
#pragma once

#include <functional>
#include <string_view>

namespace CLI {
class App;
}

namespace cli {

// Exit codes of every command.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;  // the command could not do its work
inline constexpr int kUsage = 2;    // the command line itself is wrong

// Runs the command after parsing; returns its exit code.
using Run = std::function<int()>;

struct Command {
  const char* name;
  const char* summary;  // one line for `surge --help`
  Run (*setup)(CLI::App& app);
};

// "surge COMMAND: message" on stderr; error() returns kFailure so that a
// command can end with `return error(...)`.
int error(std::string_view command, std::string_view message);
void warning(std::string_view command, std::string_view message);

// The whole command line: a subcommand, or without one the package's
// screens (the launcher).  The exit code.
int run(int argc, char** argv);

}  // namespace cli
