/*
 * Drives a pager over a memory console and reads the painted cells back to see which lines are on
 * the screen. A test fills the list, calls start() to build the pager and paint its first page,
 * then sends keys straight to act() or queues keys and mouse events for key_loop(), which runs
 * until Esc. The frame takes the outer rows and columns of the 25 by 80 window, leaving 23 rows of
 * 78 columns for text. The output and help kinds share the paging but answer to different keys and
 * mouse cells.
 */
#include "viewer/pager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "screen/window.h"
#include "testing/memory_console.h"
#include "textio/text_lines.h"

namespace viewer {
namespace {

namespace keys = platform::keys;

// A full-screen framed window over a list of numbered lines, as the
// viewers set it up.
class PagerTest : public ::testing::Test {
 protected:
  // The console has to be in place before draw_frame(), because the tests look for the frame in
  // con.
  void SetUp() override {
    platform::set_console(&con);
    win.top = 0;
    win.left = 0;
    win.height = 25;
    win.width = 80;
    win.attribute = 0x07;
    screen::draw_frame(&win);
  }
  // con goes away with the fixture, so the global console pointer must not outlive the test.
  void TearDown() override { platform::set_console(nullptr); }

  // Appends after whatever the list already holds. Unlike a loaded file with a final line feed,
  // the list gets no empty last line, so numbered(23) fills the 23 rows exactly.
  void numbered(int count) {
    for (int i = 1; i <= count; ++i) ASSERT_TRUE(lines.append("line " + std::to_string(i) + "\n"));
  }
  // The fixture owns the pager: a second start() in the same test would destroy the one an earlier
  // reference names.
  Pager& start(ViewerKind kind = ViewerKind::kOutput) {
    pager = std::make_unique<Pager>(&win, lines, kind, mouse);
    pager->first_page();
    return *pager;
  }
  std::string row(int r) { return std::string(textio::trim_end(con.text(r, 1, 78))); }
  // Rows 1..23 show lines first..last of the numbered list, then blanks.
  void expect_page(int first, int last) {
    for (int r = 1; r <= 23; ++r) {
      // Row 1 holds line `first`, so a full page ends with line first + 22, as in 24..46.
      const int n = first + r - 1;
      const std::string want = n <= last ? "line " + std::to_string(n) : "";
      ASSERT_EQ(row(r), want) << "row " << r << " of page " << first << ".." << last;
    }
  }
  void expect_frame_intact() {
    EXPECT_EQ(con.ch(0, 0), 0xC9);
    EXPECT_EQ(con.ch(24, 79), 0xBC);
    for (int r = 1; r <= 23; ++r) {
      ASSERT_EQ(con.ch(r, 0), 0xBA) << r;
      ASSERT_EQ(con.ch(r, 79), 0xBA) << r;
    }
  }

