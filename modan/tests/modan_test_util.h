// Helpers of the modan tests: fixture files and runs of the real program.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/run_program.h"

namespace modan_test {

inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string fixture(const std::string& name) {
  const std::filesystem::path p = std::filesystem::path(MODAN_TEST_DATA) / name;
  EXPECT_TRUE(std::filesystem::exists(p)) << p;
  return read_file(p);
}

// The fixtures and their hand-checked reports.
inline const char* const kGoldenCases[] = {
    "single",          // one conductor, 50 ohm, 2e8 m/s
    "two_conductors",  // the symmetric pair written by menu
    "asymmetric_l",    // L(1,2) = 2e-7, L(2,1) = 4e-7 echoed as 3e-7
    "nonphysical",     // partial row sum of [C] negative
    "zero_length",     // length 0: analysis runs, times 0
    "singular_l",      // [L] with two equal rows
    "indefinite_c",    // negative eigenvalue: velocity failure block
    "indefinite_l",    // mutual inductance above the self terms: nonphysical, its true eigenvalues
};

// Lines joined with CR LF, each line ended.
inline std::string crlf(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\r\n";
  return s;
}

// Runs build/bin/modan with `dir` as the current directory and no
// arguments; returns its exit status (128 + N after signal N).  A
// run still going after `limit_seconds` is killed; with `memory_kib` its
// address space is limited to that (ulimit -v).
inline int run_modan_in(const std::filesystem::path& dir, unsigned limit_seconds = 120, unsigned long memory_kib = 0) {
  surge_testing::RunOptions options;
  options.dir = dir.string();
  options.limit = std::chrono::seconds(limit_seconds);
  options.memory_kib = memory_kib;
  return surge_testing::run({surge_testing::built_program("modan")}, options).status;
}

}  // namespace modan_test
