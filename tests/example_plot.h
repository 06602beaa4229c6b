// The plot files of an example problem of data/ as the real programs make
// them: the problem's files as menu leaves them, then response and trcgen
// run in the folder (SPLOT.DAT, LPLOT.DAT, PLOT.DAT and NPLOT.DAT).
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "e2e/session.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace example_plot {

inline std::string source_file(const std::string& name) {
  std::ifstream in(std::string(SURGE_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a program of the build in `work` until it ends.
inline void run_in(const surge_testing::TempFolder& work, const std::string& program) {
  e2e::Session s(surge_testing::built_program(program), work.path());
  ASSERT_TRUE(s.wait_ended()) << program << "\n" << s.screen().dump();
  ASSERT_EQ(s.exit_status(), 0) << program;
}

// The plot files of the example of modal report `ev`, time file `tim` and
// network file `nw` in `work`.
inline void make_plot_files(const surge_testing::TempFolder& work, const std::string& ev, const std::string& tim,
                            const std::string& nw) {
  work.write("modan.tmp", source_file(ev));
  work.write("time.tmp", source_file(tim));
  work.write("network.tmp", source_file(nw));
  ASSERT_NO_FATAL_FAILURE(run_in(work, "response"));
  ASSERT_NO_FATAL_FAILURE(run_in(work, "trcgen"));
  ASSERT_TRUE(work.exists("LPLOT.DAT"));
}

}  // namespace example_plot
