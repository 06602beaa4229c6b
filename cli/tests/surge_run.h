// Running the surge command from a test: its exit status, standard output
// and standard error apart; and results of the example problems solved
// by the package's solver, to run it on.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace cli_test {

struct SurgeRun {
  int status = -1;
  std::string out;
  std::string err;
};

// surge ARGS in `dir`.
inline SurgeRun surge(const std::string& dir, const std::vector<std::string>& args) {
  surge_testing::TempFolder errors("surge-stderr");
  std::vector<std::string> argv = {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$SURGE_TEST_ERR\"",
                                   surge_testing::built_program("surge")};
  argv.insert(argv.end(), args.begin(), args.end());
  surge_testing::RunOptions o;
  o.dir = dir;
  o.settings = {"SURGE_TEST_ERR=" + errors.file("err")};
  const surge_testing::RunResult r = surge_testing::run(argv, o);
  return {r.status, r.output, errors.read("err")};
}

// The solver's result of the example `name` of data/ (ribbon, bus,
// matched, ...) as lresout.dat in `dir`; `time_file`, when given, in
// place of the example's time parameters.
inline void solve_example(const surge_testing::TempFolder& dir, const std::string& name, const std::string& digit,
                          const std::string& time_file = "") {
  const std::string data = SURGE_SOURCE_DIR "/data/" + name;
  std::filesystem::copy_file(data + ".ev" + digit, dir.file("modan.tmp"));
  if (time_file.empty())
    std::filesystem::copy_file(data + ".tim", dir.file("time.tmp"));
  else
    dir.write("time.tmp", time_file);
  std::filesystem::copy_file(data + ".nw" + digit, dir.file("network.tmp"));
  surge_testing::RunOptions o;
  o.dir = dir.path();
  surge_testing::run({surge_testing::built_program("response")}, o);
}

// The names in a folder.
inline std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace cli_test
