// trcmono in a real terminal on the plot files that trcgen makes from the
// solver's result for the worked example (two coupled conductors, a pulse
// into one of them): the start screen, the picture in the terminal and as
// PNG with the axes through the origin and every point of the curves, and
// the text screen after the last Enter.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/session.h"
#include "formats/file_names.h"
#include "formats/plot_files.h"
#include "picture.h"
#include "plotter/mono_scale.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

using surge_testing::Picture;
using surge_testing::read_png;

// Runs a program of the package in the folder and waits for its end.
void run_to_end(const std::string& program, const std::string& dir) {
  e2e::Session s(surge_testing::built_program(program), dir);
  ASSERT_TRUE(s.wait_ended()) << program << "\n" << s.screen().dump();
  ASSERT_EQ(s.exit_status(), 0) << program;
}

class TrcmonoEndToEnd : public ::testing::Test {
 protected:
  // The worked example solved, and its plot files with every curve.
  void SetUp() override {
    const std::string data = SURGE_SOURCE_DIR "/data/";
    std::filesystem::copy_file(data + "coupled.ev2", work.file("modan.tmp"));
    std::filesystem::copy_file(data + "fast.tim", work.file("time.tmp"));
    std::filesystem::copy_file(data + "pulse.nw2", work.file("network.tmp"));
    ASSERT_NO_FATAL_FAILURE(run_to_end("response", work.path()));
    ASSERT_TRUE(work.exists("lresout.dat"));
    ASSERT_NO_FATAL_FAILURE(run_to_end("trcgen", work.path()));
    ASSERT_TRUE(work.exists("LPLOT.DAT"));
  }

  // The plot of the files as trcmono maps it, for a screen of `px_max`
  // x `py_max`.
  plotter::mono::PixelMapping mapping(int px_max, int py_max) {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    formats::PlotHeader h;
    EXPECT_EQ(formats::read_plot_header(formats::kPlotHeaderFile, h), formats::ReadStatus::kOk);
    std::filesystem::current_path(here);
    header = h;
    time = plotter::mono::scale_axis(h.tmin, h.tmax);
    value = plotter::mono::scale_axis(h.vmin, h.vmax);
    return plotter::mono::PixelMapping{plotter::mono::screen_window(time, value), px_max, py_max};
  }

  // Every point of LPLOT.DAT, as the program reads them.
  std::vector<std::pair<float, float>> points() {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(work.path());
    std::vector<std::pair<float, float>> out;
    formats::PlotFileReader in(formats::kPlotPointsFile);
    float t, v;
    while (in.read_point(t, v)) out.emplace_back(t, v);
    std::filesystem::current_path(here);
    return out;
  }

  surge_testing::TempFolder work;
  formats::PlotHeader header;
  plotter::mono::MonoAxis time, value;
};

TEST_F(TrcmonoEndToEnd, TwoColourPlotInTheTerminalAndAsPng) {
  work.write("CONFIG.DAT", "2\r\n1\r\n2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n1\r\n1\r\n");
  e2e::Session::Options o;
  o.command = surge_testing::built_program("trcmono");
  o.workdir = work.path();
  o.env = {{"SURGE_DISPLAY", "terminal"}, {"SURGE_PNG_DIR", work.file("png")}};
  e2e::Session s(o);
  ASSERT_TRUE(s.wait_for_text("PRESS ENTER TO MAKE THE PLOT")) << s.screen().dump();
  EXPECT_EQ(s.screen().text(1, 24, 34), "** PLOTTING WAVEFORMS ON SCREEN **");
  ASSERT_TRUE(s.wait_for_terminal_text("PRESS ENTER TO MAKE THE PLOT")) << s.capture();

  s.send_keys({"Enter"});
  // The two-colour mode, shown in the terminal with its labels as text.
  ASSERT_TRUE(s.wait_until([](const e2e::Screen& sc) { return sc.mode() == 0x06; })) << s.screen().dump();
  ASSERT_TRUE(s.wait_for_terminal_text("t (s)")) << s.capture();
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) { return work.exists("png/trcmono-0001.png"); }));

  Picture p;
  ASSERT_TRUE(read_png(work.read("png/trcmono-0001.png"), p));
  ASSERT_EQ(p.width, 640u);
  ASSERT_EQ(p.height, 200u);
  const plotter::mono::PixelMapping m = mapping(619, 199);
  ASSERT_EQ(header.curves, 4);
  ASSERT_EQ(header.points, 101);
  // The axes through the origin: the time axis across pixel columns 0 to
  // 619 only, the value axis from bottom to top.
  const int ox = static_cast<int>(m.px(0)), oy = static_cast<int>(m.py(0));
  ASSERT_GE(ox, 0);
  ASSERT_GE(oy, 0);
  for (int x = 0; x <= 619; ++x) EXPECT_TRUE(p.lit_from_bottom(x, oy)) << x;
  for (int x = 620; x < 640; ++x) EXPECT_FALSE(p.lit_from_bottom(x, oy)) << x;
  for (int y = 0; y < 200; ++y) EXPECT_TRUE(p.lit_from_bottom(ox, y)) << y;
  // Every point of every curve ends a line that was drawn.
  const auto all = points();
  ASSERT_EQ(all.size(), 404u);
  int off = 0;
  for (const auto& [t, v] : all) off += !p.lit_from_bottom(static_cast<int>(m.px(t)), static_cast<int>(m.py(v)));
  EXPECT_EQ(off, 0);
  // The pulse of the driven conductor climbs well above the axis.
  int top = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = ox + 2; x < 620; ++x)
      if (p.lit_from_bottom(x, y) && y > top) top = y;
  EXPECT_GT(top, oy + 40);

  s.send_keys({"Enter"});
  ASSERT_TRUE(s.wait_ended()) << s.screen().dump();
  EXPECT_EQ(s.exit_status(), 0);
  const e2e::Screen end = s.screen();
  EXPECT_EQ(end.mode(), 3);
  for (int r = 0; r < 25; ++r) EXPECT_EQ(end.text(r), std::string(80, ' ')) << r;
}

