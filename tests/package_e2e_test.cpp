// The whole package as a new user meets it, in a real terminal: started
// as the README says (a fresh work folder seeded with the examples), and
// installed with cmake --install and started through the launcher on PATH
// from another folder.  F9 sets the time unit to microseconds and the
// display; F3 imports the ribbon-cable example and the solver runs; F5
// lists the result; F7 plots every curve with trcview, then two chosen
// curves, then every curve with trcmono (each picture checked through its
// PNG frame); the next F3 shows the micro sign; F10 gives the terminal back.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/session.h"
#include "formats/file_names.h"
#include "formats/plot_files.h"
#include "menu_e2e.h"
#include "picture.h"
#include "plotter/axis_scale.h"
#include "plotter/mono_scale.h"
#include "plotter/plot_drawing.h"
#include "plotter/plot_model.h"
#include "plotter/plot_screen.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using surge_testing::Picture;

const std::string kBanner = "SURGE ANALYSIS OF COUPLED MULTIWIRE CONDUCTOR SYSTEMS";

class NewUser : public ::testing::Test {
 protected:
  // `argv` under a shell that, when it has ended, says its exit status and
  // whether the terminal settings are as before, then stays for the test
  // to read it.
  void start(const std::vector<std::string>& argv, const std::string& dir,
             std::vector<std::pair<std::string, std::string>> env = {}) {
    work_ = dir;
    env.push_back({"SURGE_DISPLAY", "terminal"});
    env.push_back({"SURGE_PNG_DIR", png_.path()});
    const e2e::Session::Options o = e2e::under_reporting_shell(argv, dir, env);
    s_ = std::make_unique<e2e::Session>(o);
  }
  e2e::Session& s() { return *s_; }

  ::testing::AssertionResult at(int row, int col, const std::string& text) { return menu_e2e::at(s(), row, col, text); }
  void field(const std::string& text) { menu_e2e::field(s(), text); }
  void yes() { menu_e2e::yes(s()); }
  void no() { menu_e2e::no(s()); }
  ::testing::AssertionResult banner() {
    if (s().wait_for_text(kBanner, 60s)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no banner\n" << s().screen().dump() << s().capture();
  }
  ::testing::AssertionResult frame(const std::string& name) {
    if (s().wait_until([&](const e2e::Screen&) { return std::filesystem::exists(png_.file(name)); }, 60s))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no frame " << name << "\n" << s().screen().dump();
  }
  std::string read(const std::string& name) const {
    surge_testing::InFolder in(work_);
    std::string text;
    platform::read_whole_file(name, text);
    return text;
  }

  void drive(bool installed);
  void expect_colour_plot(const std::string& png, int curves);
  void expect_mono_plot(const std::string& png);

  surge_testing::TempFolder png_{"surge-png"};
  std::string work_;
  std::unique_ptr<e2e::Session> s_;
};

// The plot files of the work folder drawn by trcview on the default VGA
// adapter (640 x 480, every curve white): the points of each curve lie on
// a drawn pixel or next to one (but for a few in the gaps of the dash
// patterns), while most of the plot area stays dark.
void NewUser::expect_colour_plot(const std::string& png, int curves) {
  Picture pic;
  ASSERT_TRUE(surge_testing::read_png(png_.read(png), pic)) << png;
  ASSERT_EQ(pic.width, 640u);
  ASSERT_EQ(pic.height, 480u);
  plotter::PlotSetup setup;
  plotter::PointStore store;
  {
    surge_testing::InFolder in(work_);
    ASSERT_EQ(plotter::read_plot_setup(setup), plotter::LoadFailure::kNone);
    ASSERT_EQ(setup.header.curves, curves);
    ASSERT_TRUE(store.open(setup.header));
    for (std::size_t i = 0; i < store.size(); ++i) {
      float t, v;
      ASSERT_TRUE(store.read(i, t, v));
    }
  }
  plotter::PlotLimits limits = setup.file_limits;
  plotter::PlotScale scale;
  ASSERT_TRUE(plotter::scale_axes(limits, scale));
  const plotter::PlotArea a = plotter::plot_area(plotter::kGeometries[1]);
  const plotter::PlotMapping m = plotter::plot_mapping(scale, a);
  for (int k = 1; k <= curves; ++k) {
    int off = 0;
    for (int j = 1; j <= store.points(); ++j) {
      const std::size_t i = store.index(k, j);
      const int x = a.left + static_cast<int>(std::lround(m.x(store.time(i))));
      const int y = a.top + static_cast<int>(std::lround(m.y(store.value(i))));
      bool near = false;
      for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) near = near || pic.lit(x + dx, y + dy);
      off += !near;
    }
    EXPECT_LE(off, store.points() / 10) << "curve " << k << " of " << png;
  }
  int lit = 0;
  for (int y = a.top; y <= a.bottom; ++y)
    for (int x = a.left; x <= a.right; ++x) lit += pic.lit(x, y);
  EXPECT_LT(lit, (a.right - a.left) * (a.bottom - a.top) / 4) << png;
}

