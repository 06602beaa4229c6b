// F7 of the real trcview in a terminal: the command file, rendered by an
// independent HP-GL reader (hp2xx) into a picture that is looked at for
// the frame, the grid, the labels and the curve; and the serial road to a
// simulated plotter on a pseudo-terminal, which receives the file's
// commands.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/session.h"
#include "formats/config_file.h"
#include "formats/file_names.h"
#include "formats/plot_files.h"
#include "simulated_plotter.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace plotter {
namespace {

// 0 to 10 s and 0 to 1 V: grid steps of 1 s and 0.1 V.  Curve 1 is the
// constant 0.25 V, between two grid lines; curve 2 a ramp.
void write_plot_files(const surge_testing::TempFolder& work, long plotter_flag) {
  formats::PointFileWriter out(work.file(formats::kPlotPointsFile));
  for (int k = 1; k <= 2; ++k)
    for (int j = 0; j <= 20; ++j)
      out.point(0.5f * static_cast<float>(j), k == 1 ? 0.25f : 0.05f * static_cast<float>(j));
  ASSERT_TRUE(out.commit());
  ASSERT_TRUE(formats::write_plot_header(work.file(formats::kPlotHeaderFile), formats::PlotHeader{2, 21, 0, 10, 0, 1}));
  formats::ConfigRecord config;
  config.values[1] = plotter_flag;
  work.write(formats::kConfigFile, formats::config_text(config));
}

e2e::Session::Options trcview(const surge_testing::TempFolder& work, const std::string& serial = "") {
  e2e::Session::Options o;
  o.command = surge_testing::built_program("trcview");
  o.workdir = work.path();
  o.env = {{"SURGE_ADAPTER", "none"}};  // the character plot: every prompt in the video memory
  if (!serial.empty()) o.env.emplace_back("SURGE_SERIAL", serial);
  return o;
}

bool key_bar(const e2e::Screen& sc) { return sc.text(24, 0, 7) == "F1:Help"; }

// F7 into the command file `name`.plt.
void plot_to_file(e2e::Session& s, const std::string& name, bool asked) {
  s.send_keys({"F7"});
  if (asked) {
    ASSERT_TRUE(s.wait_for_text("Send plotter commands to file (y/N)?")) << s.screen().dump();
    s.type("y");
  }
  ASSERT_TRUE(s.wait_for_text("File name:")) << s.screen().dump();
  s.type(name);
  s.send_keys({"Enter"});
  ASSERT_TRUE(s.wait_until(key_bar)) << s.screen().dump();
}

// A grey picture, 0 black.
struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> pixels;
  bool dark(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] < 128;
  }
  bool load(const std::string& file) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    image.format = PNG_FORMAT_GRAY;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
  }
  // The longest run of dark pixels in row y (or column x).
  int row_run(int y, int from, int to) const {
    int best = 0, run = 0;
    for (int x = from; x <= to; ++x) best = std::max(best, run = dark(x, y) ? run + 1 : 0);
    return best;
  }
  int column_run(int x, int from, int to) const {
    int best = 0, run = 0;
    for (int y = from; y <= to; ++y) best = std::max(best, run = dark(x, y) ? run + 1 : 0);
    return best;
  }
  int dark_in_row(int y, int from, int to) const {
    int n = 0;
    for (int x = from; x <= to; ++x) n += dark(x, y);
    return n;
  }
};

// Rows (or columns) where a test holds, taken together where they touch:
// the middle of each band.
template <class Test>
std::vector<int> bands(int count, Test holds) {
  std::vector<int> out;
  for (int i = 0; i < count;) {
    if (!holds(i)) {
      ++i;
      continue;
    }
    int j = i;
    while (j + 1 < count && holds(j + 1)) ++j;
    out.push_back((i + j) / 2);
    i = j + 1;
  }
  return out;
}