TEST_F(TrcmonoEndToEnd, HerculesPlotEndsInMonochromeText) {
  work.write("CONFIG.DAT", "3\r\n");
  e2e::Session::Options o;
  o.command = surge_testing::built_program("trcmono");
  o.workdir = work.path();
  o.env = {{"SURGE_ADAPTER", "hercules"}, {"SURGE_DISPLAY", "terminal"}, {"SURGE_PNG_DIR", work.file("png")}};
  e2e::Session s(o);
  ASSERT_TRUE(s.wait_for_text("PRESS ENTER TO MAKE THE PLOT")) << s.screen().dump();
  s.send_keys({"Enter"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) { return work.exists("png/trcmono-0001.png"); }))
      << s.screen().dump();
  Picture p;
  ASSERT_TRUE(read_png(work.read("png/trcmono-0001.png"), p));
  ASSERT_EQ(p.width, 720u);
  ASSERT_EQ(p.height, 348u);
  const plotter::mono::PixelMapping m = mapping(719, 347);
  const int ox = static_cast<int>(m.px(0)), oy = static_cast<int>(m.py(0));
  for (int x = 0; x < 720; ++x) EXPECT_TRUE(p.lit_from_bottom(x, oy)) << x;
  for (int y = 0; y < 348; ++y) EXPECT_TRUE(p.lit_from_bottom(ox, y)) << y;
  s.send_keys({"Enter"});
  ASSERT_TRUE(s.wait_ended()) << s.screen().dump();
  EXPECT_EQ(s.screen().mode(), 7);
}

// Hercules chosen in F9 on the default VGA adapter: the box says which
// display type asked for which adapter, in the terminal too.
TEST_F(TrcmonoEndToEnd, HerculesOnAVgaAdapterSaysSo) {
  work.write("CONFIG.DAT", "3\r\n1\r\n");
  e2e::Session::Options o;
  o.command = surge_testing::built_program("trcmono");
  o.workdir = work.path();
  o.env = {{"SURGE_DISPLAY", "terminal"}};
  e2e::Session s(o);
  ASSERT_TRUE(s.wait_for_text("PRESS ENTER TO MAKE THE PLOT")) << s.screen().dump();
  s.send_keys({"Enter"});
  ASSERT_TRUE(s.wait_for_text("ERROR USING SCREEN FOR PLOTTING")) << s.screen().dump();
  EXPECT_EQ(s.screen().text(16, 21, 39), "\xBA TYPE 3 HERCULES: THE ADAPTER IS VGA \xBA");
  EXPECT_TRUE(s.wait_for_terminal_text("TYPE 3 HERCULES: THE ADAPTER IS VGA")) << s.capture();
  s.send_keys({"Enter"});
  ASSERT_TRUE(s.wait_ended()) << s.screen().dump();
}

}  // namespace