// trcmono's two-colour 640 x 200 picture: every point of every curve ends
// a drawn line.
void NewUser::expect_mono_plot(const std::string& png) {
  Picture pic;
  ASSERT_TRUE(surge_testing::read_png(png_.read(png), pic)) << png;
  ASSERT_EQ(pic.width, 640u);
  ASSERT_EQ(pic.height, 200u);
  surge_testing::InFolder in(work_);
  formats::PlotHeader h;
  ASSERT_EQ(formats::read_plot_header(formats::kPlotHeaderFile, h), formats::ReadStatus::kOk);
  ASSERT_EQ(h.curves, 6);
  const plotter::mono::MonoAxis time = plotter::mono::scale_axis(h.tmin, h.tmax);
  const plotter::mono::MonoAxis value = plotter::mono::scale_axis(h.vmin, h.vmax);
  const plotter::mono::PixelMapping m{plotter::mono::screen_window(time, value), 619, 199};
  formats::PlotFileReader points(formats::kPlotPointsFile);
  int count = 0, off = 0;
  float t, v;
  while (points.read_point(t, v)) {
    ++count;
    off += !pic.lit_from_bottom(static_cast<int>(m.px(t)), static_cast<int>(m.py(v)));
  }
  EXPECT_EQ(count, 6 * h.points);
  EXPECT_EQ(off, 0);
}

void NewUser::drive(bool installed) {
  ASSERT_TRUE(banner());
  if (installed) {
    // help.dat from the package's share folder: the work folder has none.
    s().send_keys({"F1"});
    ASSERT_TRUE(s().wait_for_text("H E L P   T E X T")) << s().screen().dump();
    s().send_keys({"Escape"});
    ASSERT_TRUE(banner());
  }

  // F9: the time unit to microseconds, the display chosen: two-colour.
  s().send_keys({"F9"});
  ASSERT_TRUE(at(1, 30, "** CONFIGURATION **"));
  ASSERT_TRUE(at(9, 48, "(ns)"));
  s().send_keys({"Enter"});  // the display's choices
  ASSERT_TRUE(at(5, 48, "two-colour 640 x 200"));
  s().send_keys({"Enter"});
  s().send_keys({"Down", "Down", "Down", "Down", "Enter"});  // the time's choices
  ASSERT_TRUE(at(8, 48, "(\xE6s)"));
  s().send_keys({"Up", "Enter"});
  ASSERT_TRUE(at(9, 48, "(\xE6s)"));
  for (int i = 0; i < 6; ++i) s().send_keys({"Down"});
  s().send_keys({"Enter"});  // ACCEPT
  ASSERT_TRUE(banner());
  EXPECT_EQ(read("config.dat"), "1\r\n1\r\n2\r\n2\r\n1\r\n2\r\n2\r\n2\r\n1\r\n1\r\n");

  // F3: the ribbon cable's modal report, time parameters and networks;
  // the time form shows the time unit of config.dat: microseconds.
  ASSERT_NO_FATAL_FAILURE(menu_e2e::import_line(s(), 3, "ribbon.ev3"));
  EXPECT_EQ(s().screen().text(10, 15, 15), "Time step (\xE6s):");
  e2e::Screen asked;
  ASSERT_NO_FATAL_FAILURE(menu_e2e::import_time(s(), "ribbon.tim", &asked));
  EXPECT_EQ(asked.text(10, 31, 8), "0.000050");
  ASSERT_NO_FATAL_FAILURE(menu_e2e::import_networks(s(), "ribbon.nw3"));
  ASSERT_TRUE(banner());
  EXPECT_NE(read("lresout.dat").find("LINE HAS  3 SIGNAL CONDUCTORS"), std::string::npos) << read("lresout.dat");

  // F5: the result in the viewer.
  s().send_keys({"F5"});
  ASSERT_TRUE(at(11, 34, "     LIST     "));
  no();
  ASSERT_TRUE(s().wait_for_text("TIME-DOMAIN RESPONSE OF A LOSSLESS MULTICONDUCTOR")) << s().screen().dump();
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(11, 34, "     LIST     "));
  s().send_keys({"Escape"});
  ASSERT_TRUE(banner());

  // F7: every curve with the colour plotter.
  s().send_keys({"F7"});
  ASSERT_TRUE(at(1, 28, "** PLOTTING WAVEFORMS **"));
  ASSERT_TRUE(at(8, 30, "      ALL CURVES      "));
  EXPECT_NE(s().screen().text(3).find("6 curves of 801 points"), std::string::npos) << s().screen().dump();
  no();
  ASSERT_TRUE(at(13, 28, "   COLOUR, INTERACTIVE    "));
  no();
  ASSERT_TRUE(frame("trcview-0001.png"));
  s().send_keys({"F10"});
  ASSERT_TRUE(banner());
  ASSERT_NO_FATAL_FAILURE(expect_colour_plot("trcview-0001.png", 6));

  // F7: two curves chosen, the near and far ends of wire 2.
  s().send_keys({"F7"});
  ASSERT_TRUE(at(8, 30, "      ALL CURVES      "));
  yes();
  ASSERT_TRUE(at(13, 28, "   COLOUR, INTERACTIVE    "));
  no();
  ASSERT_TRUE(at(24, 0, "P or p  start plotting"));
  s().send_keys({"Down", "Enter", "Right", "Enter"});
  s().type("p");
  ASSERT_TRUE(frame("trcview-0002.png"));
  s().send_keys({"F10"});
  ASSERT_TRUE(banner());
  ASSERT_NO_FATAL_FAILURE(expect_colour_plot("trcview-0002.png", 2));

  // F7: every curve with the monochrome plotter.
  s().send_keys({"F7"});
  ASSERT_TRUE(at(8, 30, "      ALL CURVES      "));
  no();
  ASSERT_TRUE(at(13, 28, "   COLOUR, INTERACTIVE    "));
  yes();
  ASSERT_TRUE(s().wait_for_text("PRESS ENTER TO MAKE THE PLOT")) << s().screen().dump();
  s().send_keys({"Enter"});
  ASSERT_TRUE(frame("trcmono-0001.png"));
  s().send_keys({"Enter"});
  ASSERT_TRUE(banner());
  ASSERT_NO_FATAL_FAILURE(expect_mono_plot("trcmono-0001.png"));

  // The next F3 shows the micro sign in the time form.
  ASSERT_NO_FATAL_FAILURE(menu_e2e::import_line(s(), 3, "ribbon.ev3"));
  EXPECT_EQ(s().screen().text(10, 15, 15), "Time step (\xE6s):");
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(8, 38, "Exit?"));
  yes();
  ASSERT_TRUE(banner());

  // F10: the shell's terminal as it was.
  s().send_keys({"F10"});
  ASSERT_TRUE(s().wait_for_terminal_text(e2e::ended_report(0), 60s)) << s().capture();
  EXPECT_EQ(s().tmux({"display-message", "-p", "-t", "surge", "#{alternate_on}"}), "0\n");
}

