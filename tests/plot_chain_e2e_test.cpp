// trcgen, then trcpick, in a real terminal on the solver's result for three
// conductors: the user picks end 2 of conductor 2, then end 1 of
// conductor 1, and plots; trcview's picture of them names both.  And the
// plot launcher on a result longer than trcgen keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "e2e/session.h"
#include "formats/file_names.h"
#include "lresout_text.h"
#include "plot_check.h"
#include "support/problem_files.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

// The point lines of curve c (1-based) of PLOT.DAT.
std::string curve_lines(const std::string& plot, int c, int points) {
  // Steps over the header line, then over the (c - 1) * points lines of the earlier curves: for
  // curve 5 of 101 points, 404 lines. The text must hold at least c * points lines after the
  // header.
  std::size_t at = plot.find("\r\n") + 2;
  for (int i = 0; i < (c - 1) * points; ++i) at = plot.find("\r\n", at) + 2;
  std::size_t end = at;
  for (int i = 0; i < points; ++i) end = plot.find("\r\n", end) + 2;
  // The last CR LF is included, so the pieces of several curves can be joined and compared with a
  // whole file.
  return plot.substr(at, end - at);
}

// Compares characters only; the colours of the 25 rows of 80 cells are not looked at.
bool blank(const e2e::Screen& sc) {
  for (int r = 0; r < 25; ++r)
    if (sc.text(r) != std::string(80, ' ')) return false;
  return true;
}

