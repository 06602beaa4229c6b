/*
 * Drives the banner loop on a console held in memory and checks what it paints, which action a key
 * starts and what it leaves behind. Keys are queued before main_menu is called, with F10 last,
 * because the call returns on F10. The console keeps one picture per key waited for, so picture i
 * shows the screen before key i is handled, counting from 0. The recording actions look at the
 * live screen instead, at the moment they are called, and so tell what had been closed or cleared
 * by then.
 */
#include "menu/main_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/process.h"
#include "screen/window.h"
#include "testing/memory_console.h"
#include "testing/snap_console.h"

namespace {

namespace keys = platform::keys;

using surge_testing::SnapConsole;

// The cursor start is compared because its bit 0x20 tells whether the cursor is hidden; cursor
// position and end line are left out, so pictures that differ only there count as equal.
bool same_cells(const platform::VideoState& a, const platform::VideoState& b) {
  for (int r = 0; r < platform::kRows; ++r)
    for (int c = 0; c < platform::kCols; ++c)
      if (a.cells[r][c].ch != b.cells[r][c].ch || a.cells[r][c].attr != b.cells[r][c].attr) return false;
  return a.mode == b.mode && a.cursor_start == b.cursor_start;
}

// What the dispatch did, and what the screen looked like when it did it.
struct Started {
  std::string what;  // program and argument, or "compute" / "output"
  bool text_lines_shown;
  bool screen_blank;
  bool windows_closed;
  bool cursor_hidden;
};

class BannerTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::set_console(&con); }
  void TearDown() override { platform::set_console(nullptr); }

  // Reads the live console, not a kept picture, so the result depends on when it is called. Blank
  // means a space with attribute 0x07 in every cell; a coloured space already makes the screen
  // count as not blank.
  Started observe(const std::string& what) {
    bool blank = true;
    for (int r = 0; r < platform::kRows; ++r)
      for (int c = 0; c < platform::kCols; ++c)
        if (con.ch(r, c) != ' ' || con.attr(r, c) != 0x07) blank = false;
    const bool lines = con.text(0, 1, 77) == menu::banner_notice() && con.text(1, 1, 77) == menu::banner_release() &&
                       con.text(5, 11, 58) == menu::banner_credits();
    // Bit 0x20 of the cursor's start line switches the text cursor off.
    return Started{what, lines, blank, screen::top_window() == nullptr, (con.video().cursor_start & 0x20) != 0};
  }

  // The actions hold a pointer to the fixture and add to its list, so they can be used only while
  // the test runs.
  menu::BannerActions recording() {
    menu::BannerActions a;
    a.run_program = [this](const std::string& p, const std::string& arg) {
      started.push_back(observe(p + "|" + arg));
      // Not zero, as from a program that failed: the banner has to come back all the same.
      return 2;
    };
    a.compute = [this] { started.push_back(observe("compute")); };
    a.output = [this] { started.push_back(observe("output")); };
    return a;
  }

  SnapConsole con;  // the screen as it was each time the banner waited for a key
  std::vector<Started> started;
};

