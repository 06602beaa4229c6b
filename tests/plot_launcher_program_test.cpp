// The plot launcher with the real programs of the chain, without a
// terminal: a result that trcgen cannot use ends the launcher without a
// plotter, whatever plot files an earlier plot left; a good one is
// plotted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/plot_files.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

surge_testing::RunResult graph(const surge_testing::TempFolder& work, const std::string& keys) {
  surge_testing::RunOptions o;
  o.dir = work.path();
  o.input = keys;
  o.settings = {"SURGE_HEADLESS=1", "SURGE_DISPLAY=terminal", "SURGE_PNG_DIR=" + work.file("png")};
  return surge_testing::run({surge_testing::built_program("graph")}, o);
}

TEST(PlotLauncherProgram, NoUsableResultEndsWithoutAPlotter) {
  surge_testing::TempFolder work("surge-graph");
  // An earlier plot's files, and a result without a single printed time.
  work.write("SPLOT.DAT", " 4  101 \r\n 0  5E-08 \r\n 0  1 \r\n");
  work.write("LPLOT.DAT", " 0  0 \r\n");
  work.write("lresout.dat", " TRANSMISSION LINE HAS  2 SIGNAL CONDUCTORS\r\n");
  // Enter for trcgen's box; the rest would choose a plot, were one offered.
  const surge_testing::RunResult r = graph(work, "\r\r\r\x1b[21~");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(work.read("SPLOT.DAT"), " 0  0 \r\n");
  EXPECT_FALSE(work.exists("LPLOT.DAT"));
  EXPECT_FALSE(work.exists("png"));
}

TEST(PlotLauncherProgram, AGoodResultIsPlotted) {
  surge_testing::TempFolder work("surge-graph");
  const std::string data = SURGE_SOURCE_DIR "/data/";
  std::filesystem::copy_file(data + "coupled.ev2", work.file("modan.tmp"));
  std::filesystem::copy_file(data + "fast.tim", work.file("time.tmp"));
  std::filesystem::copy_file(data + "pulse.nw2", work.file("network.tmp"));
  surge_testing::RunOptions o;
  o.dir = work.path();
  ASSERT_EQ(surge_testing::run({surge_testing::built_program("response")}, o).status, 0);
  // ALL CURVES, COLOUR, then F10 in trcview.
  const surge_testing::RunResult r = graph(work, "\r\r\x1b[21~");
  EXPECT_EQ(r.status, 0);
  surge_testing::InFolder in(work.path());
  formats::PlotHeader h;
  ASSERT_EQ(formats::read_plot_header(formats::kPlotHeaderFile, h), formats::ReadStatus::kOk);
  EXPECT_EQ(h.curves, 4);
  EXPECT_TRUE(work.exists("PLOT.DAT"));
  // trcview drew and waited for its key once.
  EXPECT_TRUE(work.exists("png/trcview-0001.png"));
  EXPECT_FALSE(work.exists("png/trcview-0002.png"));
}

}  // namespace
