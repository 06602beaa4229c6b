/*
 * Drives the time parameter dialogue with scripted keys and checks what it leaves behind. Each
 * test queues the answers in the order the questions come, calls define_time with a display unit,
 * then compares the result, time.tmp, the beeps and the screen snapshots. The files hold seconds
 * while the screen shows the chosen unit, so the expected numbers differ by that factor. Tests
 * that loop over cases install a new console for each pass and put the fixture's console back at
 * the end.
 */
#include "menu/define_time.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace {

using menu_testing::DialogTest;
using menu_testing::SnapConsole;
namespace keys = platform::keys;

constexpr formats::UnitPrefix kNano = formats::kNano;
constexpr formats::UnitPrefix kMicro = formats::kMicro;

TEST_F(DialogTest, TypedTimeParameters) {
  // A refused entry costs one beep and the field waits for the next one, so the beeps column
  // counts refusals and surplus digits. Zero is a valid number of steps but not a valid step or
  // interval.
  const struct {
    formats::UnitPrefix unit;
    std::vector<std::string> step, steps, interval;  // entries, refused ones first
    int beeps;
    const char* file;
  } cases[] = {
      {kNano, {"0.5"}, {"200"}, {"10"}, 0, "5.00000000e-010\r\n    200\r\n     10\r\n"},
      // A step the float cannot hold exactly is written as typed.
      {kNano, {"0.3"}, {"100"}, {"1"}, 0, "3.00000000e-010\r\n    100\r\n      1\r\n"},
      {kMicro, {"2"}, {"0"}, {"0", "1"}, 1, "2.00000000e-006\r\n      0\r\n      1\r\n"},
      {kNano, {"0", "1"}, {"-1", "9999"}, {"9999"}, 2, "1.00000000e-009\r\n   9999\r\n   9999\r\n"},
      // A fifth digit does not fit the 4-wide field: it beeps.
      {kNano, {"10000000"}, {"10000"}, {"1"}, 1, "1.00000000e-002\r\n   1000\r\n      1\r\n"},
  };
  for (const auto& c : cases) {
    SnapConsole fresh;
    platform::set_console(&fresh);
    fresh.no();  // Import?
    for (const auto& e : c.step) fresh.field(e);
    for (const auto& e : c.steps) fresh.field(e);
    for (const auto& e : c.interval) fresh.field(e);
    fresh.yes();  // Is it OK?
    fresh.no();   // Save?
    EXPECT_EQ(menu::define_time(c.unit), 1) << c.file;
    EXPECT_EQ(read_file("time.tmp"), c.file);
    EXPECT_EQ(fresh.beeps(), c.beeps) << c.file;
    // No key may be left over: a remainder would mean that the dialogue asked fewer questions than
    // the script answers.
    EXPECT_EQ(fresh.pending(), 0u);
  }
  // Each fresh console is destroyed at the end of its pass, so the current console must not stay
  // pointed at it.
  platform::set_console(&con);
}

// Enter alone accepts a field as shown, so the file receives the starting values: one display
// unit, here 1e-6 s, then 100 steps and an interval of 1.
TEST_F(DialogTest, TimeScreenShowsTheUnitAndStartingValues) {
  con.no();
  con.enter();  // step kept
  con.enter();  // steps kept
  con.enter();  // interval kept
  con.yes();
  con.yes();    // Save?
  con.enter();  // noname
  EXPECT_EQ(menu::define_time(kMicro), 1);
  EXPECT_EQ(read_file("time.tmp"), "1.00000000e-006\r\n    100\r\n      1\r\n");
  EXPECT_EQ(read_file("noname.tim"), read_file("time.tmp"));
  // The first snapshot already has the complete form behind the "Import?" box, before any field is
  // edited.
  const auto& ask = con.snaps().front();
  EXPECT_EQ(SnapConsole::row_text(ask, 0, 25, 30), "** DEFINING TIME PARAMETERS **");
  EXPECT_EQ(SnapConsole::row_text(ask, 10, 15, 15), "Time step (\xE6s):");
  EXPECT_EQ(SnapConsole::row_text(ask, 12, 15, 16), "Number of steps:");
  EXPECT_EQ(SnapConsole::row_text(ask, 14, 15, 45), "Number of steps after which printout is made:");
  EXPECT_EQ(SnapConsole::row_text(ask, 8, 32, 14),
            "\xC9\xCD\xCD\xCD"
            "Import?\xCD\xCD\xBB");
  const auto* step = con.at_cursor(10, 31);
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(SnapConsole::row_text(*step, 10, 31, 9), "1.000000 ");
  EXPECT_EQ(SnapConsole::row_text(*con.at_cursor(12, 32), 12, 32, 5), "100  ");
  EXPECT_EQ(SnapConsole::row_text(*con.at_cursor(14, 62), 14, 62, 5), "1    ");
  EXPECT_NE(con.find(4, 33,
                     "\xC9\xCD\xCD"
                     "Is it OK?"),
            nullptr);
  EXPECT_NE(con.find(12, 33,
                     "\xC9\xCD\xCD\xCD\xCD"
                     "Save?"),
            nullptr);
  // The literal has to be split here: E is a hex digit and would otherwise be taken into the
  // preceding escape.
  EXPECT_NE(con.find(17, 27,
                     "\xC9\xCD\xCD\xCD\xCD"
                     "Enter file name:"),
            nullptr);
}