TEST_F(BannerTest, BannerScreenCellByCell) {
  con.push_key(keys::kF10);
  menu::main_menu(recording());
  ASSERT_EQ(con.snaps().size(), 1u);
  const platform::VideoState& v = con.snaps()[0];
  EXPECT_EQ(v.mode, 3);
  EXPECT_EQ(v.cursor_start, 0x20);
  EXPECT_EQ(v.cursor_end, 0);

  // The sizes are asserted first because the offsets below rest on them: 66 + 11 and 50 + 27 both
  // end at 77, and 1 + 77 + 2 columns fill the row of 80.
  ASSERT_EQ(menu::banner_notice().size(), 77u);
  ASSERT_EQ(menu::banner_release().size(), 77u);
  ASSERT_EQ(menu::banner_credits().size(), 58u);
  EXPECT_EQ(menu::banner_notice().substr(0, 5), "SURGE");
  EXPECT_EQ(menu::banner_notice().substr(66), "Version 1.0");
  EXPECT_EQ(menu::banner_release().substr(50), "Release of 22 December 2026");
  EXPECT_EQ(SnapConsole::row_text(v, 0, 0, 80), " " + std::string(menu::banner_notice()) + "  ");
  EXPECT_EQ(SnapConsole::row_text(v, 1, 0, 80), " " + std::string(menu::banner_release()) + "  ");
  EXPECT_EQ(SnapConsole::row_text(v, 5, 0, 80),
            std::string(11, ' ') + std::string(menu::banner_credits()) + std::string(11, ' '));
  for (int r : {0, 1, 2, 3, 4, 5, 6, 10, 14, 21})
    for (int c = 0; c < 80; ++c) ASSERT_EQ(v.cells[r][c].attr, 0x07) << r << "," << c;

  // The title box: rows 11..13, columns 9..71.
  EXPECT_EQ(SnapConsole::row_text(v, 11, 9, 63), "\xC9" + std::string(61, '\xCD') + "\xBB");
  EXPECT_EQ(SnapConsole::row_text(v, 12, 9, 63),
            "\xBA      SURGE ANALYSIS OF COUPLED MULTIWIRE CONDUCTOR SYSTEMS  \xBA");
  EXPECT_EQ(SnapConsole::row_text(v, 13, 9, 63), "\xC8" + std::string(61, '\xCD') + "\xBC");
  for (int r = 11; r <= 13; ++r) {
    for (int c = 9; c <= 71; ++c) ASSERT_EQ(v.cells[r][c].attr, 0x17) << r << "," << c;
    // Columns 8 and 72 lie just outside the box and show that its colour does not spill over.
    EXPECT_EQ(v.cells[r][8].attr, 0x07);
    EXPECT_EQ(v.cells[r][72].attr, 0x07);
  }

  // The key bar: rows 22..24, text on row 23 from column 1 to 74.
  EXPECT_EQ(SnapConsole::row_text(v, 22, 0, 80), std::string(80, ' '));
  EXPECT_EQ(SnapConsole::row_text(v, 24, 0, 80), std::string(80, ' '));
  EXPECT_EQ(SnapConsole::row_text(v, 23, 0, 80),
            "  F1 HELP   F3 COMPUTE   F5 OUTPUT   F7 PLOT        F9 CONFIGURE   F10 EXIT     ");
  // The spans cover columns 0 to 79 without a gap. Only the words are bright: in "  F1 HELP" the
  // key name at 2 and 3 stays 0x07, and HELP at 5 to 8 has 0x1F.
  struct Span {
    int from, to;
    std::uint8_t attr;
  } spans[] = {{0, 0, 0x07},   {1, 4, 0x07},   {5, 8, 0x1F},   {9, 14, 0x07},  {15, 21, 0x1F},
               {22, 27, 0x07}, {28, 33, 0x1F}, {34, 39, 0x07}, {40, 43, 0x1F}, {44, 54, 0x07},
               {55, 63, 0x1F}, {64, 70, 0x07}, {71, 74, 0x1F}, {75, 79, 0x07}};
  for (const Span& s : spans)
    for (int c = s.from; c <= s.to; ++c) ASSERT_EQ(v.cells[23][c].attr, s.attr) << "column " << c;
  for (int c = 0; c < 80; ++c) {
    ASSERT_EQ(v.cells[22][c].attr, 0x07);
    ASSERT_EQ(v.cells[24][c].attr, 0x07);
  }
}

TEST_F(BannerTest, AWorkFolderThatCannotBeWrittenIsNamedInTheFreeRows) {
  bool writable = false;
  menu::BannerActions a = recording();
  // Captured by reference, so that the change F3 makes is seen the next time the banner asks.
  a.work_folder_writable = [&] { return writable; };
  a.compute = [&] { writable = true; };  // the folder is put right meanwhile
  con.push_keys({keys::kF3, keys::kF10});
  menu::main_menu(a);
  ASSERT_EQ(con.snaps().size(), 2u);
  const platform::VideoState& v = con.snaps()[0];
  // 23 blanks, 33 characters and 24 blanks make up the 80 columns.
  EXPECT_EQ(SnapConsole::row_text(v, 17, 0, 80),
            std::string(23, ' ') + "the work folder cannot be written" + std::string(24, ' '));
  EXPECT_EQ(v.cells[17][23].attr, 0x07);
  for (int r : {14, 15, 16, 18, 19, 20, 21}) EXPECT_EQ(SnapConsole::row_text(v, r, 0, 80), std::string(80, ' '));
  EXPECT_EQ(SnapConsole::row_text(con.snaps()[1], 17, 0, 80), std::string(80, ' ')) << "asked again each time";
}