TEST(PenPlotEndToEnd, CommandFileRendersWithFrameGridLabelsAndCurves) {
  surge_testing::TempFolder work;
  write_plot_files(work, 1);
  e2e::Session s(trcview(work));
  ASSERT_TRUE(s.wait_until(key_bar)) << s.screen().dump();
  plot_to_file(s, "wave1", false);
  ASSERT_TRUE(work.exists("wave1.plt"));
  const std::string plt = work.read("wave1.plt");
  EXPECT_NE(plt.find("IN;SP1;IP 250  279  10250  7479 ;\r\nSC-1200 , 1000 ,-1116 , 1192 ;\r\n"), std::string::npos);
  s.send_keys({"F10"});
  ASSERT_TRUE(s.wait_ended());

  // hp2xx reads every command and draws the page; its report goes to the
  // error output.
  const std::string png = work.file("wave1.png");
  surge_testing::RunOptions with_report;
  with_report.with_errors = true;
  const surge_testing::RunResult hp2xx =
      surge_testing::run({"hp2xx", "-m", "png", "-d", "100", "-f", png, work.file("wave1.plt")}, with_report);
  ASSERT_EQ(hp2xx.status, 0) << hp2xx.output;
  EXPECT_NE(hp2xx.output.find("HPGL command(s) ignored: 0"), std::string::npos) << hp2xx.output;
  EXPECT_NE(hp2xx.output.find("Unexpected event(s):  0"), std::string::npos) << hp2xx.output;

  Picture p;
  ASSERT_TRUE(p.load(png));
  ASSERT_GT(p.width, 400);
  // The frame: two long solid columns, and the rows of solid lines between
  // them are its top and bottom and the constant curve.
  const std::vector<int> columns =
      bands(p.width, [&](int x) { return p.column_run(x, 0, p.height - 1) > p.height / 2; });
  ASSERT_EQ(columns.size(), 2u) << "the frame's sides";
  const int left = columns[0] + 3, right = columns[1] - 3;
  const int width = right - left;
  const std::vector<int> solid = bands(p.height, [&](int y) { return p.row_run(y, left, right) > width * 9 / 10; });
  ASSERT_EQ(solid.size(), 3u) << "frame top, the 0.25 V curve, frame bottom";
  const int top = solid[0], bottom = solid[2];
  EXPECT_NEAR(static_cast<double>(bottom - solid[1]) / (bottom - top), 0.25, 0.02) << "the curve at 0.25 V";
  // The grid: dashed rows at every 0.1 V, nine of them inside the frame.
  const std::vector<int> dashed = bands(p.height, [&](int y) {
    return y > top + 2 && y < bottom - 2 && p.row_run(y, left, right) < width / 4 &&
           p.dark_in_row(y, left, right) > width / 4;
  });
  EXPECT_EQ(dashed.size(), 9u) << "horizontal grid lines";
  // The ramp from the lower left to the upper right corner: at 3.5 s, off
  // the grid, it passes 0.35 V.
  const int x = left + width * 35 / 100;
  const int y = bottom - (bottom - top) * 35 / 100;
  int near_ramp = 0;
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx) near_ramp += p.dark(x + dx, y + dy);
  EXPECT_GT(near_ramp, 0) << "the ramp";
  // Labels and values: ink left of the frame and below it.
  int labels = 0;
  for (int yy = top; yy < p.height; ++yy)
    for (int xx = 0; xx < columns[0] - 4; ++xx) labels += p.dark(xx, yy);
  EXPECT_GT(labels, 50) << "the value axis";
  int below = 0;
  for (int yy = bottom + 4; yy < p.height; ++yy) below += p.dark_in_row(yy, left, right);
  EXPECT_GT(below, 50) << "the time axis";
}

