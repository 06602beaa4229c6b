/*
 * Checks the two things plotdata draws on the text screen: a blinking box while work goes on, and
 * a box that waits for Enter when plotting is given up. The first test moves a hand-set clock and
 * polls the indicator, reading the cells back after each step. The second queues keys before the
 * call, since the box blocks until it reads Enter, then compares the snapshots taken during the
 * wait with the expected rows.
 */
#include "plotdata/status_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "testing/temp_folder_test.h"

namespace plotdata {
namespace {

// A console whose clock the test sets.
class ClockConsole : public surge_testing::BasicSnapConsole<ClockConsole> {
 public:
  // Time stands still between assignments to clock, so a poll at 5999 and one at 6000 fall exactly
  // on either side of a phase change.
  std::uint64_t now_ms() override { return clock; }
  std::uint64_t clock = 0;
};

using StatusScreen = surge_testing::TempFolderTest<ClockConsole>;

// Each row is 31 characters: a blank column, a border, 28 cells and a border. indicator() reads
// the same width, so the two must change together.
const std::string kBox[5] = {
    " \xC9" + std::string(28, '\xCD') + "\xBB", " \xBA" + std::string(28, ' ') + "\xBA",
    " \xBA          working ...       \xBA",    " \xBA" + std::string(28, ' ') + "\xBA",
    " \xC8" + std::string(28, '\xCD') + "\xBC",
};

// "shown", "blank" or "other" for rows 19..23, columns 1..31 (from 1).
std::string indicator(const ClockConsole& con) {
  bool shown = true, blank = true;
  for (int r = 0; r < 5; ++r) {
    const std::string row = con.text(18 + r, 0, 31);
    shown = shown && row == kBox[r];
    blank = blank && row == std::string(31, ' ');
  }
  // A box only partly drawn or erased matches neither state and gives "other", which fails any
  // step.
  return shown ? "shown" : blank ? "blank" : "other";
}

TEST_F(StatusScreen, WorkingIndicatorBlinksInOneSecondPhases) {
  WorkingIndicator w;
  con.clock = 5000;
  w.start();
  const struct {
    std::uint64_t at;
    const char* state;
  } steps[] = {
      {5999, "blank"},  {6000, "shown"},  {6500, "shown"},
      {7000, "blank"},  {8000, "shown"},  {14500, "blank"},  // seconds missed while busy fire once
      {15000, "blank"}, {15500, "shown"},
  };
  // A late poll restarts the phase from its own time: the change at 14500 makes the next one due
  // at 15500, so 15000 is still blank.
  for (const auto& s : steps) {
    con.clock = s.at;
    w.poll();
    EXPECT_EQ(indicator(con), s.state) << s.at;
  }
  EXPECT_TRUE(w.running());
  w.stop();
  EXPECT_EQ(indicator(con), "blank");
  EXPECT_FALSE(w.running());
  con.clock += 5000;
  w.poll();  // stopped: nothing more
  EXPECT_EQ(indicator(con), "blank");

  // Stopped while blank, it stays blank; the cells beside it are untouched.
  con.video().cells[18][31].ch = 'x';
  w.start();
  w.stop();
  EXPECT_EQ(indicator(con), "blank");
  EXPECT_EQ(con.ch(18, 31), 'x');
}

TEST_F(StatusScreen, AbandonBoxesCellForCell) {
  const std::string indent(20, ' ');
  const struct {
    std::string_view reason;
    // Border and text are separate literals because a hex escape takes every hex digit after it:
    // "\xBA" joined to "FILE" would swallow the F.
    std::string lines[5];
  } cases[] = {
      {kLresoutInError,
       {indent + "\xC9" + std::string(39, '\xCD') + "\xBB",
        indent + "\xBA"
                 "FILE LRESOUT.DAT INCOMPLETE OR IN ERROR"
                 "\xBA",
        indent + "\xBA"
                 "          PLOTTING ABANDONED           "
                 "\xBA",
        indent + "\xBA"
                 "       PRESS ENTER TO CONTINUE         "
                 "\xBA",
        indent + "\xC8" + std::string(39, '\xCD') + "\xBC"}},
      {kPlotCannotBeOpened,
       {indent + "\xC9" + std::string(37, '\xCD') + "\xBB",
        indent + "\xBA"
                 "    FILE PLOT.DAT CANNOT BE OPENED   "
                 "\xBA",
        indent + "\xBA"
                 "          PLOTTING ABANDONED         "
                 "\xBA",
        indent + "\xBA"
                 "       PRESS ENTER TO CONTINUE       "
                 "\xBA",
        indent + "\xC8" + std::string(37, '\xCD') + "\xBC"}},
  };
  for (const auto& c : cases) {
    con.clear_snaps();
    con.video().cells[13][79].ch = 'x';
    // Other keys are ignored without a sound; the character 13 ends the wait.
    con.push_keys({platform::keys::kEsc, platform::keys::kDown, platform::key_for_char('a'), platform::keys::kEnter,
                   platform::keys::kEsc});
    abandon_box(c.reason);
    // Enter is the fourth of five keys, so just the last Esc is left unread.
    EXPECT_EQ(con.pending(), 1u) << c.reason;
    EXPECT_EQ(con.beeps(), 0);
    ASSERT_EQ(con.snaps().size(), 4u);
    for (const auto& snap : con.snaps())
      for (int r = 0; r < 5; ++r)
        EXPECT_EQ(ClockConsole::row_text(snap, 13 + r, 0, static_cast<int>(c.lines[r].size())), c.lines[r])
            << c.reason << " row " << 14 + r;
    EXPECT_EQ(con.ch(13, 79), 'x');  // the rest of the row is left alone
    EXPECT_EQ(con.text(13 + 1, 0, static_cast<int>(c.lines[1].size())), c.lines[1]);  // and the box stays
    con.flush_keys();
  }
}

}  // namespace
}  // namespace plotdata
