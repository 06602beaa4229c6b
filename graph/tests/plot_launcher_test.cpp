// The plot launcher on the memory console, with the programs of the chain
// played by the test: each writes the plot files its real one would.
#include "graph/plot_launcher.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "formats/result_file.h"
#include "platform/keys.h"
#include "platform/process.h"
#include "screen/context.h"
#include "testing/snap_console.h"
#include "testing/temp_folder_test.h"

namespace {

namespace keys = platform::keys;
using graph::PlotOutcome;
using SnapConsole = surge_testing::SnapConsole;

// Runs the launcher's whole chain against a console held in memory and a table of functions that
// stand for the programs it starts. A test queues the keys first, calls run(), then checks the
// outcome, the programs asked for, and the screens captured on the way. Data pass between the
// steps through the plot files in the test's temporary folder, as in a real run, so what one
// function writes decides what the launcher does next. A check that no keys are pending shows that
// the chain asked exactly as often as the test expected.
const std::string kAllCurvesHeader = " 4  101 \r\n 0  5E-08 \r\n-0.25  1 \r\n";
const std::string kNothing = " 0  0 \r\n";

// The keys queued on `con` are not touched by fresh(), so a test that runs the chain several times
// must have used them up before the next round.
class PlotLauncher : public surge_testing::TempFolderTest<SnapConsole> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    fresh();
  }
  // A new run in the same folder: no plot files, nothing run yet, and
  // each program as on a good result.
  void fresh() {
    // lresout.dat is not in this list; a test that writes it has to remove it between rounds
    // itself.
    for (const char* f : {"PLOT.DAT", "LPLOT.DAT", "SPLOT.DAT"}) std::filesystem::remove(f);
    screen::reset_context();
    // Without this, snaps().front() in a later round would still be the first screen of an earlier
    // one.
    con.clear_snaps();
    ran.clear();
    plotted.clear();
    // By default each program does what it does on a good result.
    steps["trcgen.exe"] = [this] {
      write_file("PLOT.DAT", "plot\r\n");
      write_file("LPLOT.DAT", "all\r\n");
      write_file("SPLOT.DAT", kAllCurvesHeader);
    };
    steps["trcpick.exe"] = [this] {
      write_file("LPLOT.DAT", "two\r\n");
      write_file("SPLOT.DAT", " 2  101 \r\n 0  5E-08 \r\n 0  1 \r\n");
    };
    steps["trcview.exe"] = [this] { plotted = read_file("LPLOT.DAT"); };
    steps["trcmono.exe"] = [this] { plotted = read_file("LPLOT.DAT"); };
  }

  // Plays the launcher's program runner: 0 means the program started, anything else makes the
  // launcher show its box and give up. The name is recorded before the lookup, so a program that
  // cannot start still appears in `ran`.
  PlotOutcome run() {
    return graph::run_plot_chain([this](const std::string& program) {
      ran.push_back(program);
      auto it = steps.find(program);
      if (it == steps.end()) return platform::kErrFileNotFound;
      // An entry holding an empty function counts as a program that starts and does nothing;
      // calling it would throw.
      if (it->second) it->second();
      return 0;
    });
  }
  // The menus: Enter takes the item highlighted, Down then Enter the other.
  void curves(bool choose) { choose ? con.yes() : con.no(); }
  // Must be queued after curves() and before run(), since the launcher asks for the curves first
  // and reads both answers before it starts trcpick or a plotter.
  void plotter(bool mono) { mono ? con.yes() : con.no(); }

  // Keyed by the full name the launcher passes, ".exe" included; erasing an entry makes that
  // program impossible to start.
  std::map<std::string, std::function<void()>> steps;
  std::vector<std::string> ran;
  // What LPLOT.DAT held when a plotter ran. Empty means that no plotter ran, because the files
  // written here are never empty at that point.
  std::string plotted;
};

using Programs = std::vector<std::string>;

