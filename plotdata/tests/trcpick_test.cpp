// trcpick on the memory console: the selection screen, the keys, the
// files written and the abandon boxes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "formats/file_names.h"
#include "formats/plot_files.h"
#include "platform/keys.h"
#include "plotdata/programs.h"
#include "screen/context.h"
#include "testing/temp_folder_test.h"

namespace plotdata {
namespace {

namespace keys = platform::keys;

// PLOT.DAT of n conductors and p points: t = (k - 1) ns, and on curve c
// the voltage c + k / 1000, negative on the even curves.
std::string plot_file(int n, int p, std::string* curve_lines = nullptr) {
  // The counts line comes first: plot_file(3, 201) starts with " 6  201 ", two curves for each
  // conductor.
  std::string s = " " + std::to_string(2 * n) + "  " + std::to_string(p) + " \r\n";
  std::vector<float> t, v(static_cast<std::size_t>(p));
  for (int k = 1; k <= p; ++k) t.push_back(static_cast<float>(k - 1) * 1e-9f);
  // The times are shared by all curves, so they are filled in before this and only the voltages in
  // v change from curve to curve.
  const formats::CurveLines curves(t.data(), t.size());
  for (int c = 1; c <= 2 * n; ++c) {
    for (int k = 1; k <= p; ++k)
      v[k - 1] = (c % 2 ? 1.0f : -1.0f) * (static_cast<float>(c) + static_cast<float>(k) / 1000);
    std::string lines;
    // A new range for each curve, needed by append() but not used here; the tests write the
    // expected limits out as literals.
    formats::ValueRange range;
    curves.append(lines, v.data(), range);
    // Stored under the curve number, which starts at 1: the caller's array needs 2n + 1 strings,
    // and element 0 stays empty.
    if (curve_lines) curve_lines[c] = lines;
    s += lines;
  }
  return s;
}

// The fixture of all trcpick tests: each writes a PLOT.DAT into the temporary folder, runs the
// program with a fixed script of keys and then compares the pictures kept at each key read and the
// files left behind. Rows and columns given to row() and cell() count from 1, as the program's
// screen positions do in the comments, while con.text() and the mouse events count from 0.
class Trcpick : public surge_testing::TempFolderTest<> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    screen::reset_context();  // the mouse is probed again
  }
  // Runs trcpick with `keys`; the keys must end it.
  void run(const std::vector<platform::Key>& script) {
    con.push_keys(script);
    run_trcpick();
    // A key left over means that trcpick ended earlier than the script expects.
    EXPECT_EQ(con.pending(), 0u);
  }
  // The picture at the n-th key read.
  const platform::VideoState& snap(std::size_t n) { return con.snaps().at(n); }
  static std::string row(const platform::VideoState& v, int row1, int col1 = 1, int len = 80) {
    return surge_testing::SnapConsole::row_text(v, row1 - 1, col1 - 1, len);
  }
  static char cell(const platform::VideoState& v, int row1, int col1) {
    // Cast to char so that it compares equal to literals such as '\xDB', which are negative where
    // char is signed.
    return static_cast<char>(v.cells[row1 - 1][col1 - 1].ch);
  }
  // Looks at the live screen after the program has ended, not at a kept picture.
  void expect_cleared() {
    for (int r = 0; r < 25; ++r) EXPECT_EQ(con.text(r), std::string(80, ' ')) << r;
  }
};

TEST_F(Trcpick, SelectionScreenCellForCell) {
  // Six curves of 201 points: three conductor lines; all 1206 pairs read.
  write_file(formats::kPlotFile, plot_file(3, 201));
  run({'P'});
  const platform::VideoState& v = snap(0);
  // The 'o's fall in columns 15 and 66. The digits go just outside them, at indexes 13 and 66
  // (columns 14 and 67), and the cursor triangle at index 11 (column 12).
  const std::string line = std::string(14, ' ') + "o" + std::string(50, '\xC4') + "o";
  EXPECT_EQ(row(v, 1), std::string(80, ' '));
  EXPECT_EQ(row(v, 2), std::string(25, ' ') + "** PLOTTING SELECTED CURVES **" + std::string(25, ' '));
  EXPECT_EQ(row(v, 3), std::string(30, ' ') + "** CURVE SELECTION **" + std::string(29, ' '));
  for (int j = 1; j <= 3; ++j) {
    std::string want = line + std::string(14, ' ');
    want[13] = want[66] = static_cast<char>('0' + j);
    if (j == 1) want[11] = '\x10';
    EXPECT_EQ(row(v, 5 + j), want) << j;
  }
  for (int r : {4, 5, 9, 10, 14, 19, 22}) EXPECT_EQ(row(v, r), std::string(80, ' ')) << r;
  EXPECT_EQ(row(v, 23), std::string(80, '\xC4'));
  EXPECT_EQ(row(v, 24), "\x18\x19\x1A\x1B  move cursor           Enter  makes selection     Delete  cancels selection");
  EXPECT_EQ(row(v, 25), "P or p  start plotting      Escape  aborts" + std::string(38, ' '));
  EXPECT_NE(v.cursor_start & 0x20, 0);  // the triangles are the only cursor
  expect_cleared();
  // With no curve selected the count is 0 and the voltage range is 0 to 0, but the number of
  // points and the time range, 200 steps of 1 ns, are still those of PLOT.DAT.
  EXPECT_EQ(read_file(formats::kPlotHeaderFile), " 0  201 \r\n 0  2E-07 \r\n 0  0 \r\n");
  EXPECT_EQ(read_file(formats::kPlotPointsFile), "");
}

