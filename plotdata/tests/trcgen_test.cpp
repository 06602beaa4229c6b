// trcgen on the memory console: the plot files it writes from lresout.dat,
// its status screen and its abandon boxes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "formats/plot_files.h"
#include "lresout_text.h"
#include "platform/keys.h"
#include "plotdata/programs.h"
#include "screen/context.h"
#include "testing/temp_folder_test.h"

namespace plotdata {
namespace {

using plotdata_test::lresout_block;
using plotdata_test::lresout_file;
using plotdata_test::lresout_header;

// A console that also keeps a picture at every present() (trcgen reads
// no key when it succeeds) and whose clock runs on by `tick` milliseconds
// each time it is read.
class ShowConsole : public surge_testing::BasicSnapConsole<ShowConsole> {
 public:
  void present() override { shown.push_back(video()); }
  // The tick is added before the time is returned. With the default tick of 0 the clock stands
  // still, so the working indicator does not come up in tests that leave it alone.
  std::uint64_t now_ms() override { return clock += tick; }
  std::vector<platform::VideoState> shown;
  std::uint64_t clock = 0, tick = 0;
};

// Splits at CR LF and drops the pair. A last line without it is marked, so that comparing it with
// the expected line fails: " 4  3 \r\n 0" gives " 4  3 " and " 0<no line end>". Empty text gives
// no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      out.push_back(text.substr(start) + "<no line end>");
      break;
    }
    out.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return out;
}

// Rows are counted from 1 here, as in the comments of these tests, and from 0 in row_text.
std::string row_of(const platform::VideoState& v, int row1) { return ShowConsole::row_text(v, row1 - 1, 0, 80); }

class Trcgen : public surge_testing::TempFolderTest<ShowConsole> {
 protected:
  // The screen context is reset through a free function and is no part of the fixture, so what one
  // test left there must not reach the next.
  void SetUp() override {
    TempFolderTest::SetUp();
    screen::reset_context();
  }
  // Runs trcgen; `keys` answer its abandon box.
  void run(const std::vector<platform::Key>& keys = {}) {
    // The keys have to be waiting before the program starts, since nothing can supply them while
    // it runs.
    con.push_keys(keys);
    run_trcgen();
    // A key left over means that the program asked for fewer than expected, so callers queue
    // exactly what the box should take.
    EXPECT_EQ(con.pending(), 0u);
    // The program clears the screen before it ends. What it showed can therefore be found only in
    // the pictures in `shown` and `snaps()`, not on `con` itself.
    for (int r = 0; r < 25; ++r) EXPECT_EQ(con.text(r), std::string(80, ' ')) << r;
  }
  // The row (from 1) as it was last shown with `text` at its start, or "".
  std::string shown_row(int row1, const std::string& start) {
    // The search goes backwards, so the latest matching picture wins. A start of one blank also
    // matches an entirely blank row, so a test that asks for a title this way also requires that
    // no later picture had the row cleared.
    for (auto it = con.shown.rbegin(); it != con.shown.rend(); ++it) {
      const std::string r = row_of(*it, row1);
      if (r.compare(0, start.size(), start) == 0) return r;
    }
    return "";
  }
  // Expects the abandon box with `reason` at the one key read.
  void expect_abandoned(const std::string& reason) {
    // One picture is kept for each key read, so this fits runs answered with Enter alone. A failed
    // assertion here leaves this helper but not the test that called it.
    ASSERT_EQ(con.snaps().size(), 1u);
    const platform::VideoState& v = con.snaps()[0];
    EXPECT_EQ(row_of(v, 14).substr(20, 41), "\xC9" + std::string(39, '\xCD') + "\xBB");
    // The reason has to come padded to 39 characters: 20 blanks, the frame, 39, the frame and 19
    // blanks make up the 80 columns.
    EXPECT_EQ(row_of(v, 15), std::string(20, ' ') + "\xBA" + reason + "\xBA" + std::string(19, ' '));
    EXPECT_EQ(row_of(v, 16).substr(20, 41), "\xBA          PLOTTING ABANDONED           \xBA");
    EXPECT_EQ(row_of(v, 17).substr(20, 41), "\xBA       PRESS ENTER TO CONTINUE         \xBA");
    EXPECT_EQ(row_of(v, 18).substr(20, 41), "\xC8" + std::string(39, '\xCD') + "\xBC");
    for (int r = 19; r <= 23; ++r) EXPECT_EQ(row_of(v, r), std::string(80, ' ')) << r;  // indicator blanked
  }
};