TEST_F(PlotLauncher, AllCurvesWithTheColourPlotter) {
  curves(false);
  plotter(false);
  EXPECT_EQ(run(), PlotOutcome::kPlotted);
  EXPECT_EQ(ran, (Programs{"trcgen.exe", "trcview.exe"}));
  EXPECT_EQ(plotted, "all\r\n");
  EXPECT_EQ(con.pending(), 0u);
  // The launcher's screen: title, what trcgen made, the curves menu with
  // ALL CURVES highlighted, then the plotter menu below it.
  const platform::VideoState& first = con.snaps().front();
  // The title has 24 characters, so centring puts it at column (80 - 24) / 2 = 28.
  EXPECT_EQ(SnapConsole::row_text(first, 1, 28, 24), "** PLOTTING WAVEFORMS **");
  EXPECT_NE(SnapConsole::row_text(first, 3).find("4 curves of 101 points, 0 s to 50 ns"), std::string::npos);
  EXPECT_EQ(SnapConsole::row_text(first, 8, 30, 22), "      ALL CURVES      ");
  // The frame of the curves menu starts at row 7, column 29, so its first item is at row 8, column
  // 30. The highlight 0x71 is the menu's 0x17 with text and background colours exchanged.
  EXPECT_EQ(first.cells[8][30].attr, 0x71);
  EXPECT_EQ(SnapConsole::row_text(first, 9, 30, 22), "    CHOOSE CURVES     ");
  EXPECT_NE(SnapConsole::row_text(first, 7, 29, 24).find("Curves:"), std::string::npos);
  const platform::VideoState& second = con.snaps()[1];
  EXPECT_EQ(SnapConsole::row_text(second, 13, 28, 26), "   COLOUR, INTERACTIVE    ");
  EXPECT_EQ(second.cells[13][28].attr, 0x71);
  EXPECT_EQ(SnapConsole::row_text(second, 14, 28, 26), "   MONOCHROME, ONE PLOT   ");
  // The curves menu stays visible under the plotter menu because its window lives until the end of
  // the launcher's loop pass.
  EXPECT_EQ(SnapConsole::row_text(second, 8, 30, 22), "      ALL CURVES      ");
  // The screen is left cleared.
  for (int r = 0; r < platform::kRows; ++r) EXPECT_EQ(con.text(r), std::string(80, ' ')) << r;
}