TEST(PlotChainEndToEnd, TrcgenThenTrcpickPicksTwoLineEnds) {
  // Made before any file is written, because the bare names below are relative to the current
  // folder, and the sessions are started in dir.path().
  surge_testing::TempWorkFolder dir;
  response_test::Line line;
  line.n = 3;
  // Both matrices are 3 x 3, row by row, and symmetric. The capacitances off the diagonal are
  // negative, as in a Maxwell capacitance matrix.
  line.l = {4e-7, 1e-7, 3e-8, 1e-7, 4e-7, 1e-7, 3e-8, 1e-7, 4e-7};
  line.c = {90e-12, -10e-12, -3e-12, -10e-12, 90e-12, -10e-12, -3e-12, -10e-12, 90e-12};
  response_test::write_file("modan.tmp", response_test::modal_report(line));
  response_test::write_file("time.tmp", response_test::time_text(1e-10, 200, 2));
  // Three conductors with two ends each need six terminations, end 1 of every conductor first.
  response_test::write_file(
      "network.tmp",
      response_test::network_text({response_test::generator(50, response_test::ramp(1, 1e-9)),
                                   response_test::resistor(50), response_test::resistor(50), response_test::open_end(),
                                   response_test::resistor(100), response_test::open_end()}));
  ASSERT_EQ(surge_testing::run_headless("response"), 0);

  {
    // The inner scope closes this session before the one for trcpick is opened.
    e2e::Session gen(SURGE_BIN_DIR "/trcgen", dir.path());
    ASSERT_TRUE(gen.wait_ended()) << gen.screen().dump();
    EXPECT_EQ(gen.exit_status(), 0);
    EXPECT_TRUE(blank(gen.screen())) << gen.screen().dump();
  }
  const std::string plot = response_test::read_file(formats::kPlotFile);
  // Six curves are three conductors times two ends. The test stops here on a mismatch because
  // curve_lines relies on 101 points per curve.
  ASSERT_EQ(plot.substr(0, 10), " 6  101 \r\n");  // 200 steps printed every 2: 101 points
  EXPECT_EQ(plotdata_test::check_plot_files(true), "");

  e2e::Session pick(SURGE_BIN_DIR "/trcpick", dir.path());
  const std::string rule = std::string(50, '\xC4');
  // Waits for the key help on the two bottom rows, so that the copy taken next holds the finished
  // screen.
  ASSERT_TRUE(pick.wait_until([&](const e2e::Screen& sc) {
    return sc.text(23, 0, 4) == "\x18\x19\x1A\x1B" && sc.text(24, 0, 6) == "P or p";
  })) << pick.screen().dump();
  const e2e::Screen start = pick.screen();
  EXPECT_EQ(start.text(1, 25, 30), "** PLOTTING SELECTED CURVES **");
  EXPECT_EQ(start.text(2, 30, 21), "** CURVE SELECTION **");
  // Conductor j is on row 4 + j. From column 11 the 58 cells are cursor, mark, digit, "o", 50 of
  // line, "o", digit, mark and cursor, which puts the marks in columns 12 and 67 and the cursors
  // in 11 and 68. The cursor starts at end 1 of conductor 1.
  for (int j = 1; j <= 3; ++j) {
    const std::string digit(1, static_cast<char>('0' + j));
    EXPECT_EQ(start.text(4 + j, 11, 58),
              std::string(j == 1 ? "\x10" : " ") + " " + digit + "o" + rule + "o" + digit + "  ")
        << j;
  }
  EXPECT_EQ(start.text(8), std::string(80, ' '));
  EXPECT_EQ(start.text(22), std::string(80, '\xC4'));
  // The checks above read the program's own screen; this one asks whether the text also reached
  // the terminal.
  EXPECT_TRUE(pick.wait_for_terminal_text("** CURVE SELECTION **"));

  pick.send_keys({"Down", "Right", "Enter"});
  // The mark is awaited before the cursor is checked, since keys are handled some time after they
  // are sent.
  ASSERT_TRUE(pick.wait_until([](const e2e::Screen& sc) { return sc.ch(6, 67) == 0xDB; })) << pick.screen().dump();
  EXPECT_EQ(pick.screen().ch(6, 68), 0x11);  // the cursor at end 2 of conductor 2
  EXPECT_EQ(pick.screen().ch(5, 11), ' ');
  // This end is picked second although its curve comes first, so the check of the points file also
  // shows that the order of picking does not matter.
  pick.send_keys({"Up", "Left", "Enter"});
  ASSERT_TRUE(pick.wait_until([](const e2e::Screen& sc) { return sc.ch(5, 12) == 0xDB; })) << pick.screen().dump();
  const e2e::Screen chosen = pick.screen();
  EXPECT_EQ(chosen.ch(5, 11), 0x10);
  EXPECT_EQ(chosen.ch(6, 68), ' ');
  EXPECT_EQ(chosen.ch(6, 67), 0xDB);  // still selected
  // Of the six places for a mark, the two chosen ones are left out and the other four must be
  // blank.
  for (int r : {5, 6, 7}) {
    for (int c : {12, 67}) {
      if (!(r == 5 && c == 12) && !(r == 6 && c == 67)) {
        EXPECT_EQ(chosen.ch(r, c), ' ') << r << " " << c;  // no other mark
      }
    }
  }

  pick.send_keys({"p"});
  ASSERT_TRUE(pick.wait_ended()) << pick.screen().dump();
  EXPECT_EQ(pick.exit_status(), 0);
  EXPECT_TRUE(blank(pick.screen())) << pick.screen().dump();

  // Curve 1 (end 1, conductor 1) before curve N + 2 = 5 (end 2, conductor 2).
  EXPECT_EQ(response_test::read_file(formats::kPlotPointsFile), curve_lines(plot, 1, 101) + curve_lines(plot, 5, 101));
  // The view has two curves of 101 points, and its time axis runs from 0 to 200 steps of 1e-10 s,
  // which is 2E-08.
  const std::string header = response_test::read_file(formats::kPlotHeaderFile);
  EXPECT_EQ(header.substr(0, 20), " 2  101 \r\n 0  2E-08 ") << header;
  EXPECT_EQ(plotdata_test::check_plot_files(false), "");

  // trcview's picture of the view names the two curves as the chain does.
  e2e::Session::Options o;
  // The Options form is needed to pass an environment variable to the viewer.
  o.command = SURGE_BIN_DIR "/trcview";
  o.workdir = dir.path();
  o.env = {{"SURGE_ADAPTER", "none"}};
  e2e::Session view(o);
  // Used twice: before the first key, and after the picture name is entered, before F10 is sent.
  auto key_bar = [](const e2e::Screen& sc) { return sc.text(24, 0, 7) == "F1:Help"; };
  ASSERT_TRUE(view.wait_until(key_bar)) << view.screen().dump();
  view.type("S");
  ASSERT_TRUE(view.wait_for_text("Picture name:")) << view.screen().dump();
  view.type("chain");
  view.send_keys({"Enter"});
  ASSERT_TRUE(view.wait_until(key_bar)) << view.screen().dump();
  view.send_keys({"F10"});
  ASSERT_TRUE(view.wait_ended()) << view.screen().dump();
  const std::string svg = response_test::read_file("chain.svg");
  // The brackets on both sides make the match cover the whole label, not just a part of a longer
  // one.
  for (const char* name : {">v1 end 1</text>", ">v2 end 2</text>"})
    EXPECT_NE(svg.find(name), std::string::npos) << name;
  // A numbered label would mean that the conductor and end were lost between trcpick and trcview.
  EXPECT_EQ(svg.find(">curve 1</text>"), std::string::npos);
  // A PNG file starts with one byte that is not text, followed by these three letters.
  EXPECT_EQ(response_test::read_file("chain.png").substr(1, 3), "PNG");
}

