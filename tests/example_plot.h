// The plot files of an example problem of data/ as the real programs make
// them: the problem's files as menu leaves them, then response and trcgen
// run in the folder (SPLOT.DAT, LPLOT.DAT, PLOT.DAT and NPLOT.DAT); and
// what trcview reads of them, to check its screens against.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "e2e/session.h"
#include "plotter/axis_scale.h"
#include "plotter/plot_model.h"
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

// The plot files of `work` as trcview reads them: the setup, every point
// in the store, and the scale of the first drawing.
inline void load_plot(const surge_testing::TempFolder& work, plotter::PlotSetup& setup, plotter::PointStore& store,
                      plotter::PlotScale& scale) {
  const std::string here = std::filesystem::current_path();
  std::filesystem::current_path(work.path());
  const bool read = plotter::read_plot_setup(setup) == plotter::LoadFailure::kNone && store.open(setup);
  bool points = read;
  for (std::size_t i = 0; points && i < store.size(); ++i) {
    float t, v;
    points = store.read(i, t, v);
  }
  std::filesystem::current_path(here);
  ASSERT_TRUE(read) << "the plot files of " << work.path();
  ASSERT_TRUE(points) << "the points of " << work.path();
  plotter::PlotLimits limits = setup.file_limits;
  ASSERT_TRUE(plotter::scale_axes(limits, scale));
}

}  // namespace example_plot