TEST_F(PlotLauncher, AResultCutShortIsSaidUnderTheSummary) {
  // trcgen's note of a cut lasts as long as trcgen: the launcher compares
  // the printed times that lresout.dat's header announces with the points
  // of the plot files and says what is missing and why.
  auto header = [](int n, double step, long count, long interval) {
    // With a count of 10000 and an interval of 1 the header announces 10000 / 1 + 1 = 10001
    // printed times, time 0 included.
    return formats::conductors_line(n) + "\r\n" + formats::time_step_line(step, count) + "\r\n" +
           formats::printout_line(interval) + "\r\n";
  };
  // A block of two conductors with `v` at every place.
  auto block = [](const std::string& v) {
    // Each value is right-aligned in 12 columns; `v` must not be longer than that, or the unsigned
    // subtraction wraps round.
    std::string values;
    for (int j = 0; j < 2; ++j) values += std::string(12 - v.size(), ' ') + v;
    return " LINE VOLTAGES (V)\r\n TIME\r\n     COND. 1     COND. 2\r\n" + values + "\r\n" + values + "\r\n";
  };
  // This reason is expected when the points equal the budget's share for the conductors: 8000 / 2
  // = 4000, and 8000 / 9 rounded up = 889.
  const std::string budget = "About 8000 points per line end fit: a larger printout interval plots it all";
  struct Case {
    const char* what;
    std::string result;  // lresout.dat; empty: none
    int points;          // in SPLOT.DAT
    // The end time in note1 comes from the result's header: 100 intervals of 10 steps of 1 ns give
    // 1 µs (0xE6 is µ in code page 437). The 1 ns in note2 comes from SPLOT.DAT, which is why it
    // is the same in each case that names a time. With 100 points where 4000 would fit, the budget
    // is not the reason, so the launcher reads the result itself to find one.
    std::string note1, note2;
  } const cases[] = {
      {"2 conductors, 10000 steps printed every step", header(2, 1e-10, 10000, 1), 4000,
       "Cut short: 4000 of the 10001 printed times (0 s to 1 \xE6s) are plotted", budget},
      {"the example of help.dat", header(2, 1e-10, 9999, 1), 4000,
       "Cut short: 4000 of the 10000 printed times (0 s to 999.9 ns) are plotted", budget},
      {"9 conductors", header(9, 1e-11, 10000, 1), 889,
       "Cut short: 889 of the 10001 printed times (0 s to 100 ns) are plotted", budget},
      {"a result that ends early", header(2, 1e-10, 10000, 1), 100,
       "Cut short: 100 of the 10001 printed times (0 s to 1 \xE6s) were read", "lresout.dat ends after 1 ns"},
      {"within the budget but short", header(2, 1e-9, 1000, 10), 50,
       "Cut short: 50 of the 101 printed times (0 s to 1 \xE6s) were read", "lresout.dat ends after 1 ns"},
      {"a voltage out of range", header(2, 5e-10, 1000, 1) + block("1") + block("2") + block("1E+39") + block("3"), 3,
       "Cut short: 3 of the 1001 printed times (0 s to 500 ns) were read",
       "lresout.dat holds a voltage out of range at 1 ns: the data end there"},
      {"a line that cannot be read", header(2, 5e-10, 1000, 1) + block("1") + block("2") + std::string(70000, '7'), 2,
       "Cut short: 2 of the 1001 printed times (0 s to 500 ns) were read",
       "A line of lresout.dat after 1 ns cannot be read: the data end there"},
      {"every printed time", header(3, 1e-9, 1000, 10), 101, "", ""},
      {"an interval that does not divide the steps", header(1, 1e-9, 10, 3), 4, "", ""},
      {"no lresout.dat", "", 101, "", ""},
      {"a header that cannot be used", header(2, 1e-10, 10000, 0), 101, "", ""},
  };
  // Divides as the launcher does, so an odd blank goes to the right: 27 characters get 26 blanks
  // before and 27 after. An empty text gives a blank row, which checks that no note was written.
  auto centred = [](const std::string& text) {
    std::string row(static_cast<std::size_t>((80 - static_cast<int>(text.size())) / 2), ' ');
    row += text;
    row.resize(80, ' ');
    return row;
  };
  for (const Case& c : cases) {
    fresh();
    std::filesystem::remove("lresout.dat");
    if (!c.result.empty()) write_file("lresout.dat", c.result);
    const std::string points = std::to_string(c.points);
    // The files have to be written from inside the step: the launcher removes the old ones before
    // it starts trcgen, so anything written earlier would be gone.
    steps["trcgen.exe"] = [this, points] {
      write_file("PLOT.DAT", "plot\r\n");
      write_file("LPLOT.DAT", "all\r\n");
      write_file("SPLOT.DAT", " 4  " + points + " \r\n 0  1E-09 \r\n 0  1 \r\n");
    };
    // Esc in the first menu ends the run once the note has been painted, so no later program is
    // needed.
    con.esc();
    EXPECT_EQ(run(), PlotOutcome::kLeft) << c.what;
    const platform::VideoState& menu = con.snaps().front();
    EXPECT_NE(SnapConsole::row_text(menu, 3).find("4 curves of " + points + " points"), std::string::npos) << c.what;
    EXPECT_EQ(SnapConsole::row_text(menu, 4), centred(c.note1)) << c.what;
    EXPECT_EQ(SnapConsole::row_text(menu, 5), centred(c.note2)) << c.what;
    if (!c.note1.empty()) {
      const int col = (80 - static_cast<int>(c.note1.size())) / 2;
      EXPECT_EQ(menu.cells[4][col].attr, 0x0F) << c.what;
      // The cell before the note keeps the normal attribute, so the bright one starts exactly at
      // the text.
      EXPECT_EQ(menu.cells[4][col - 1].attr, 0x07) << c.what;
    }
    // A note takes at most rows 4 and 5; a third line would show up here.
    EXPECT_EQ(SnapConsole::row_text(menu, 6), std::string(80, ' ')) << c.what;  // above the curves menu
  }
}

TEST_F(PlotLauncher, ChosenCurvesWithTheMonochromePlotter) {
  curves(true);
  plotter(true);
  EXPECT_EQ(run(), PlotOutcome::kPlotted);
  EXPECT_EQ(ran, (Programs{"trcgen.exe", "trcpick.exe", "trcmono.exe"}));
  // "two" shows that the plotter saw the file trcpick wrote, not the one trcgen left.
  EXPECT_EQ(plotted, "two\r\n");
}