TEST_F(DialogTest, TimeFileThatCannotBeWrittenSaysSo) {
  // A directory holding the name makes the write of the working file fail.
  std::filesystem::create_directory("time.tmp");
  con.no();
  con.enter();
  con.enter();
  con.enter();
  con.yes();  // Is it OK?
  EXPECT_EQ(menu::define_time(kNano), 0);
  EXPECT_EQ(con.beeps(), 2);
  EXPECT_EQ(con.text(1, 24, 32), "  ** CANNOT WRITE TIME.TMP **   ");
}

// The script has no answer for "Save?", since an import accepted unchanged goes straight to
// time.tmp.
TEST_F(DialogTest, ImportedTimeFileIsNotOfferedForSavingAgain) {
  write_file("fast.tim", "2.50000000e-010\r\n    300\r\n      5\r\n");
  con.yes();
  con.enter();
  con.yes();  // Is it OK?
  EXPECT_EQ(menu::define_time(kNano), 1);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(read_file("time.tmp"), "2.50000000e-010\r\n    300\r\n      5\r\n");
  const auto& shown = con.snaps().back();
  // 2.5e-10 s divided by 1e-9 is 0.25 in the displayed nanoseconds.
  EXPECT_EQ(SnapConsole::row_text(shown, 10, 31, 9), "0.250000 ");
  EXPECT_EQ(SnapConsole::row_text(shown, 12, 32, 8), "300     ");
  EXPECT_EQ(SnapConsole::row_text(shown, 14, 62, 8), "5       ");
}

// 1e300 is above the largest float, about 3.4e38. The 300 and 5 that follow it are not taken
// either, so the starting values reach time.tmp.
TEST_F(DialogTest, ImportedTimeBeyondSinglePrecisionIsNotTaken) {
  write_file("huge.tim", "1e300 300 5");
  con.yes();
  con.enter();
  con.yes();
  EXPECT_EQ(menu::define_time(kNano), 1);
  EXPECT_EQ(read_file("time.tmp"), "1.00000000e-009\r\n    100\r\n      1\r\n");
}

// The import is loosely spaced, but the saved copy has the fixed layout, with the new step count
// between the two values kept from the import.
TEST_F(DialogTest, EditedImportIsOfferedForSaving) {
  write_file("fast.tim", "2.5e-10 300 5");
  con.yes();
  con.enter();
  con.no();     // Is it OK?: edit
  con.enter();  // 0.25 ns kept
  con.field("400");
  con.enter();
  con.yes();
  con.yes();  // Save?
  con.field("slow");
  EXPECT_EQ(menu::define_time(kNano), 1);
  EXPECT_EQ(read_file("slow.tim"), "2.50000000e-010\r\n    400\r\n      5\r\n");
}

TEST_F(DialogTest, LeavingTheTimeListKeepsTheStartingValues) {
  write_file("fast.tim", "2.5e-10 300 5");
  con.yes();
  // Esc in the list leads back to "Import?" instead of ending the dialogue, and nothing from
  // fast.tim is taken over.
  con.esc();  // the file list
  con.no();   // Import? again
  con.enter();
  con.enter();
  con.enter();
  con.yes();
  con.no();
  EXPECT_EQ(menu::define_time(kNano), 1);
  EXPECT_EQ(read_file("time.tmp"), "1.00000000e-009\r\n    100\r\n      1\r\n");
}

// The scripts press Esc at "Import?", in the time step and in the interval; Enter at "Import?"
// chooses No. None of them reaches "Is it OK?", so time.tmp must still hold its old text.
TEST_F(DialogTest, EscInTheTimeStepKeepsTheEarlierFile) {
  for (const auto& script : std::vector<std::vector<platform::Key>>{
           {keys::kEsc}, {keys::kEnter, keys::kEsc}, {keys::kEnter, keys::kEnter, keys::kEnter, keys::kEsc}}) {
    SnapConsole fresh;
    platform::set_console(&fresh);
    // Written anew in each pass, so that one script's outcome cannot affect the next.
    write_file("time.tmp", "earlier");
    fresh.push_keys(script);
    EXPECT_EQ(menu::define_time(kNano), 0);
    EXPECT_EQ(read_file("time.tmp"), "earlier");
  }
  platform::set_console(&con);
}

}  // namespace