TEST_F(Trcpick, SelectedCurvesAreWrittenInCurveOrder) {
  std::string curve[7];
  write_file(formats::kPlotFile, plot_file(3, 4, curve));
  // End 2 of conductor 2 (curve 5), then end 1 of conductor 1 (curve 1).
  run({keys::kDown, keys::kRight, keys::kEnter, keys::kUp, keys::kLeft, keys::kEnter, 'p'});
  // Curve 5 was selected first, yet curve 1 is written first: the order is that of the curve
  // numbers, not of the key presses.
  EXPECT_EQ(read_file(formats::kPlotPointsFile), curve[1] + curve[5]);
  // Curve 1 runs from 1.001 to 1.004, curve 5 from 5.001 to 5.004.
  EXPECT_EQ(read_file(formats::kPlotHeaderFile), " 2  4 \r\n 0  3E-09 \r\n 0  5.004 \r\n");
  // The fourth line is the number of conductors in PLOT.DAT, 3, not the number of curves selected,
  // and the selected curves keep their original numbers 1 and 5.
  EXPECT_EQ(read_file(formats::kPlotNamesFile),
            " 2  4 \r\n 0  3E-09 \r\n 0  5.004 \r\n 3 \r\n 1 v1 end 1\r\n 5 v2 end 2\r\n");
  // A picture is taken before its key acts, so snap(3) shows the effect of the first three keys
  // and snap(6) that of all but the 'p'.
  EXPECT_EQ(cell(snap(3), 7, 68), '\xDB');
  EXPECT_EQ(cell(snap(6), 6, 13), '\xDB');
  EXPECT_EQ(con.beeps(), 0);
}

TEST_F(Trcpick, CursorWrapsAndBothSideKeysSwitchEnds) {
  write_file(formats::kPlotFile, plot_file(3, 2));
  run({keys::kUp, keys::kDown, keys::kLeft, keys::kLeft, keys::kRight, keys::kDown, keys::kDown, keys::kDown,
       keys::kEsc});
  // Where the cursor stands before each key is read: (row, column).
  const int at[][2] = {{6, 12}, {8, 12}, {6, 12}, {6, 69}, {6, 12}, {6, 69}, {7, 69}, {8, 69}, {6, 69}};
  // Picture n shows the cursor before key n acts: Up in the first row wraps to row 8, and a second
  // Left comes back from column 69 to column 12.
  for (std::size_t n = 0; n < std::size(at); ++n) {
    // All six possible cursor cells are searched, and exactly one may be filled, so a triangle
    // that was not erased after a move fails the test too.
    int found = 0;
    for (int r = 6; r <= 8; ++r)
      for (int c : {12, 69}) {
        const char ch = cell(snap(n), r, c);
        if (ch == ' ') continue;
        ++found;
        EXPECT_EQ(r, at[n][0]) << n;
        EXPECT_EQ(c, at[n][1]) << n;
        EXPECT_EQ(ch, c == 12 ? '\x10' : '\x11') << n;
      }
    EXPECT_EQ(found, 1) << n;
  }
}

