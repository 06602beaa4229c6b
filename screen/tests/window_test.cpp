/*
 * Exercises the text windows, cursor shapes and direct screen writes by calling the screen
 * routines and reading the result back from the fixture's in-memory console. Two coordinate
 * systems meet here: `con` is read in screen rows and columns, while a window's `cursor_row` and
 * `cursor_col` count from its own top left corner, where row 0 and column 0 belong to the frame.
 * Cell (1, 1) of a window opened at (5, 10) is therefore screen cell (6, 11). The fixture gives
 * each test a reset context and closes windows left open, so many tests end without closing
 * theirs.
 */
#include "screen/window.h"

#include <gtest/gtest.h>

#include <string>

#include "screen_test.h"

namespace {

using platform::Cell;

using WindowTest = screen_testing::ScreenTest;

TEST_F(WindowTest, OpenAndCloseGiveBackEveryCellIncludingAnotherWindowsFrame) {
  fill_pattern();
  platform::set_cursor(3, 4);
  // A copy, not a reference: the later calls change `con`, and the comparison needs the old cells.
  const platform::VideoState before = con.video();

  screen::TextWindow* a = screen::open_window(5, 10, 6, 20, 0x17);
  ASSERT_NE(a, nullptr);
  screen::draw_frame(a);
  screen::window_print(a, "inside", 0x17);
  const platform::VideoState with_a = con.video();

  // Overlaps a's right frame column and bottom frame line.
  screen::TextWindow* b = screen::open_window(8, 25, 6, 12, 0x70);
  ASSERT_NE(b, nullptr);
  // ASSERT rather than EXPECT, so that a wrong fill stops at its first cell instead of reporting
  // up to 72 of them.
  for (int r = 8; r < 14; ++r)
    for (int c = 25; c < 37; ++c) {
      ASSERT_EQ(con.ch(r, c), ' ');
      ASSERT_EQ(con.attr(r, c), 0x70);
    }
  EXPECT_EQ(screen::close_window(b), 1);
  EXPECT_TRUE(same_screen(with_a));
  // Window a covers rows 5 to 10 and columns 10 to 29, so these two cells are its right side and
  // its bottom right corner, both hidden by b until now.
  EXPECT_EQ(con.ch(9, 29), 0xBA);
  EXPECT_EQ(con.ch(10, 29), 0xBC);
  EXPECT_EQ(screen::close_window(a), 1);
  EXPECT_TRUE(same_screen(before));
  // `same_screen` compares cells only, so the cursor needs its own check.
  EXPECT_EQ(platform::cursor_row(), 3);
  EXPECT_EQ(platform::cursor_col(), 4);
}

TEST_F(WindowTest, WindowsStackAndClosingOutOfOrderKeepsTheStackSound) {
  EXPECT_EQ(screen::top_window(), nullptr);
  screen::TextWindow* a = screen::open_window(0, 0, 3, 10, 7);
  screen::TextWindow* b = screen::open_window(1, 1, 3, 10, 7);
  screen::TextWindow* c = screen::open_window(2, 2, 3, 10, 7);
  EXPECT_EQ(screen::top_window(), c);
  EXPECT_EQ(c->below, b);
  screen::close_window(b);  // not the top one: c now rests on a
  EXPECT_EQ(screen::top_window(), c);
  EXPECT_EQ(c->below, a);
  screen::close_window(c);
  EXPECT_EQ(screen::top_window(), a);
  screen::close_window(a);
  EXPECT_EQ(screen::top_window(), nullptr);
  // The result tells the cases apart: 1 for a window that was closed, 0 for none.
  EXPECT_EQ(screen::close_window(nullptr), 0);
  // A window without rows is refused and nothing is opened.
  EXPECT_EQ(screen::open_window(0, 0, 0, 10, 7), nullptr);
  // The other routines ignore a missing window.
  screen::draw_frame(nullptr);
  screen::window_print(nullptr, "x", 7);
  screen::clear_window(nullptr);
  EXPECT_EQ(screen::put_title(nullptr, 7, "x"), 0);
}

// The expected strings are code page 437 bytes: C9, BB, C8 and BC are the corners, CD the
// horizontal and BA the vertical double line. The window spans rows 2 to 5 and columns 3 to 8, so
// (5, 8) is its last corner.
TEST_F(WindowTest, FrameIsDoubleLineInTheWindowAttribute) {
  screen::TextWindow* w = screen::open_window(2, 3, 4, 6, 0x17);
  platform::set_cursor(20, 20);
  screen::draw_frame(w);
  EXPECT_EQ(con.text(2, 3, 6), "\xC9\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(con.text(3, 3, 6), "\xBA    \xBA");
  EXPECT_EQ(con.text(4, 3, 6), "\xBA    \xBA");
  EXPECT_EQ(con.text(5, 3, 6), "\xC8\xCD\xCD\xCD\xCD\xBC");
  for (int r = 2; r < 6; ++r) EXPECT_EQ(con.attr(r, 3), 0x17);
  EXPECT_EQ(con.attr(5, 8), 0x17);
  EXPECT_EQ(platform::cursor_row(), 20);
  EXPECT_EQ(platform::cursor_col(), 20);
}

// The offset is half the free width, rounded up: 9 characters in width 14 leave 5, giving 3. A
// title of 15 in width 14 is still written, from offset 0; one of 17 is refused with 0 and leaves
// the frame line as it was.
TEST_F(WindowTest, TitleIsCentredInTheAttributeAlreadyThere) {
  struct Case {
    int width;
    std::string title;
    int ret;
    int offset;  // from left, when written
  } cases[] = {
      {26, "0123456789ABCDEF", 1, 5}, {14, "Is it OK?", 1, 3},         {14, "Exit?", 1, 5},
      {14, "0123456789ABCDE", 1, 0},  {14, "0123456789ABCDEFG", 0, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.title + " in width " + std::to_string(t.width));
    screen::TextWindow* w = screen::open_window(4, 10, 4, t.width, 0x17);
    screen::draw_frame(w);
    const std::string frame = con.text(4, 10, t.width);
    platform::set_cursor(1, 2);
    EXPECT_EQ(screen::put_title(w, 0x4E, t.title), t.ret);
    if (t.ret) {
      EXPECT_EQ(con.text(4, 10 + t.offset, static_cast<int>(t.title.size())), t.title);
      // The attribute passed in, 0x4E, must not show up anywhere on the line.
      for (int c = 10; c < 10 + t.width; ++c) EXPECT_EQ(con.attr(4, c), 0x17);
    } else {
      EXPECT_EQ(con.text(4, 10, t.width), frame);
    }
    EXPECT_EQ(platform::cursor_row(), 1);
    EXPECT_EQ(platform::cursor_col(), 2);
    screen::close_window(w);
  }
}

TEST_F(WindowTest, PrintWritesInTheGivenAttributeAndAdvancesTheWindowCursor) {
  screen::TextWindow* w = screen::open_window(5, 10, 6, 20, 0x17);
  platform::set_cursor(0, 0);
  screen::window_print(w, "abc", 0x1F);
  screen::window_print(w, "de", 0x70);
  EXPECT_EQ(con.text(6, 11, 6), "abcde ");
  EXPECT_EQ(con.attr(6, 11), 0x1F);
  EXPECT_EQ(con.attr(6, 14), 0x70);
  // The first cell after the text keeps the window's own attribute; only written cells take the
  // one given.
  EXPECT_EQ(con.attr(6, 16), 0x17);
  EXPECT_EQ(w->cursor_row, 1);
  EXPECT_EQ(w->cursor_col, 6);
  EXPECT_EQ(platform::cursor_row(), 0);
  EXPECT_EQ(platform::cursor_col(), 0);
}

TEST_F(WindowTest, LongTextIsCutAtTheLastInnerColumnAndTheFrameColumnIsNeverWritten) {
  screen::TextWindow* w = screen::open_window(2, 0, 5, 30, 0x17);
  screen::draw_frame(w);
  const std::string text = "0123456789abcdefghijklmnopqrstuvwxyzABCDE";
  ASSERT_EQ(text.size(), 41u);
  screen::window_print(w, text, 0x17);
  // Width 30 leaves inner columns 1 to 28, so 28 of the 41 characters appear. The other 13 are
  // dropped, not carried to the next row, yet the window cursor still moves there.
  EXPECT_EQ(con.text(3, 1, 28), text.substr(0, 28));
  EXPECT_EQ(con.ch(3, 29), 0xBA);
  EXPECT_EQ(con.text(4, 1, 28), std::string(28, ' '));
  EXPECT_EQ(w->cursor_row, 2);
  EXPECT_EQ(w->cursor_col, 1);
  // Starting near the edge: the text stops at the frame too.
  w->cursor_col = 26;
  screen::window_print(w, "XYZW", 0x17);
  EXPECT_EQ(con.text(4, 26, 4), "XYZ\xBA");
  EXPECT_EQ(w->cursor_row, 3);
}

// A tab moves six columns on from where it stands, not to a fixed stop: 1 to 7, or 2 to 8 after
// "a". A line end or a NUL ends the printing, so "cd" and the second "\n" have no effect, but only
// the line end moves to the next row. The codes 01, 08, 1B and FF are skipped without taking a
// column. The literal with \xff is split because the following b would otherwise be read as
// another hex digit.
TEST_F(WindowTest, ControlCharactersTabsAndLineEnds) {
  struct Case {
    std::string text;
    std::string shown;  // inner row 1, first 16 columns
    int row, col;       // window cursor afterwards
  } cases[] = {
      {"a\tb", "a      b        ", 1, 9},
      {"\t", "                ", 1, 7},
      {"ab\ncd", "ab              ", 2, 1},
      {"ab\rcd", "ab              ", 2, 1},
      {std::string("a\0b", 3), "a               ", 1, 2},
      {"a\x01\x08\x1b\xff"
       "b\xfe",
       "ab\xfe             ", 1, 4},
      {"\n\n", "                ", 2, 1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(::testing::PrintToString(t.text));
    screen::TextWindow* w = screen::open_window(5, 10, 6, 20, 0x17);
    screen::window_print(w, t.text, 0x17);
    EXPECT_EQ(con.text(6, 11, 16), t.shown);
    // Catches text after a line end that spills into the next row.
    EXPECT_EQ(con.text(7, 11, 16), std::string(16, ' '));
    EXPECT_EQ(w->cursor_row, t.row);
    EXPECT_EQ(w->cursor_col, t.col);
    screen::close_window(w);
  }
}

// Six columns on from 5 is 11, past the last inner column 8, so the line ends there and the X is
// dropped.
TEST_F(WindowTest, TabNearTheEdgeEndsTheLine) {
  screen::TextWindow* w = screen::open_window(0, 0, 4, 10, 0x17);  // inner columns 1..8
  w->cursor_col = 5;
  screen::window_print(w, "\tX", 0x17);
  EXPECT_EQ(con.text(1, 1, 9), "         ");
  EXPECT_EQ(con.ch(2, 1), ' ');
  EXPECT_EQ(w->cursor_row, 2);
  EXPECT_EQ(w->cursor_col, 1);
}

TEST_F(WindowTest, ThreeRowWindowScrollsItsOneInnerRowAway) {
  screen::TextWindow* w = screen::open_window(10, 10, 3, 12, 0x17);
  screen::draw_frame(w);
  screen::window_print(w, "first\n", 0x1F);
  EXPECT_EQ(con.text(11, 11, 5), "first");
  // Row 2 is the bottom frame line. The scroll is put off until the next print, so the finished
  // text stays visible until then.
  EXPECT_EQ(w->cursor_row, 2);
  screen::window_print(w, "", 0x1F);  // scrolls up: the row is blanked
  EXPECT_EQ(con.text(11, 11, 10), std::string(10, ' '));
  // The row scrolled in takes the window's attribute 0x17, not the 0x1F of the print that caused
  // it.
  EXPECT_EQ(con.attr(11, 11), 0x17);
  screen::window_print(w, "second", 0x1F);
  EXPECT_EQ(con.text(11, 11, 10), "second    ");
  EXPECT_EQ(con.text(10, 10, 12), "\xC9" + std::string(10, '\xCD') + "\xBB");
  EXPECT_EQ(con.text(12, 10, 12), "\xC8" + std::string(10, '\xCD') + "\xBC");
}

TEST_F(WindowTest, PrintingBelowTheLastRowScrollsUpAndRowZeroScrollsDown) {
  screen::TextWindow* w = screen::open_window(0, 0, 5, 10, 0x17);  // inner rows 1..3
  screen::draw_frame(w);
  // Eight characters fill the inner width exactly, which already ends the line without a "\n". The
  // fourth print thus finds the cursor on frame row 4 and scrolls the A row out.
  for (const char* s : {"AAAAAAAA", "BBBBBBBB", "CCCCCCCC", "DDDDDDDD"}) screen::window_print(w, s, 0x17);
  EXPECT_EQ(con.text(1, 1, 8), "BBBBBBBB");
  EXPECT_EQ(con.text(2, 1, 8), "CCCCCCCC");
  EXPECT_EQ(con.text(3, 1, 8), "DDDDDDDD");
  EXPECT_EQ(con.text(4, 0, 10), "\xC8" + std::string(8, '\xCD') + "\xBC");

  // Row 0 is the top frame line; printing from there moves the inner rows down, opens a blank row
  // 1 and loses the D row at the bottom.
  w->cursor_row = 0;
  w->cursor_col = 1;
  screen::window_print(w, "N", 0x70);
  EXPECT_EQ(con.text(1, 1, 8), "N       ");
  EXPECT_EQ(con.attr(1, 1), 0x70);
  EXPECT_EQ(con.attr(1, 2), 0x17);
  EXPECT_EQ(con.text(2, 1, 8), "BBBBBBBB");
  EXPECT_EQ(con.text(3, 1, 8), "CCCCCCCC");
  EXPECT_EQ(con.text(0, 0, 10), "\xC9" + std::string(8, '\xCD') + "\xBB");
  EXPECT_EQ(w->cursor_row, 1);
  EXPECT_EQ(w->cursor_col, 2);
}

TEST_F(WindowTest, ClearWindowBlanksOnlyTheInnerArea) {
  screen::TextWindow* w = screen::open_window(3, 3, 5, 10, 0x17);
  screen::draw_frame(w);
  screen::window_print(w, "xx\n", 0x70);
  screen::window_print(w, "yy", 0x70);
  platform::set_cursor(9, 9);
  screen::clear_window(w);
  for (int r = 4; r <= 6; ++r) {
    EXPECT_EQ(con.text(r, 4, 8), std::string(8, ' '));
    // The printed cells had 0x70, so clearing must reset the attribute as well as the character.
    EXPECT_EQ(con.attr(r, 4), 0x17);
  }
  EXPECT_EQ(con.ch(4, 3), 0xBA);
  EXPECT_EQ(w->cursor_row, 1);
  EXPECT_EQ(w->cursor_col, 1);
  // Clearing sends the window's cursor home to (1, 1) but leaves the screen cursor alone.
  EXPECT_EQ(platform::cursor_row(), 9);
}

TEST_F(WindowTest, ScreenModeAndCursorShapes) {
  fill_pattern();
  platform::set_cursor(7, 8);
  screen::clear_screen();
  for (int r = 0; r < platform::kRows; ++r) {
    ASSERT_EQ(con.text(r), std::string(80, ' '));
    ASSERT_EQ(con.attr(r, 79), 0x07);
  }
  EXPECT_EQ(platform::cursor_row(), 7);

  // Modes 3 and 7 are kept, and the others tried, 0x12 and 1, become 3. The cursor shapes follow
  // the resulting mode, with taller scan line numbers in mode 7.
  struct Case {
    int mode_before, mode_after;
    int block_start, block_end, normal_start, normal_end;
  } cases[] = {{3, 3, 0, 7, 6, 7}, {7, 7, 0, 12, 12, 13}, {0x12, 3, 0, 7, 6, 7}, {1, 3, 0, 7, 6, 7}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.mode_before);
    // Set directly in the console state, so that each case starts from its own mode and not from
    // the one the previous case left.
    con.video().mode = static_cast<std::uint8_t>(t.mode_before);
    screen::set_text_mode();
    EXPECT_EQ(platform::video_mode(), t.mode_after);
    screen::block_cursor();
    EXPECT_EQ(con.video().cursor_start, t.block_start);
    EXPECT_EQ(con.video().cursor_end, t.block_end);
    screen::normal_cursor();
    EXPECT_EQ(con.video().cursor_start, t.normal_start);
    EXPECT_EQ(con.video().cursor_end, t.normal_end);
    screen::hide_cursor();
    EXPECT_EQ(con.video().cursor_start, 0x20);
    EXPECT_EQ(con.video().cursor_end, 0);
  }
}

TEST_F(WindowTest, WriteTextKeepsAttributesAdvancesAndWraps) {
  // Only the cell that will receive the "b" gets another attribute, which shows that `write_text`
  // changes characters and leaves attributes as they are.
  con.video().cells[0][5].attr = 0x1F;
  screen::move_cursor(0, 4);
  screen::write_text("abc");
  EXPECT_EQ(con.text(0, 4, 3), "abc");
  EXPECT_EQ(con.attr(0, 4), 0x07);
  EXPECT_EQ(con.attr(0, 5), 0x1F);
  EXPECT_EQ(platform::cursor_col(), 7);
  screen::move_cursor(3, 78);
  // Columns 78 and 79 take "xy"; the "z" wraps to column 0 of row 4 and the cursor ends just after
  // it.
  screen::write_text("xyz");
  EXPECT_EQ(con.text(3, 78, 2), "xy");
  EXPECT_EQ(con.ch(4, 0), 'z');
  EXPECT_EQ(platform::cursor_row(), 4);
  EXPECT_EQ(platform::cursor_col(), 1);
  // Unlike `write_text`, this takes its position and attribute as arguments; the cursor is still
  // at (4, 1).
  screen::put_cell(24, 79, 'Q', 0x4E);
  EXPECT_EQ(con.ch(24, 79), 'Q');
  EXPECT_EQ(con.attr(24, 79), 0x4E);
}

}  // namespace