TEST_F(NewUser, FromTheRunCommandToThePlots) {
  // The work folder as run.sh makes it: seeded from data/, menu started in it.
  surge_testing::TempFolder top("surge-new-user");
  const std::string work = top.file("work");
  start({SURGE_SOURCE_DIR "/scripts/start-menu", SURGE_BIN_DIR, SURGE_SOURCE_DIR "/data", work}, top.path());
  ASSERT_TRUE(s().wait_for_text(kBanner)) << s().screen().dump();
  EXPECT_TRUE(std::filesystem::exists(work + "/help.dat"));
  EXPECT_TRUE(std::filesystem::exists(work + "/ribbon.ev3"));
  work_ = work;
  drive(false);
}

TEST_F(NewUser, TheInstalledPackageFromAnotherFolder) {
  surge_testing::TempFolder prefix("surge-prefix");
  const surge_testing::RunResult install =
      surge_testing::run({CMAKE_COMMAND, "--install", SURGE_BUILD_DIR, "--prefix", prefix.path()},
                         {.dir = "", .input = "", .settings = {}, .limit = {}, .memory_kib = 0, .with_errors = true});
  ASSERT_EQ(install.status, 0) << install.output;
  for (const char* program : {"menu", "modan", "response", "outview", "helpview", "graph", "config", "trcgen",
                              "trcpick", "trcview", "trcmono"})
    EXPECT_TRUE(std::filesystem::exists(prefix.file("lib/surge/") + program)) << program;
  EXPECT_TRUE(std::filesystem::exists(prefix.file("share/surge/help.dat")));

  // A folder elsewhere with the examples copied in, as the help tells.
  surge_testing::TempFolder work("surge-installed-work");
  for (const auto& e : std::filesystem::directory_iterator(prefix.file("share/surge/examples")))
    std::filesystem::copy_file(e.path(), work.file(e.path().filename().string()));
  start({"surge"}, work.path(), {{"PATH_FRONT", prefix.file("bin")}});
  drive(true);
  EXPECT_FALSE(work.exists("help.dat"));
}

}  // namespace