// A manual scale that cuts the ramp (0 to 0.3 V of its 0 to 1 V): the
// command file holds no point outside the frame, so hp2xx, which does not
// clip to the plotter's window, draws nothing above it.
TEST(PenPlotEndToEnd, AZoomThatCutsACurveKeepsItInsideTheFrame) {
  surge_testing::TempFolder work;
  write_plot_files(work, 1);
  e2e::Session s(trcview(work));
  ASSERT_TRUE(s.wait_until(key_bar)) << s.screen().dump();
  s.send_keys({"F3"});
  ASSERT_TRUE(s.wait_for_text("Automatic or manual scale")) << s.screen().dump();
  s.type("m");
  ASSERT_TRUE(s.wait_for_text("xmin")) << s.screen().dump();
  s.send_keys({"Enter", "Enter"});
  s.type("0");
  s.send_keys({"Enter"});
  s.type("0.3");
  s.send_keys({"Enter"});
  ASSERT_TRUE(s.wait_until(key_bar)) << s.screen().dump();
  plot_to_file(s, "zoom", false);
  s.send_keys({"F10"});
  ASSERT_TRUE(s.wait_ended());

  // Every point sent with the pen down lies in the frame.
  const std::string plt = work.read("zoom.plt");
  std::size_t pen_down_points = 0;
  for (std::size_t at = plt.find("IW 1159"); (at = plt.find("PA ", at)) != std::string::npos; at += 3) {
    double x = 0, y = 0;
    ASSERT_EQ(std::sscanf(plt.c_str() + at, "PA %lf, %lf;", &x, &y), 2);
    EXPECT_LE(std::max(std::fabs(x), std::fabs(y)), 1000.0) << plt.substr(at, 30);
    ++pen_down_points;
  }
  EXPECT_GT(pen_down_points, 20u);
  const std::string png = work.file("zoom.png");
  surge_testing::RunOptions with_report;
  with_report.with_errors = true;
  const surge_testing::RunResult hp2xx =
      surge_testing::run({"hp2xx", "-m", "png", "-d", "100", "-f", png, work.file("zoom.plt")}, with_report);
  ASSERT_EQ(hp2xx.status, 0) << hp2xx.output;
  EXPECT_NE(hp2xx.output.find("HPGL command(s) ignored: 0"), std::string::npos) << hp2xx.output;
  Picture p;
  ASSERT_TRUE(p.load(png));
  const std::vector<int> columns =
      bands(p.width, [&](int x) { return p.column_run(x, 0, p.height - 1) > p.height / 2; });
  ASSERT_EQ(columns.size(), 2u) << "the frame's sides";
  const int left = columns[0] + 3, right = columns[1] - 3;
  const std::vector<int> solid =
      bands(p.height, [&](int y) { return p.row_run(y, left, right) > (right - left) * 9 / 10; });
  ASSERT_GE(solid.size(), 2u) << "the frame's top and bottom";
  const int top = solid.front();
  int above = 0;
  for (int y = 0; y < top - 3; ++y) above += p.dark_in_row(y, left, right);
  EXPECT_EQ(above, 0) << "ink above the frame";
  // The ramp reaches the top of the frame at a third of the time axis.
  const int x = left + (right - left) * 30 / 100;
  EXPECT_GT(p.column_run(x, top - 2, top + 2) + p.dark_in_row(top + 4, x - 6, x + 6), 0) << "the cut ramp";
}

TEST(PenPlotEndToEnd, SerialRoadSendsTheFilesCommandsToThePlotter) {
  surge_testing::TempFolder work;
  write_plot_files(work, 2);
  SimulatedPlotter plotter;
  plotter.start();
  e2e::Session s(trcview(work, platform::serial_device(1)));
  ASSERT_TRUE(s.wait_until(key_bar)) << s.screen().dump();
  s.send_keys({"F7"});
  ASSERT_TRUE(s.wait_for_text("Send plotter commands to file (y/N)?")) << s.screen().dump();
  s.type("n");
  ASSERT_TRUE(s.wait_for_text("Prepare plotter and press Enter when ready!")) << s.screen().dump();
  s.send_keys({"Enter"});
  ASSERT_TRUE(s.wait_until(key_bar)) << s.screen().dump();
  plot_to_file(s, "wave1", true);
  s.send_keys({"F10"});
  ASSERT_TRUE(s.wait_ended());
  ASSERT_TRUE(plotter.finish());
  const std::string file = work.read("wave1.plt");
  ASSERT_FALSE(file.empty());
  EXPECT_EQ(plotter.commands(), file);
  EXPECT_GT(plotter.queries().size(), 100u);
}

}  // namespace
}  // namespace plotter
