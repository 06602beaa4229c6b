// The plotters ended by a signal while they show a plot, in the terminal
// presentation and in a window under a private X server: the terminal is
// as it was before (its settings, the main screen, the cursor shown) and
// the window is gone.  And a terminal resized during a plot gets the plot
// again at its new size.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/session.h"
#include "formats/file_names.h"
#include "formats/plot_files.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/xvfb.h"

namespace {

struct Plotter {
  const char* name;
  int mode;           // its graphics mode in the video memory while it plots
  const char* start;  // keys before the plot: trcmono waits for Enter first
};

const Plotter kTrcview{"trcview", 0x11, ""};
const Plotter kTrcmono{"trcmono", 0x06, "Enter"};

// Two curves of 0 to 10 s and 0 to 1 V; CONFIG.DAT with the two-colour
// screen for trcmono.
void write_plot(const surge_testing::TempFolder& work) {
  formats::PointFileWriter out(work.file(formats::kPlotPointsFile));
  for (int k = 1; k <= 2; ++k)
    for (int j = 0; j <= 20; ++j)
      out.point(0.5f * static_cast<float>(j), k == 1 ? 0.25f : 0.05f * static_cast<float>(j));
  ASSERT_TRUE(out.commit());
  ASSERT_TRUE(formats::write_plot_header(work.file(formats::kPlotHeaderFile), formats::PlotHeader{2, 21, 0, 10, 0, 1}));
  work.write(formats::kConfigFile, "2\r\n1\r\n");
}

// The plotter under a shell that reports how it ended and whether the
// terminal settings are as before.
e2e::Session::Options under_shell(const surge_testing::TempFolder& work, const Plotter& p,
                                  std::vector<std::pair<std::string, std::string>> env) {
  return e2e::under_reporting_shell({surge_testing::built_program(p.name)}, work.path(), std::move(env));
}

// The one child of process `pid` (the plotter under its shell), -1 when none.
int child_of(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  int child = -1;
  in >> child;
  return child;
}

// Starts the plot and waits until the plotter is in its graphics mode.
void start_plot(e2e::Session& s, const Plotter& p) {
  if (*p.start) {
    ASSERT_TRUE(s.wait_for_text("PRESS ENTER TO MAKE THE PLOT")) << s.screen().dump();
    s.send_keys({p.start});
  }
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return sc.mode() == p.mode; })) << s.screen().dump();
}

// Sends `sig` to the plotter and checks that it ended by it with the
// terminal given back.
void end_by_signal(e2e::Session& s, int sig) {
  int pid = -1;
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) { return (pid = child_of(s.program_pid())) > 0; }));
  EXPECT_EQ(s.tmux({"display-message", "-p", "-t", "surge", "#{alternate_on}"}), "1\n") << "not on its own screen";
  ASSERT_EQ(::kill(pid, sig), 0);
  ASSERT_TRUE(s.wait_for_terminal_text(e2e::ended_report(128 + sig))) << s.capture();
  EXPECT_EQ(s.tmux({"display-message", "-p", "-t", "surge", "#{alternate_on} #{cursor_flag} #{mouse_any_flag}"}),
            "0 1 0\n");
}

class PlotterSignals : public ::testing::TestWithParam<std::tuple<int, int>> {};

INSTANTIATE_TEST_SUITE_P(InTheTerminal, PlotterSignals,
                         ::testing::Combine(::testing::Values(0, 1), ::testing::Values(SIGTERM, SIGHUP, SIGINT)),
                         [](const auto& test) {
                           return std::string(std::get<0>(test.param) ? "trcmono" : "trcview") + "Signal" +
                                  std::to_string(std::get<1>(test.param));
                         });

TEST_P(PlotterSignals, RestoreTheTerminal) {
  const Plotter& p = std::get<0>(GetParam()) ? kTrcmono : kTrcview;
  surge_testing::TempFolder work;
  ASSERT_NO_FATAL_FAILURE(write_plot(work));
  e2e::Session s(under_shell(work, p, {{"SURGE_DISPLAY", "terminal"}}));
  ASSERT_NO_FATAL_FAILURE(start_plot(s, p));
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) {
    return s.capture().find("t [") != std::string::npos || s.capture().find("t (s)") != std::string::npos;
  })) << s.capture();
  end_by_signal(s, std::get<1>(GetParam()));
  EXPECT_EQ(s.capture().find("t (s)"), std::string::npos) << s.capture();
}

TEST(PlotterSignalsInAWindow, CloseTheWindowAndRestoreTheTerminal) {
  surge_testing::XServer x;
  ASSERT_TRUE(x.ok()) << x.why();
  for (const Plotter* p : {&kTrcview, &kTrcmono})
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
      SCOPED_TRACE(std::string(p->name) + " signal " + std::to_string(sig));
      surge_testing::TempFolder work;
      ASSERT_NO_FATAL_FAILURE(write_plot(work));
      e2e::Session s(under_shell(work, *p, {{"DISPLAY", x.name()}, {"SURGE_DISPLAY", "window"}}));
      ASSERT_NO_FATAL_FAILURE(start_plot(s, *p));
      ASSERT_NE(x.wait_for_window(p->name), 0u) << s.screen().dump();
      end_by_signal(s, sig);
      ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) { return x.find_window(p->name) == 0; })) << "the window stays";
    }
}

// The plot in the terminal, the terminal made larger: the picture is drawn
// again over all of it, the text of its last row on the new last row.
TEST(PlotterResize, TheTerminalGetsThePlotAgainAtItsNewSize) {
  for (const Plotter* p : {&kTrcview, &kTrcmono}) {
    SCOPED_TRACE(p->name);
    surge_testing::TempFolder work;
    ASSERT_NO_FATAL_FAILURE(write_plot(work));
    e2e::Session::Options o;
    o.command = surge_testing::built_program(p->name);
    o.workdir = work.path();
    o.env = {{"SURGE_DISPLAY", "terminal"}};
    e2e::Session s(o);
    ASSERT_NO_FATAL_FAILURE(start_plot(s, *p));
    // trcview's key bar is on the last row of its 30; trcmono's time label
    // on the row above the axis.
    const std::u32string mark = p == &kTrcview ? U"F1:Help" : U"(s)";
    auto shown_within = [&](int rows) {
      const std::string c = s.capture();
      for (int r = 0; r < rows; ++r)
        if (e2e::capture_row(c, r).find(mark) != std::u32string::npos) return r;
      return -1;
    };
    ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) { return shown_within(25) >= 0; })) << s.capture();
    const int before = shown_within(25);
    s.resize(45, 120);
    // The same place of the picture, now 45 rows high.
    const int expected = (2 * before + 1) * 45 / 50;
    ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) {
      const int r = shown_within(45);
      return r >= 25 && std::abs(r - expected) <= 1;
    })) << s.capture();
    s.send_keys({p == &kTrcview ? "F10" : "Enter"});
    ASSERT_TRUE(s.wait_ended()) << s.screen().dump();
  }
}

}  // namespace