TEST_F(Trcgen, TwoConductorsThreePoints) {
  write_file("lresout.dat", lresout_file(2, 1e-9, 2, 1, 3));
  run();
  const std::vector<std::string> plot = lines_of(read_file(formats::kPlotFile));
  ASSERT_EQ(plot.size(), 13u);
  EXPECT_EQ(plot[0], " 4  3 ");
  const char* times[] = {" 0 ", " 1E-09 ", " 2E-09 "};
  // Curve c = (e - 1) 2 + j: end 1 positive, end 2 negative.
  const char* values[] = {" 1 ", " 1.001 ", " 1.002 ", " 2 ", " 2.001 ", " 2.002 ",
                          "-1 ", "-1.001 ", "-1.002 ", "-2 ", "-2.001 ", "-2.002 "};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(plot[1 + i], std::string(times[i % 3]) + values[i]) << i;
  const std::string all = read_file(formats::kPlotFile);
  EXPECT_EQ(read_file(formats::kPlotPointsFile), all.substr(all.find("\r\n") + 2));
  EXPECT_EQ(read_file(formats::kPlotHeaderFile), " 4  3 \r\n 0  2E-09 \r\n-2.002  2.002 \r\n");
  EXPECT_EQ(read_file(formats::kPlotNamesFile),
            " 4  3 \r\n 0  2E-09 \r\n-2.002  2.002 \r\n 2 \r\n"
            " 1 v1 end 1\r\n 2 v2 end 1\r\n 3 v1 end 2\r\n 4 v2 end 2\r\n");

  // The status screen while it worked; no truncation line.
  EXPECT_EQ(shown_row(2, " "), std::string(26, ' ') + "** PLOTTING ALL WAVEFORMS **" + std::string(26, ' '));
  EXPECT_EQ(shown_row(3, " "), std::string(30, ' ') + "** PREPARING DATA **" + std::string(30, ' '));
  EXPECT_EQ(shown_row(10, "DATA"), "");
  EXPECT_EQ(shown_row(11, "DATA"), "");
}

// A voltage beyond single range ends the data at its block, which counts
// with 0 for the rest; the screen says where, as it says a truncation.
TEST_F(Trcgen, AVoltageOutOfRangeEndsTheDataAndTheScreenSaysWhen) {
  write_file("lresout.dat", lresout_header(1, 1e-9, 10, 1) + lresout_block(0, {1}, {2}) +
                                lresout_block(1e-9, {1.5}, {2.5}) + lresout_block(2e-9, {3}, {1e39}) +
                                lresout_block(3e-9, {1}, {2}));
  run();
  EXPECT_EQ(read_file(formats::kPlotHeaderFile), " 2  3 \r\n 0  2E-09 \r\n 0  3 \r\n");
  const std::string line = "DATA TRUNCATED AT  2E-09  S DUE TO A VOLTAGE OUT OF RANGE";
  EXPECT_EQ(shown_row(11, "DATA"), line + std::string(80 - line.size(), ' '));
  EXPECT_EQ(shown_row(10, "DATA"), "");
}