TEST_F(BannerTest, F10EndsWithAClearScreenAndTheNormalCursor) {
  con.video().mode = 0x12;  // a graphics mode left behind
  con.push_key(keys::kF10);
  menu::main_menu(recording());
  EXPECT_TRUE(started.empty());
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(con.snaps()[0].mode, 3);
  // Looks at the screen after main_menu has returned; the kept pictures end with the wait for F10
  // and cannot show it.
  EXPECT_TRUE(observe("").screen_blank);
  EXPECT_EQ(screen::top_window(), nullptr);
  EXPECT_EQ(con.video().mode, 3);
  EXPECT_EQ(con.video().cursor_start, 6);
  EXPECT_EQ(con.video().cursor_end, 7);
}

// Mode 7 is the monochrome text mode. It must be kept through a repaint and through the end, where
// a colour screen gets mode 3.
TEST_F(BannerTest, MonochromeScreenStaysMonochrome) {
  con.video().mode = 7;
  con.push_keys({keys::kEsc, keys::kF10});
  menu::main_menu(recording());
  for (const auto& v : con.snaps()) EXPECT_EQ(v.mode, 7);
  EXPECT_EQ(con.video().mode, 7);
  EXPECT_EQ(con.video().cursor_start & 0x20, 0);
}

TEST_F(BannerTest, EachFunctionKeyStartsItsActionThenTheBannerComesBack) {
  struct Case {
    platform::Key key;
    std::string what;
    // True when the action must find a blank screen, false when the notice, release and credits
    // lines must still stand. The windows are closed and the cursor is hidden in both cases.
    bool cleared;
  } cases[] = {
      {keys::kF1, "helpview.exe|help.dat", false},
      {keys::kF3, "compute", true},
      {keys::kF5, "output", true},
      {keys::kF7, "graph.exe| ", true},
      {keys::kF9, "config.exe| ", false},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // The fixture lives through all the cases, so without clearing, started[0] and the first
    // picture would still belong to F1.
    started.clear();
    con.clear_snaps();
    con.push_keys({t.key, keys::kF10});
    menu::main_menu(recording());
    ASSERT_EQ(started.size(), 1u);
    const Started& s = started[0];
    EXPECT_EQ(s.what, t.what);
    EXPECT_TRUE(s.windows_closed);
    EXPECT_TRUE(s.cursor_hidden);
    EXPECT_EQ(s.screen_blank, t.cleared);
    EXPECT_EQ(s.text_lines_shown, !t.cleared);
    // One picture from before the key and one from before F10: the second is the banner painted
    // again after the action.
    ASSERT_EQ(con.snaps().size(), 2u);
    EXPECT_TRUE(same_cells(con.snaps()[0], con.snaps()[1]));
  }
}

TEST_F(BannerTest, AnyOtherKeyRepaintsFromAFreshTextMode) {
  menu::BannerActions a = recording();
  // A child that leaves a graphics mode and rubbish behind.
  a.run_program = [](const std::string&, const std::string&) {
    // The mode is part of same_cells, so the next picture matches only if both the text mode and
    // the cells are set up afresh.
    platform::set_video_mode(0x12);
    for (int c = 0; c < 80; ++c) platform::write_cell(12, c, platform::Cell{'#', 0x4E});
    return 0;
  };
  con.push_keys({platform::key_for_char('a'), keys::kEsc, keys::kEnter, keys::kF2, keys::kUp, keys::kF7, keys::kF10});
  menu::main_menu(a);
  ASSERT_EQ(con.snaps().size(), 7u);
  // F7 is the sixth of seven keys, so picture 6 is the one that follows the child; pictures 1 to 5
  // follow keys that start nothing.
  for (std::size_t i = 1; i < con.snaps().size(); ++i) EXPECT_TRUE(same_cells(con.snaps()[0], con.snaps()[i])) << i;
  EXPECT_EQ(screen::top_window(), nullptr);
}

TEST_F(BannerTest, AbsentChildProgramsLeadBackToTheBanner) {
  // The real launcher: helpview, graph and config are not beside this test.
  ASSERT_NE(platform::run_program("helpview.exe", "help.dat"), 0);
  // Only compute and output are replaced, so F1, F7 and F9 go through the default actions.
  menu::BannerActions a = menu::default_banner_actions();
  a.compute = [] {};
  a.output = [] {};
  con.push_keys({keys::kF1, keys::kF7, keys::kF9, keys::kF10});
  menu::main_menu(a);
  ASSERT_EQ(con.snaps().size(), 4u);
  for (std::size_t i = 1; i < con.snaps().size(); ++i) EXPECT_TRUE(same_cells(con.snaps()[0], con.snaps()[i])) << i;
}

}  // namespace