TEST(PlotChainEndToEnd, TheLauncherSaysThatTrcgenCutTheResult) {
  // 10000 steps printed at every step on two conductors: trcgen keeps
  // 4000 points per curve and says so only while it runs; the launcher's
  // menu says it for as long as the user chooses.
  surge_testing::TempWorkFolder dir;
  const std::string data = SURGE_SOURCE_DIR "/data/";
  std::filesystem::copy_file(data + "coupled.ev2", "modan.tmp");
  std::filesystem::copy_file(data + "pulse.nw2", "network.tmp");
  // Steps 0 to 10000 give 10001 printed times, the last at 10000 * 0.1 ns = 1 microsecond.
  response_test::write_file("time.tmp", response_test::time_text(1e-10, 10000, 1));
  ASSERT_EQ(surge_testing::run_headless("response"), 0);

  // The test does not run trcgen itself here: the plot file checked at the end comes from starting
  // the launcher.
  e2e::Session graph(SURGE_BIN_DIR "/graph", dir.path());
  ASSERT_TRUE(graph.wait_for_text("ALL CURVES")) << graph.screen().dump();
  const e2e::Screen menu = graph.screen();
  // Two conductors with two ends give 4 curves. The last point kept is number 3999 counted from 0,
  // at 3999 * 0.1 ns = 399.9 ns.
  EXPECT_EQ(menu.text(3, 20, 40), "4 curves of 4000 points, 0 s to 399.9 ns") << menu.dump();
  EXPECT_EQ(menu.text(4, 6, 68), "Cut short: 4000 of the 10001 printed times (0 s to 1 \xE6s) are plotted")
      << menu.dump();
  EXPECT_EQ(menu.text(5, 2, 75), "About 8000 points per line end fit: a larger printout interval plots it all")
      << menu.dump();
  EXPECT_TRUE(graph.wait_for_terminal_text("Cut short: 4000 of the 10001 printed times"));
  graph.send_keys({"Escape"});
  ASSERT_TRUE(graph.wait_ended()) << graph.screen().dump();
  EXPECT_EQ(graph.exit_status(), 0);
  // The cut is in the plot file as well, not only in the menu's words.
  EXPECT_EQ(response_test::read_file(formats::kPlotFile).substr(0, 11), " 4  4000 \r\n");
}

TEST(PlotChainEndToEnd, TheLauncherSaysWhereAVoltageOutOfRangeCutTheData) {
  // A result whose fourth block holds a voltage beyond single range:
  // trcgen's reading stops there, and the launcher says so with the time.
  surge_testing::TempWorkFolder dir;
  // The header announces 10 steps of 1 ns, so 11 printed times, but only five blocks follow. 1e39
  // is above the largest float, about 3.4e38. The sound block at 4 ns after it shows that reading
  // ends there and does not skip ahead.
  response_test::write_file(
      "lresout.dat", plotdata_test::lresout_header(1, 1e-9, 10, 1) + plotdata_test::lresout_block(0, {1}, {2}) +
                         plotdata_test::lresout_block(1e-9, {1}, {2}) + plotdata_test::lresout_block(2e-9, {1}, {2}) +
                         plotdata_test::lresout_block(3e-9, {1}, {1e39}) +
                         plotdata_test::lresout_block(4e-9, {1}, {2}));
  e2e::Session graph(SURGE_BIN_DIR "/graph", dir.path());
  ASSERT_TRUE(graph.wait_for_text("ALL CURVES")) << graph.screen().dump();
  const e2e::Screen menu = graph.screen();
  // The four times counted are 0, 1, 2 and 3 ns, so the block with the bad voltage is among them.
  // find_row gives -1 when no row has the text, which leaves the row itself free.
  EXPECT_NE(menu.find_row("Cut short: 4 of the 11 printed times (0 s to 10 ns) were read"), -1) << menu.dump();
  EXPECT_NE(menu.find_row("lresout.dat holds a voltage out of range at 3 ns: the data end there"), -1) << menu.dump();
  EXPECT_TRUE(graph.wait_for_terminal_text("a voltage out of range at 3 ns")) << graph.capture();
  graph.send_keys({"Escape"});
  ASSERT_TRUE(graph.wait_ended()) << graph.screen().dump();
}

}  // namespace