TEST_F(Trcgen, PointBudgetAndTruncationLine) {
  // Without truncation the points are steps / interval + 1, here 1000 / 10 + 1 = 101, and blocks
  // beyond that are left out. The truncated rows fit 16000 points shared among the curves: 16000 /
  // 4 is 4000, 16000 / 18 = 888.9 becomes 889 and 16000 / 6 = 2666.7 becomes 2667, so the total
  // can reach 16002. The last time belongs to the last point kept: 888 steps of 1e-9 give
  // 8.88E-07.
  const struct {
    int n, steps, interval, blocks;
    int points;         // P
    const char* tmax;   // SPLOT.DAT line 2
    const char* row10;  // "" without truncation
  } cases[] = {
      {3, 1000, 10, 101, 101, " 0  1E-06 ", ""},
      {3, 1000, 10, 150, 101, " 0  1E-06 ", ""},
      {9, 10000, 1, 900, 889, " 0  8.88E-07 ", "DATA TRUNCATED TO  889  STEPS DUE TO LIMITED SPACE"},
      {2, 20000, 1, 4010, 4000, " 0  3.999E-06 ", "DATA TRUNCATED TO  4000  STEPS DUE TO LIMITED SPACE"},
      {3, 30000, 1, 2700, 2667, " 0  2.666E-06 ", "DATA TRUNCATED TO  2667  STEPS DUE TO LIMITED SPACE"},
  };
  for (const auto& c : cases) {
    // shown_row() searches every picture kept, so a truncation line from an earlier case would be
    // found in a later one that has none.
    con.shown.clear();
    write_file("lresout.dat", lresout_file(c.n, 1e-9, c.steps, c.interval, c.blocks));
    run();
    const std::string header = read_file(formats::kPlotHeaderFile);
    // This ends with the time limits, and just that much of the header is compared; the value
    // limits are left open.
    const std::string want = " " + std::to_string(2 * c.n) + "  " + std::to_string(c.points) + " \r\n" + c.tmax;
    EXPECT_EQ(header.substr(0, want.size()), want) << c.n << " x " << c.steps << " / " << c.interval;
    // One line of counts and one line a point: 1 + 2 x 9 x 889 = 16003 for nine conductors.
    EXPECT_EQ(lines_of(read_file(formats::kPlotFile)).size(), 1u + 2u * c.n * c.points) << c.n;
    const std::string row10 = shown_row(10, "DATA");
    EXPECT_EQ(row10, c.row10[0] ? std::string(c.row10) + std::string(80 - std::string(c.row10).size(), ' ') : "")
        << c.n << " x " << c.steps;
  }
}

TEST_F(Trcgen, ABlockCutShortCountsWithZeros) {
  // The file ends right after the opening line of its third block.
  write_file("lresout.dat", lresout_file(2, 1e-9, 10, 1, 2) + " LINE VOLTAGES (V)\r\n");
  run();
  const std::vector<std::string> plot = lines_of(read_file(formats::kPlotFile));
  ASSERT_EQ(plot.size(), 13u);
  EXPECT_EQ(plot[0], " 4  3 ");
  for (int curve = 0; curve < 4; ++curve) EXPECT_EQ(plot[1 + curve * 3 + 2], " 2E-09  0 ") << curve;
  // The limits come from the two complete blocks, since the zeros of the third cannot widen them.
  EXPECT_EQ(read_file(formats::kPlotHeaderFile), " 4  3 \r\n 0  2E-09 \r\n-2.001  2.001 \r\n");
}

