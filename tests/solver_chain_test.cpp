// The real solver, then trcgen: the voltages of PLOT.DAT are the ones that
// lresout.dat prints, to their printed digits, at the printed times.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "formats/plot_files.h"
#include "formats/result_file.h"
#include "support/problem_files.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "textio/report_format.h"

namespace {

using response_test::read_file;
using response_test::write_file;

std::string source_file(const std::string& name) { return read_file(std::string(SURGE_SOURCE_DIR) + "/data/" + name); }

// Compares PLOT.DAT with lresout.dat: every voltage printed again in the
// solver's field form is the field that lresout.dat holds, and every time
// is the printed time of its block.
void expect_plot_matches_result(int n, std::size_t points) {
  const std::string result = read_file(formats::kResultFile);
  ASSERT_NE(result.find("LINE VOLTAGES (V)"), std::string::npos) << result.substr(0, 2000);
  // The printed fields and times, block by block, straight from the text.
  std::vector<std::vector<std::string>> fields;  // [block][(e - 1) n + j - 1]
  std::vector<double> times;
  std::size_t at = 0;
  while ((at = result.find("LINE VOLTAGES (V)", at)) != std::string::npos && fields.size() < points) {
    std::vector<std::string> lines;
    std::size_t pos = result.find('\n', at) + 1;
    for (int i = 0; i < 4; ++i) {
      const std::size_t end = result.find('\n', pos);
      lines.push_back(result.substr(pos, end - pos));
      pos = end + 1;
    }
    times.push_back(formats::column_value(lines[0], 7, 18));
    std::vector<std::string> blk;
    for (int e = 0; e < 2; ++e)
      for (int j = 0; j < n; ++j) blk.push_back(lines[2 + e].substr(12 * j, 12));
    fields.push_back(blk);
    at = pos;
  }
  ASSERT_EQ(fields.size(), points);

  formats::PlotFileReader plot(formats::kPlotFile);
  int curves = 0, count = 0;
  ASSERT_TRUE(plot.read_int16(curves) && plot.read_int16(count));
  ASSERT_EQ(curves, 2 * n);
  ASSERT_EQ(count, static_cast<int>(points));
  for (int c = 0; c < 2 * n; ++c) {
    for (std::size_t k = 0; k < points; ++k) {
      float t = 0, v = 0;
      ASSERT_TRUE(plot.read_point(t, v)) << "curve " << c + 1 << " point " << k + 1;
      EXPECT_EQ(textio::format_e4(v), fields[k][c]) << "curve " << c + 1 << " point " << k + 1;
      EXPECT_NEAR(t, times[k], 1e-6 * times.back()) << "curve " << c + 1 << " point " << k + 1;
    }
  }
  float extra;
  EXPECT_FALSE(plot.read_real(extra));
}

TEST(SolverThenTrcgen, TheWorkedExample) {
  surge_testing::TempWorkFolder dir;
  write_file("modan.tmp", source_file("coupled.ev2"));
  write_file("time.tmp", source_file("fast.tim"));
  write_file("network.tmp", source_file("pulse.nw2"));
  ASSERT_EQ(surge_testing::run_headless("response"), 0);
  ASSERT_EQ(surge_testing::run_headless("trcgen"), 0);
  // fast.tim: 500 steps of 0.1 ns, printed every 5: 101 points of 2 conductors.
  expect_plot_matches_result(2, 101);
  const std::string header = read_file(formats::kPlotHeaderFile);
  const std::string want = " 4  101 \r\n 0  5E-08 \r\n";
  EXPECT_EQ(header.substr(0, want.size()), want) << header;
}

TEST(SolverThenTrcgen, NineConductorsTruncatedToTheBudget) {
  surge_testing::TempWorkFolder dir;
  response_test::Line line;
  line.n = 9;
  line.length = 2;
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) {
      const int d = std::abs(i - j);
      line.l.push_back(4e-7 * std::pow(0.3, d));
      line.c.push_back(d == 0 ? 100e-12 : -10e-12 * std::pow(0.3, d - 1));
    }
  std::vector<response_test::NetworkElement> nodes;
  nodes.push_back(response_test::generator(50, response_test::ramp(1, 1e-9)));
  for (int j = 1; j < 9; ++j) nodes.push_back(response_test::resistor(50));
  for (int j = 0; j < 9; ++j) nodes.push_back(j % 2 ? response_test::open_end() : response_test::resistor(200));
  write_file("modan.tmp", response_test::modal_report(line));
  write_file("time.tmp", response_test::time_text(1e-10, 1000, 1));
  write_file("network.tmp", response_test::network_text(nodes));
  ASSERT_EQ(surge_testing::run_headless("response"), 0);
  ASSERT_EQ(surge_testing::run_headless("trcgen"), 0);
  // 9 x 1001 points are more than 8000: 8000 / 9 rounds to 889.
  expect_plot_matches_result(9, 889);
  formats::PlotHeader h;
  ASSERT_EQ(formats::read_plot_header(formats::kPlotHeaderFile, h), formats::ReadStatus::kOk);
  EXPECT_GT(h.vmax, 0.3f);  // the pulse has arrived at the far end
  EXPECT_EQ(h.tmax, 888 * 1e-10f);
}

}  // namespace
