// trcview with its keys from a pipe, as the plot launcher and scripts run
// it: F7 writes the command file whole although the input ends while the
// file is being written (every command polls the keyboard for Esc).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "formats/config_file.h"
#include "formats/file_names.h"
#include "formats/plot_files.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace plotter {
namespace {

std::set<std::string> names_in(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(HeadlessTrcview, F7WritesTheWholeCommandFileAfterTheInputHasEnded) {
  for (const char* adapter : {"none", "vga"}) {
    SCOPED_TRACE(adapter);
    surge_testing::TempFolder work;
    formats::PointFileWriter out(work.file(formats::kPlotPointsFile));
    for (int k = 1; k <= 2; ++k)
      for (int j = 0; j <= 200; ++j)
        out.point(0.05f * static_cast<float>(j), k == 1 ? 0.25f : 0.005f * static_cast<float>(j));
    ASSERT_TRUE(out.commit());
    ASSERT_TRUE(
        formats::write_plot_header(work.file(formats::kPlotHeaderFile), formats::PlotHeader{2, 201, 0, 10, 0, 1}));
    formats::ConfigRecord config;
    config.values[1] = 1;  // no plotter on the port: F7 asks only for the file name
    work.write(formats::kConfigFile, formats::config_text(config));
    const std::set<std::string> before = names_in(work.path());

    surge_testing::RunOptions o;
    o.dir = work.path();
    o.settings = {"SURGE_HEADLESS=1", std::string("SURGE_ADAPTER=") + adapter};
    o.input = "\x1b[18~wave1\r";  // F7, the name, Enter; then the input ends
    o.with_errors = true;
    const surge_testing::RunResult r = surge_testing::run({surge_testing::built_program("trcview")}, o);
    // The key loop that waits for the next key ends the program.
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("surge: end of input"), std::string::npos) << r.output;

    std::set<std::string> expected = before;
    expected.insert("wave1.plt");
    EXPECT_EQ(names_in(work.path()), expected);
    ASSERT_TRUE(work.exists("wave1.plt"));
    const std::string plt = work.read("wave1.plt");
    EXPECT_EQ(plt.rfind("IN;SP1;", 0), 0u) << plt.substr(0, 40);
    ASSERT_GT(plt.size(), 2000u);
    EXPECT_EQ(plt.substr(plt.size() - 9), "SP0;IN;\r\n");
  }
}

}  // namespace
}  // namespace plotter