TEST_F(Trcgen, UnusableInputLeavesTheNothingToPlotFile) {
  const std::string in_error = "FILE LRESOUT.DAT INCOMPLETE OR IN ERROR";
  // A file that would plot by itself. Placed after a damaged line, it shows that the damage is not
  // skipped in favour of the good text behind it.
  const std::string two = lresout_file(2, 1e-9, 10, 1, 2);
  // Some rows lie one step beyond a limit: ten conductors, where nine still plot in the test
  // above, and 32768 steps, where a signed 16-bit number ends at 32767.
  const struct {
    const char* what;
    std::string text;  // "" for no lresout.dat
    std::string reason;
  } cases[] = {
      {"no file", "", "   FILE LRESOUT.DAT CANNOT BE OPENED   "},
      {"one block", lresout_file(2, 1e-9, 10, 1, 1), in_error},
      {"no block", lresout_header(2, 1e-9, 10, 1), in_error},
      {"a short LINE HAS line", " TRANSMISSION LINE HAS\r\n" + two, in_error},
      {"no TIME STEP line", " TRANSMISSION LINE HAS  2 SIGNAL CONDUCTORS\r\n", in_error},
      {"printout interval 0", lresout_file(2, 1e-9, 10, 0, 3), in_error},
      {"ten conductors", lresout_file(10, 1e-9, 10, 1, 3), in_error},
      {"time step 0", lresout_file(2, 0, 10, 1, 3), in_error},
      {"time step beyond single", lresout_file(2, 1e39, 10, 1, 3), in_error},
      {"steps beyond 16 bits", lresout_file(2, 1e-9, 32768, 1, 3), in_error},
      {"binary junk", std::string("\x00\xff\r\n\x1b[2J LINE HAS\x07", 16), in_error},
  };
  for (const auto& c : cases) {
    std::filesystem::remove("lresout.dat");
    if (!c.text.empty()) write_file("LRESOUT.DAT", c.text);
    // The old contents tell a replaced file from an untouched one: the header has to change even
    // though there is nothing to plot, and the other two must not.
    write_file(formats::kPlotHeaderFile, "old header");
    write_file(formats::kPlotPointsFile, "old points");
    write_file(formats::kPlotFile, "old plot");
    SCOPED_TRACE(c.what);
    // Esc and x have to be read and passed over without a beep; Enter then closes the box, and
    // run() checks that no key is left.
    run({platform::keys::kEsc, 'x', platform::keys::kEnter});
    EXPECT_EQ(read_file(formats::kPlotHeaderFile), " 0  0 \r\n");
    EXPECT_EQ(read_file(formats::kPlotPointsFile), "old points");
    EXPECT_EQ(read_file(formats::kPlotFile), "old plot");
    EXPECT_EQ(con.beeps(), 0);
  }
}

TEST_F(Trcgen, AbandonBoxCellForCell) {
  // One block is a single point, which is too little for a plot, so even a well-formed file is
  // abandoned.
  write_file("lresout.dat", lresout_file(2, 1e-9, 10, 1, 1));
  run({platform::keys::kEnter});
  expect_abandoned("FILE LRESOUT.DAT INCOMPLETE OR IN ERROR");
  // The title drawn before the reading began is still on the screen above the box.
  EXPECT_EQ(row_of(con.snaps()[0], 2), std::string(26, ' ') + "** PLOTTING ALL WAVEFORMS **" + std::string(26, ' '));
}

TEST_F(Trcgen, OutputThatCannotBeWrittenEndsPlainly) {
  write_file("lresout.dat", lresout_file(2, 1e-9, 2, 1, 3));
  ASSERT_EQ(::mkdir(formats::kPlotFile, 0755), 0);  // PLOT.DAT cannot be replaced
  run({platform::keys::kEnter});
  expect_abandoned("  OUTPUT DATA FILES CANNOT BE OPENED   ");
  // LPLOT.DAT before it was written, and SPLOT.DAT, written last, still
  // says that there is nothing to plot: the set is not used.
  EXPECT_EQ(read_file(formats::kPlotHeaderFile), " 0  0 \r\n");
  EXPECT_EQ(lines_of(read_file(formats::kPlotPointsFile)).size(), 12u);
}

TEST_F(Trcgen, TheWorkingIndicatorBlinksWhileItReads) {
  // Every reading of the clock is 5 ms later: a file of 2000 blocks takes
  // seconds of that clock.
  con.tick = 5;
  // A phase of one second takes 200 readings of this clock, so the blinking depends on the clock
  // being read often while the blocks are taken in.
  write_file("lresout.dat", lresout_file(1, 1e-9, 2000, 1, 2001));
  run();
  int phases = 0;
  bool was_shown = false;
  for (const auto& v : con.shown) {
    // Row 21 is the middle one of the indicator's five rows and the one with its text, so it
    // stands for the whole box.
    const bool box = row_of(v, 21).substr(0, 31) == " \xBA          working ...       \xBA";
    // Changes are counted, not pictures, because a phase may be presented many times. Starting
    // from hidden, one appearance and one disappearance make 2.
    if (box != was_shown) ++phases;
    was_shown = box;
  }
  EXPECT_GE(phases, 2);  // shown, then blanked again at least once
  // However the blinking stood when the reading ended, the last picture must be without the
  // indicator.
  EXPECT_FALSE(was_shown);
}

}  // namespace
}  // namespace plotdata