TEST_F(Trcpick, RepeatedSelectAndCancelBeep) {
  write_file(formats::kPlotFile, plot_file(2, 3));
  const struct {
    std::vector<platform::Key> script;
    int beeps;
    char mark;  // at end 1 of conductor 1, after the script
    const char* header;
  } cases[] = {
      {{keys::kEnter, keys::kEnter}, 1, '\xDB', " 1  3 \r\n"},
      {{keys::kDel}, 1, ' ', " 0  3 \r\n"},
      {{keys::kEnter, keys::kDel, keys::kDel}, 1, ' ', " 0  3 \r\n"},
      {{keys::kEnter, keys::kBackspace, keys::kEnter}, 0, '\xDB', " 1  3 \r\n"},
      {{keys::kEnter, keys::kRight, keys::kEnter, keys::kBackspace}, 0, '\xDB', " 1  3 \r\n"},
      {{'x', keys::kF1, keys::kHome, ' '}, 4, ' ', " 0  3 \r\n"},
  };
  for (const auto& c : cases) {
    con.clear_snaps();
    // The console's count of beeps runs on through all cases, so each case is measured by the
    // difference.
    const int before = con.beeps();
    std::vector<platform::Key> script = c.script;
    script.push_back('P');
    run(script);
    EXPECT_EQ(con.beeps() - before, c.beeps) << c.script.size();
    // The last picture is the one at the 'P', after the whole script has acted. In the fifth case
    // Backspace cancels only end 2, where the cursor stands, so the mark at end 1 remains.
    EXPECT_EQ(cell(con.snaps().back(), 6, 13), c.mark) << c.script.size();
    EXPECT_EQ(read_file(formats::kPlotHeaderFile).substr(0, 8), c.header) << c.script.size();
  }
}

TEST_F(Trcpick, EscapeLeavesTheNothingToPlotFile) {
  write_file(formats::kPlotFile, plot_file(2, 3));
  write_file(formats::kPlotPointsFile, "trcgen's");
  // The selection made with Enter is dropped: Escape writes only the header that says there is
  // nothing to plot and leaves the points file as it was.
  run({keys::kEnter, keys::kEsc});
  EXPECT_EQ(read_file(formats::kPlotHeaderFile), " 0  0 \r\n");
  EXPECT_EQ(read_file(formats::kPlotPointsFile), "trcgen's");
  expect_cleared();
}

TEST_F(Trcpick, ReadingFailuresShowTheNarrowBoxAndTouchNothing) {
  // Both reasons are padded to 37 characters, the inner width of the narrow box.
  const std::string cannot = "    FILE PLOT.DAT CANNOT BE OPENED   ";
  const std::string in_error = "FILE PLOT.DAT INCOMPLETE OR IN ERROR ";
  // The last line of this file holds the voltage -4.003 of curve 4. One case below drops that
  // whole line, the other cuts just before the voltage and leaves its time alone.
  const std::string good = plot_file(2, 3);
  const struct {
    const char* what;
    std::string file;  // "" for no PLOT.DAT
    std::string reason;
  } cases[] = {
      {"missing", "", cannot},
      {"empty", " ", in_error},
      {"one number", " 4 ", in_error},
      {"one point short", good.substr(0, good.rfind("\r\n", good.size() - 3) + 2), in_error},
      {"half a point short", good.substr(0, good.rfind("-4.003")), in_error},
      {"a word", " 4  3 \r\n 0  x \r\n", in_error},
      {"value beyond single", " 2  1 \r\n 0  1E39 \r\n 0  1 \r\n", in_error},
      {"one curve: no conductor", " 1  3 \r\n 0  1 \r\n 1  1 \r\n 2  1 \r\n", in_error},
      {"ten conductors", " 20  1 \r\n" + std::string(200, '1'), in_error},
      {"no points", " 4  0 \r\n", in_error},
      {"negative count", " -4  3 \r\n", in_error},
      {"count beyond 16 bits", " 40000  3 \r\n", in_error},
      {"binary junk", std::string("\x00\x01\xfe\xff\x1b[2J", 8), in_error},
  };
  for (const auto& c : cases) {
    // Takes away the file of the case before, so that the case without a file really finds none.
    std::filesystem::remove(formats::kPlotFile);
    if (!c.file.empty()) write_file(formats::kPlotFile, c.file);
    // Known old contents show that a failed reading leaves both files alone, unlike Escape on the
    // selection screen, which rewrites the header.
    write_file(formats::kPlotHeaderFile, "old header");
    write_file(formats::kPlotPointsFile, "old points");
    con.clear_snaps();
    run({keys::kEsc, keys::kEnter});
    // Two key reads: the box ignores Escape and closes only at Enter.
    ASSERT_EQ(con.snaps().size(), 2u) << c.what;
    const platform::VideoState& v = snap(0);
    EXPECT_EQ(row(v, 14, 1, 59), std::string(20, ' ') + "\xC9" + std::string(37, '\xCD') + "\xBB") << c.what;
    EXPECT_EQ(row(v, 15, 1, 59), std::string(20, ' ') + "\xBA" + c.reason + "\xBA") << c.what;
    EXPECT_EQ(row(v, 16, 21, 39), "\xBA          PLOTTING ABANDONED         \xBA") << c.what;
    EXPECT_EQ(row(v, 17, 21, 39), "\xBA       PRESS ENTER TO CONTINUE       \xBA") << c.what;
    EXPECT_EQ(row(v, 18, 1, 59), std::string(20, ' ') + "\xC8" + std::string(37, '\xCD') + "\xBC") << c.what;
    EXPECT_EQ(row(v, 6), std::string(80, ' ')) << c.what;  // no selection screen
    EXPECT_EQ(read_file(formats::kPlotHeaderFile), "old header") << c.what;
    EXPECT_EQ(read_file(formats::kPlotPointsFile), "old points") << c.what;
    expect_cleared();
  }
}

