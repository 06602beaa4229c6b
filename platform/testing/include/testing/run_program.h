// Running a program from a test: the package's own programs from the
// build's bin folder, or any other by name.  The one home of both for
// every test.
#pragma once

#include <string>
#include <vector>

namespace surge_testing {

struct RunOptions {
  std::string dir;             // the current directory of the run; empty: the test's own
  unsigned limit_seconds = 0;  // a run still going after this long is killed; 0: no limit
  bool with_errors = false;    // its standard error joins the captured output
  unsigned long memory_kib = 0;  // its address space is limited to this (ulimit -v); 0: no limit
};

struct RunResult {
  int status = -1;     // the exit status; -1 when it did not end normally or could not start
  std::string output;  // what it wrote on its standard output (and error, with_errors)
};

// Runs argv (argv[0] a path, or a name looked up on PATH) with its
// standard input empty and its standard output captured.  The platform
// settings of the test's own environment (SURGE_..., TMUX) are not passed
// on, so the program starts as it would from a plain shell.
RunResult run(const std::vector<std::string>& argv, const RunOptions& options = {});

// The path of the package's program `name` in the build's bin folder.  A
// test that needs a program that was not built fails here, saying which,
// rather than passing or skipping.
std::string built_program(const std::string& name);

}  // namespace surge_testing