TEST_F(PlotLauncher, NothingToPlotAfterAnyStepEndsWithoutAPlotter) {
  struct Case {
    const char* what;
    const char* program;
    // Zero curves is enough to stop the chain, even with 101 points, and a file that cannot be
    // opened counts the same.
    std::string header;  // what it leaves in SPLOT.DAT; empty: no file
    Programs expected;
  } const cases[] = {
      {"trcgen could not use lresout.dat", "trcgen.exe", kNothing, {"trcgen.exe"}},
      {"trcgen wrote no SPLOT.DAT", "trcgen.exe", "", {"trcgen.exe"}},
      {"the selection was aborted", "trcpick.exe", kNothing, {"trcgen.exe", "trcpick.exe"}},
      {"nothing was selected", "trcpick.exe", " 0  101 \r\n 0  5E-08 \r\n 0  0 \r\n", {"trcgen.exe", "trcpick.exe"}},
      {"trcpick failed before writing", "trcpick.exe", "", {"trcgen.exe", "trcpick.exe"}},
  };
  for (const Case& c : cases) {
    fresh();
    // An earlier plot's files are never taken for this one's.
    write_file("SPLOT.DAT", kAllCurvesHeader);
    write_file("LPLOT.DAT", "old\r\n");
    const std::string header = c.header;
    // Copied before the entry is replaced; looking it up from inside the new function would make
    // it call itself.
    auto real = steps[c.program];
    steps[c.program] = [this, header, real, c] {
      // trcgen writes its other files first, so SPLOT.DAT alone decides the outcome. trcpick's
      // usual work is skipped, which leaves LPLOT.DAT removed.
      if (std::string(c.program) == "trcgen.exe") real();
      if (header.empty()) {
        std::filesystem::remove("SPLOT.DAT");
      } else {
        write_file("SPLOT.DAT", header);
      }
    };
    // A failing trcgen ends the chain before the menus, so keys queued for it would stay pending.
    // For trcpick both menus are answered, because it starts after the second.
    if (std::string(c.program) == "trcpick.exe") {
      curves(true);
      plotter(false);
    }
    EXPECT_EQ(run(), PlotOutcome::kNothingToPlot) << c.what;
    EXPECT_EQ(ran, c.expected) << c.what;
    EXPECT_EQ(con.pending(), 0u) << c.what;
    EXPECT_TRUE(plotted.empty()) << c.what;
  }
}

TEST_F(PlotLauncher, EscGoesBackFromThePlotterMenuAndLeavesFromTheCurves) {
  curves(true);
  con.esc();  // back to the curves, CHOOSE CURVES still highlighted
  // The menu reopens on the item chosen before, so Up is needed to reach ALL CURVES; Enter alone
  // would take CHOOSE CURVES again.
  con.push_key(keys::kUp);
  con.enter();  // ALL CURVES
  con.esc();
  con.esc();  // leaves
  EXPECT_EQ(run(), PlotOutcome::kLeft);
  // trcpick is absent although CHOOSE CURVES was taken once: a choice takes effect only when the
  // plotter menu is answered too.
  EXPECT_EQ(ran, (Programs{"trcgen.exe"}));
  EXPECT_EQ(con.pending(), 0u);
  // Row 9 is the CHOOSE CURVES item.
  EXPECT_EQ(con.snaps()[2].cells[9][30].attr, 0x71);
}

TEST_F(PlotLauncher, AProgramThatCannotStartIsSaid) {
  for (const char* missing : {"trcgen.exe", "trcpick.exe", "trcmono.exe"}) {
    fresh();
    steps.erase(missing);
    // When trcgen is missing the box comes before any menu. The other two are reached by choosing
    // curves and the monochrome plotter.
    if (std::string(missing) != "trcgen.exe") {
      curves(true);
      plotter(true);
    }
    con.push_key(platform::key_for_char('x'));  // ignored by the box
    con.enter();
    EXPECT_EQ(run(), PlotOutcome::kCannotRun) << missing;
    EXPECT_EQ(con.pending(), 0u) << missing;
    // Drops the four characters of ".exe", as the box names the program without them and in
    // capitals.
    std::string name = std::string(missing).substr(0, std::string(missing).size() - 4);
    for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The last screen captured is the box waiting for Enter; the launcher clears the screen after
    // that.
    const platform::VideoState& box = con.snaps().back();
    EXPECT_NE(SnapConsole::row_text(box, 14).find("PROGRAM " + name + " CANNOT BE STARTED"), std::string::npos)
        << missing;
    EXPECT_NE(SnapConsole::row_text(box, 15).find("PLOTTING ABANDONED"), std::string::npos);
    // 0xC9 is ╔, the top left corner of the box's double frame.
    EXPECT_EQ(box.cells[13][20].ch, 0xC9);
  }
}

TEST_F(PlotLauncher, OldPlotFilesThatCannotBeRemovedStopTheChain) {
  // A directory in the place of the header file is something the launcher cannot remove. The
  // message shows the launcher's own spelling of the name, not the one on disk.
  std::filesystem::create_directory("splot.dat");
  con.enter();
  EXPECT_EQ(run(), PlotOutcome::kCannotRun);
  // The removal comes before trcgen is started, so not even the first program was asked for.
  EXPECT_TRUE(ran.empty());
  EXPECT_NE(SnapConsole::row_text(con.snaps().back(), 14).find("FILE SPLOT.DAT CANNOT BE REPLACED"), std::string::npos);
}

}  // namespace