TEST_F(Trcpick, OddCurveCountsRoundHalvesToEven) {
  // 5 curves: 2.5 conductors, which is 2; 7 curves: 3.5, which is 4.
  const struct { int curves, lines; } cases[] = {{5, 2}, {7, 4}, {18, 9}};
  for (const auto& c : cases) {
    std::string file = " " + std::to_string(c.curves) + "  1 \r\n";
    // The file holds points for twice the rounded number of conductors, not for the count in its
    // first line: 4 lines for 5 curves, 8 lines for 7.
    for (int i = 0; i < 2 * c.lines; ++i) file += " 0  1 \r\n";
    write_file(formats::kPlotFile, file);
    con.clear_snaps();
    run({'P'});
    for (int j = 1; j <= 9; ++j) EXPECT_EQ(cell(snap(0), 5 + j, 15), j <= c.lines ? 'o' : ' ') << c.curves << " " << j;
    EXPECT_EQ(read_file(formats::kPlotHeaderFile).substr(0, 6), " 0  1 ");
  }
}

TEST_F(Trcpick, OutputThatCannotBeWrittenShowsTheWideBox) {
  write_file(formats::kPlotFile, plot_file(2, 3));
  ASSERT_EQ(::mkdir(formats::kPlotHeaderFile, 0755), 0);  // SPLOT.DAT cannot be replaced
  // Both ways out of the selection screen write SPLOT.DAT, so both must end in the box; the last
  // Enter of the script closes it.
  for (platform::Key end : {platform::Key('P'), keys::kEsc}) {
    con.clear_snaps();
    run({keys::kEnter, end, keys::kEnter});
    const platform::VideoState& v = con.snaps().back();
    EXPECT_EQ(row(v, 14, 1, 61), std::string(20, ' ') + "\xC9" + std::string(39, '\xCD') + "\xBB");
    EXPECT_EQ(row(v, 15, 21, 41), "\xBA  OUTPUT DATA FILES CANNOT BE OPENED   \xBA");
    EXPECT_EQ(row(v, 16, 21, 41), "\xBA          PLOTTING ABANDONED           \xBA");
    expect_cleared();
  }
}

TEST_F(Trcpick, ClicksOnALineEndSelectAndCancel) {
  std::string curve[5];
  write_file(formats::kPlotFile, plot_file(2, 3, curve));
  // Set before the run, because the program probes for the mouse when it starts with a reset
  // context.
  con.set_mouse_present(true);
  // Traced through: curve 4 is selected, then curve 1, the middle of the line changes nothing,
  // curve 4 is cancelled and selected again, which leaves curves 1 and 4.
  con.push_mouse(1, 6, 67);     // end 2 of conductor 2 (row 7, column 68 from 1)
  con.push_mouse(0, 6, 67, 3);  // released
  con.push_mouse(1, 5, 13, 4);  // end 1 of conductor 1, held: one click
  con.push_mouse(0, 5, 13);
  con.push_mouse(1, 5, 40);  // the middle of a line: nothing
  con.push_mouse(0, 5, 40);
  con.push_mouse(1, 6, 68);  // end 2 of conductor 2 again: cancelled
  con.push_mouse(0, 6, 68);
  con.push_mouse(1, 6, 65);  // its 'o': selected again
  con.push_mouse(0, 6, 65);
  // The mouse events are used up before the 'P' is read, so snap(0) already shows the result of
  // all clicks.
  run({'P'});
  EXPECT_EQ(read_file(formats::kPlotPointsFile), curve[1] + curve[4]);
  // A click on a selected end cancels it instead of beeping as a repeated Enter does, and a click
  // beside the ends is silent.
  EXPECT_EQ(con.beeps(), 0);
  // The cursor went to the last end clicked.
  EXPECT_EQ(cell(snap(0), 7, 69), '\x11');
}

}  // namespace
}  // namespace plotdata
