// Running a program from a test: the package's own programs from the
// build's bin folder, or any other by name.  The one home of both for
// every test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace surge_testing {

// Far beyond any run on a loaded machine.
inline constexpr std::chrono::milliseconds kDefaultRunLimit = std::chrono::seconds(120);
inline constexpr std::chrono::milliseconds kDefaultRunGrace = std::chrono::seconds(10);

struct RunOptions {
  std::string dir;                    // the current directory of the run; empty: the test's own
  std::string input;                  // its standard input, which then ends (what fits the pipe)
  std::vector<std::string> settings;  // environment entries "NAME=value" given to it
  // A run still going after `limit` is sent SIGALRM (0: no limit); one
  // that ignores it, or leaves a process behind that holds its output, is
  // killed outright `grace` later.
  std::chrono::milliseconds limit = kDefaultRunLimit;
  std::chrono::milliseconds grace = kDefaultRunGrace;
  unsigned long memory_kib = 0;  // its address space is limited to this (ulimit -v); 0: no limit
  bool with_errors = false;      // its standard error joins the captured output
  int signal = 0;                // sent to it this long after its start, unless it ended before
  std::chrono::microseconds signal_after{};
};

struct RunResult {
  // The exit status as a shell gives it: the exit code, 128 + N after
  // signal N (a run killed at its time limit: 128 + SIGALRM), -1 when it
  // could not be started.
  int status = -1;
  std::string output;                // what it wrote on its standard output (and error, with_errors)
  pid_t pid = 0;                     // its process id while it ran
  bool signalled = false;            // options.signal was sent (the program had not ended yet)
  std::chrono::microseconds took{};  // from its start to its end
};

// Runs argv (argv[0] a path, or a name looked up on PATH) with its
// standard output captured.  The platform settings of the test's own
// environment (SURGE_..., TMUX) are not passed on, nor are its open files
// beyond the standard three, so the program starts as it would from a
// plain shell, with `settings` added; signals that the test ignores are
// not ignored by the program.  A run killed at its time limit
// fails the test, saying which program it was; a program that ignores the
// alarm, or leaves a process behind that holds its output, is killed
// outright `grace` later.
RunResult run(const std::vector<std::string>& argv, const RunOptions& options = {});

// Waits for the child process `pid` to end, `limit` at most (far beyond
// any run on a loaded machine): a child still running then is killed and
// the test fails, naming `what`.  The wait status, as waitpid gives it.
int wait_for_child(pid_t pid, const std::string& what, std::chrono::seconds limit = std::chrono::seconds(120));

// The path of the package's program `name` in the build's bin folder.  A
// test that needs a program that was not built fails here, saying which,
// rather than passing or skipping.
std::string built_program(const std::string& name);

// The package's program `name` run as the plot chain runs its programs: in
// the current directory, no arguments, no terminal (SURGE_HEADLESS=1),
// `input` as its keys, killed if it has not ended after two minutes (far
// beyond any run on a loaded machine).  Its exit status.
int run_headless(const std::string& name, const std::string& input = "");

}  // namespace surge_testing