  platform::MemoryConsole con;
  screen::TextWindow win;
  LineList lines;
  Mouse mouse;
  // Declared last and so destroyed first, before the window, list and mouse it was built on.
  std::unique_ptr<Pager> pager;
};

TEST_F(PagerTest, ShortFileOnlyMovesSideways) {
  numbered(23);
  Pager& p = start();
  expect_page(1, 23);
  for (Key k : {keys::kHome, keys::kEnd, keys::kPgUp, keys::kPgDn, keys::kUp, keys::kDown}) {
    p.act(k);
    expect_page(1, 23);
    EXPECT_EQ(p.top(), 0u);
  }
  p.act(keys::kRight);
  EXPECT_EQ(row(1), "ine 1");
  p.act(keys::kHome);  // resets the offset only
  expect_page(1, 23);
  EXPECT_EQ(p.offset(), 0);
}

TEST_F(PagerTest, PagingOnTwentyFourLines) {
  numbered(24);
  Pager& p = start();
  p.act(keys::kPgDn);
  expect_page(2, 24);
  EXPECT_EQ(p.bottom(), lines.size() - 1);
  p.act(keys::kPgDn);  // already at the end
  expect_page(2, 24);
  p.act(keys::kPgUp);
  expect_page(1, 23);
  EXPECT_EQ(p.top(), 0u);
}

// PgDn goes from 1 to 24, then would reach 47 but stops at 50 - 22 = 28. PgUp counts back from
// where the page really is: 28 - 23 = 5, not 24.
TEST_F(PagerTest, PagesNeverRunPastTheLastLine) {
  numbered(50);
  Pager& p = start();
  p.act(keys::kPgDn);
  expect_page(24, 46);
  p.act(keys::kPgDn);
  expect_page(28, 50);
  p.act(keys::kPgUp);
  expect_page(5, 27);
  p.act(keys::kPgUp);
  expect_page(1, 23);
  p.act(keys::kEnd);
  expect_page(28, 50);
  p.act(keys::kHome);
  expect_page(1, 23);
  expect_frame_intact();
}

// With 31 entries the last page starts at the ninth. Row 23 would look blank in either case, so
// bottom() and row 22 prove that the empty line is really there.
TEST_F(PagerTest, EndBringsTheEmptyLastLineToTheBottom) {
  numbered(30);
  ASSERT_TRUE(lines.append("\n"));  // what a final line feed leaves
  Pager& p = start();
  p.act(keys::kEnd);
  EXPECT_EQ(p.bottom(), lines.size() - 1);
  EXPECT_EQ(row(22), "line 30");
  EXPECT_EQ(row(23), "");
  EXPECT_EQ(row(1), "line 9");
}

TEST_F(PagerTest, ArrowsScrollOneLine) {
  numbered(30);
  Pager& p = start();
  p.act(keys::kUp);  // at the top: nothing
  expect_page(1, 23);
  for (int i = 0; i < 10; ++i) p.act(keys::kDown);
  expect_page(8, 30);
  p.act(keys::kDown);  // last line at the bottom: nothing
  expect_page(8, 30);
  p.act(keys::kUp);
  p.act(keys::kUp);
  expect_page(6, 28);
  expect_frame_intact();
}

TEST_F(PagerTest, HorizontalOffsetStopsAtOneHundred) {
  std::string longline;
  // Repeating digits let a text comparison show a shift by a single column.
  for (int i = 0; i < 200; ++i) longline.push_back(static_cast<char>('0' + i % 10));
  ASSERT_TRUE(lines.append(longline.substr(0, 127) + "\n"));
  ASSERT_TRUE(lines.append("short\n"));
  Pager& p = start();
  EXPECT_EQ(row(1), longline.substr(0, 78));
  for (int i = 0; i < 100; ++i) p.act(keys::kRight);
  EXPECT_EQ(p.offset(), 100);
  // 127 characters less the offset of 100 leave 27; one step back to 99 shows 28.
  EXPECT_EQ(row(1), longline.substr(100, 27));
  EXPECT_EQ(row(2), "");  // shorter than the offset
  p.act(keys::kRight);
  EXPECT_EQ(p.offset(), 100);
  EXPECT_EQ(row(1), longline.substr(100, 27));
  p.act(keys::kLeft);
  EXPECT_EQ(row(1), longline.substr(99, 28));
  for (int i = 0; i < 120; ++i) p.act(keys::kLeft);
  EXPECT_EQ(p.offset(), 0);
  EXPECT_EQ(row(1), longline.substr(0, 78));
  EXPECT_EQ(row(2), "short");
  expect_frame_intact();
}

TEST_F(PagerTest, HelpKindPagesOnlyAndClipsAtTheFrame) {
  ASSERT_TRUE(lines.append(std::string(100, 'h') + "\n"));
  numbered(40);
  Pager& p = start(ViewerKind::kHelp);
  EXPECT_EQ(con.text(1, 1, 78), std::string(78, 'h'));
  EXPECT_EQ(con.ch(1, 79), 0xBA);
  for (Key k : {keys::kEnd, keys::kDown, keys::kUp, keys::kRight, keys::kLeft}) p.act(k);
  EXPECT_EQ(p.top(), 0u);
  EXPECT_EQ(p.offset(), 0);
  EXPECT_EQ(row(2), "line 1");
  p.act(keys::kPgDn);  // 41 lines: the last page
  EXPECT_EQ(row(1), "line 18");
  EXPECT_EQ(row(23), "line 40");
  p.act(keys::kHome);
  EXPECT_EQ(con.text(1, 1, 78), std::string(78, 'h'));
  EXPECT_EQ(p.top(), 0u);
}

// A key of 0 means that a click on the cell does nothing.
struct CellCase {
  int row, col;
  Key outview, helpview;
};

// For output the corners jump or page, the top and bottom edges scroll by a line and the sides
// shift the text. Help has no End and no sideways movement, so its edges page and its sides and
// bottom left corner are dead.
TEST(MouseCells, MapFrameCellsToKeys) {
  const std::vector<CellCase> cases = {
      {0, 0, keys::kHome, keys::kHome},
      {0, 1, keys::kUp, keys::kPgUp},
      {0, 78, keys::kUp, keys::kPgUp},
      {0, 79, keys::kPgUp, keys::kPgUp},
      {24, 0, keys::kEnd, 0},
      {24, 1, keys::kDown, keys::kPgDn},
      {24, 78, keys::kDown, keys::kPgDn},
      {24, 79, keys::kPgDn, keys::kPgDn},
      {1, 0, keys::kLeft, 0},
      {23, 0, keys::kLeft, 0},
      {1, 79, keys::kRight, 0},
      {23, 79, keys::kRight, 0},
      {1, 1, 0, 0},
      {12, 40, 0, 0},
      {23, 78, 0, 0},
  };
  for (const CellCase& c : cases) {
    EXPECT_EQ(mouse_cell_key(ViewerKind::kOutput, c.row, c.col), c.outview) << c.row << "," << c.col;
    EXPECT_EQ(mouse_cell_key(ViewerKind::kHelp, c.row, c.col), c.helpview) << c.row << "," << c.col;
  }
}

TEST_F(PagerTest, KeyLoopTakesKeysAndMouseUntilEsc) {
  numbered(60);
  Pager& p = start();
  mouse.probe();
  // The events are queued beforehand because key_loop() returns only after Esc.
  con.push_mouse(1, 24, 79);     // bottom-right corner: PgDn
  con.push_mouse(1, 12, 40, 5);  // interior: nothing
  con.push_key(keys::kEsc);
  key_loop(p, ViewerKind::kOutput, mouse);
  expect_page(24, 46);
  EXPECT_TRUE(p.done());
  EXPECT_FALSE(con.pointer_visible());
}

TEST_F(PagerTest, HeldButtonOnTheBottomRowScrollsToTheEnd) {
  numbered(40);
  Pager& p = start();
  mouse.probe();
  con.push_mouse(1, 24, 30, 100);  // held far longer than needed
  con.push_key(keys::kEsc);
  key_loop(p, ViewerKind::kOutput, mouse);
  expect_page(18, 40);
  EXPECT_EQ(p.bottom(), lines.size() - 1);
}

TEST_F(PagerTest, HelpIgnoresClicksOnTheSidesAndBottomLeftCorner) {
  numbered(60);
  Pager& p = start(ViewerKind::kHelp);
  mouse.probe();
  con.push_mouse(1, 24, 0);
  con.push_mouse(1, 10, 0);
  con.push_mouse(1, 10, 79);
  con.push_key(keys::kEsc);
  key_loop(p, ViewerKind::kHelp, mouse);
  expect_page(1, 23);
  con.push_mouse(1, 24, 40);
  con.push_key(keys::kEsc);
  Pager again(&win, lines, ViewerKind::kHelp, mouse);
  again.first_page();
  key_loop(again, ViewerKind::kHelp, mouse);
  expect_page(24, 46);
}

TEST_F(PagerTest, WithoutMouseOnlyTheResetIsUsed) {
  numbered(30);
  // Must come before probe(), which is where the mouse learns whether one is present.
  con.set_mouse_present(false);
  Pager& p = start();
  mouse.probe();
  con.push_key(keys::kDown);
  con.push_key(keys::kEsc);
  key_loop(p, ViewerKind::kOutput, mouse);
  expect_page(2, 24);
  EXPECT_FALSE(mouse.present());
}

}  // namespace
}  // namespace viewer
