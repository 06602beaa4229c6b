/*
 * Draws boxes, windows and text on an in-memory console and reads characters, attributes and
 * cursor back from its cells. Several tests fill the screen with a pattern and copy the video
 * state first, so that a stray write or an incomplete restore shows up as a difference. The window
 * tests follow a window through its owner object, from opening over moves and early closes to the
 * end of the scope. The indicator tests drive the blinking by calling tick themselves, so they
 * depend on no clock.
 */
#include "screen/boxes.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "screen/input.h"
#include "screen_test.h"
#include "testing/memory_console.h"

namespace {

namespace keys = platform::keys;

using BoxTest = screen_testing::ScreenTest;

// --- text at a cell --------------------------------------------------------

TEST_F(BoxTest, PutTextWritesFromTheCellAndLeavesTheCursorAfterIt) {
  // One cell under the text gets its own attribute, so a routine that painted the whole text in
  // one colour would fail here.
  con.video().cells[4][11].attr = 0x1F;
  screen::put_text(4, 10, "abc");
  EXPECT_EQ(con.text(4, 10, 3), "abc");
  EXPECT_EQ(con.attr(4, 10), 0x07);
  EXPECT_EQ(con.attr(4, 11), 0x1F);
  EXPECT_EQ(platform::cursor_row(), 4);
  // Three characters from column 10 leave the cursor on column 13.
  EXPECT_EQ(platform::cursor_col(), 13);
}

TEST_F(BoxTest, WriteOverIsCutAtBothEdgesAndLeavesTheCursor) {
  // The screen is 80 columns wide, so from column 76 only four characters fit. From column -2 the
  // first two are lost and "c" lands on column 0.
  struct Case {
    int col;
    std::string text;
    int first;          // first column written
    std::string shown;  // from `first`
  } cases[] = {
      {76, "abcdef", 76, "abcd"},
      {-2, "abcdef", 0, "cdef"},
      {10, "", 10, ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.text + " at column " + std::to_string(t.col));
    fill_pattern();
    const platform::VideoState before = con.video();
    platform::set_cursor(2, 3);
    screen::write_over(7, t.col, t.text);
    EXPECT_EQ(con.text(7, t.first, static_cast<int>(t.shown.size())), t.shown);
    // The form without an attribute must leave the colours of the whole row alone, not only those
    // beside the text.
    for (int c = 0; c < platform::kCols; ++c) EXPECT_EQ(con.attr(7, c), before.cells[7][c].attr);
    screen::write_over(8, t.col, t.text, 0x4E);
    EXPECT_EQ(con.text(8, t.first, static_cast<int>(t.shown.size())), t.shown);
    for (std::size_t i = 0; i < t.shown.size(); ++i) EXPECT_EQ(con.attr(8, t.first + static_cast<int>(i)), 0x4E);
    EXPECT_EQ(platform::cursor_row(), 2);
    EXPECT_EQ(platform::cursor_col(), 3);
  }
  // A row off the screen writes nothing.
  fill_pattern();
  const platform::VideoState before = con.video();
  // The rows just past the two ends of 0 to 24, one with each form of write_over.
  screen::write_over(25, 0, "xyz", 0x70);
  screen::write_over(-1, 0, "xyz");
  EXPECT_TRUE(same_screen(before));
}

// --- the window that closes itself -----------------------------------------

TEST_F(BoxTest, ScopedWindowGivesTheScreenBackOnEveryWayOut) {
  fill_pattern();
  const platform::VideoState before = con.video();
  {
    screen::ScopedWindow win(3, 4, 5, 20, 0x17);
    ASSERT_TRUE(win);
    EXPECT_EQ(screen::top_window(), win.get());
    EXPECT_EQ(win->attribute, 0x17);
    // The frame is drawn over the blanked area, so the comparison after the scope also shows that
    // later drawing is undone.
    screen::draw_frame(win.get());
  }
  EXPECT_TRUE(same_screen(before));
  EXPECT_EQ(screen::top_window(), nullptr);

  // An exception on the way out.
  try {
    // This window covers all 25 rows and 80 columns, so the comparison below depends on each saved
    // cell coming back while the exception unwinds the scope.
    screen::ScopedWindow win(0, 0, 25, 80, 0x70);
    throw std::runtime_error("out");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(same_screen(before));

  // Closed early: the later close and the end of scope do nothing more.
  {
    screen::ScopedWindow win(10, 10, 3, 10, 0x17);
    EXPECT_EQ(win.close(), 1);
    EXPECT_EQ(win.close(), 0);
    EXPECT_FALSE(win);
    // The cell lies inside the closed window's area, rows 10 to 12 and columns 10 to 19. A second
    // restore at the end of the scope would wipe the Q out.
    screen::put_cell(11, 11, 'Q', 0x4E);  // written after the close: stays
  }
  EXPECT_EQ(con.ch(11, 11), 'Q');
}

TEST_F(BoxTest, ScopedWindowMovesAndAssignmentClosesTheOldOneFirst) {
  fill_pattern();
  const platform::VideoState before = con.video();
  screen::ScopedWindow a(2, 2, 4, 10, 0x17);
  // The raw pointer is kept to show that the move hands over the same window instead of opening
  // another.
  screen::TextWindow* raw = a.get();
  screen::ScopedWindow b(std::move(a));
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), raw);
  b = screen::ScopedWindow(15, 40, 4, 10, 0x70);  // the first window is given back
  // Width 10 from column 2 covers columns 2 to 11, the top row of the first window, which must
  // show the pattern again while the second window is open.
  for (int c = 2; c < 12; ++c) EXPECT_EQ(con.ch(2, c), before.cells[2][c].ch);
  EXPECT_EQ(con.attr(15, 40), 0x70);
  b.close();
  EXPECT_TRUE(same_screen(before));
  // A window open_window refuses is empty, and the routines ignore it.
  screen::ScopedWindow none(0, 0, 0, 10, 0x17);
  EXPECT_FALSE(none);
  screen::draw_frame(none.get());
  EXPECT_TRUE(same_screen(before));
}

// --- framed lines and message boxes ----------------------------------------

TEST_F(BoxTest, FramedLinesMakeTheAbandonAndWorkingBoxes) {
  const std::string lead(20, ' ');
  const std::vector<std::string> abandon =
      screen::framed_lines({"   FILE LRESOUT.DAT CANNOT BE OPENED   ", "          PLOTTING ABANDONED           ",
                            "       PRESS ENTER TO CONTINUE         "},
                           39, 20);
  // Three texts plus the top and bottom border make five lines. Each is 20 + 1 + 39 + 1 = 61
  // characters long: indent, border, inner width, border.
  ASSERT_EQ(abandon.size(), 5u);
  EXPECT_EQ(abandon[0], lead + "\xC9" + std::string(39, '\xCD') + "\xBB");
  EXPECT_EQ(abandon[1], lead + "\xBA   FILE LRESOUT.DAT CANNOT BE OPENED   \xBA");
  EXPECT_EQ(abandon[3], lead + "\xBA       PRESS ENTER TO CONTINUE         \xBA");
  EXPECT_EQ(abandon[4], lead + "\xC8" + std::string(39, '\xCD') + "\xBC");
  for (const std::string& line : abandon) EXPECT_EQ(line.size(), 61u);

  // Short texts are padded, long ones cut, to the inner width.
  const std::vector<std::string> small = screen::framed_lines({"ab", "abcdefgh"}, 5);
  // The literal is split because a hex escape takes in each hex digit that follows; "\xBAab" would
  // be read as one oversized character.
  EXPECT_EQ(small[1],
            "\xBA"
            "ab   \xBA");
  EXPECT_EQ(small[2],
            "\xBA"
            "abcde\xBA");

  // With an indent of 1 each line is 1 + 1 + 28 + 1 = 31 characters long, the width the indicator
  // test below relies on.
  const std::vector<std::string> working = screen::working_box_lines(1);
  const std::vector<std::string> expected = {
      " \xC9" + std::string(28, '\xCD') + "\xBB", " \xBA" + std::string(28, ' ') + "\xBA",
      " \xBA          working ...       \xBA",    " \xBA" + std::string(28, ' ') + "\xBA",
      " \xC8" + std::string(28, '\xCD') + "\xBC",
  };
  EXPECT_EQ(working, expected);
}

TEST_F(BoxTest, ShownLinesKeepTheAttributesUnlessOneIsGiven) {
  fill_pattern();
  const platform::VideoState before = con.video();
  // Indent 2 and inner width 8 give lines of 12 characters, so the box fills columns 0 to 11 of
  // rows 13 to 15.
  const std::vector<std::string> lines = screen::framed_lines({"FAILED"}, 8, 2);
  screen::show_lines(13, 0, lines);
  EXPECT_EQ(con.text(13, 0, 12), "  \xC9" + std::string(8, '\xCD') + "\xBB");
  EXPECT_EQ(con.text(14, 0, 12),
            "  \xBA"
            "FAILED  \xBA");
  EXPECT_EQ(con.text(15, 0, 12), "  \xC8" + std::string(8, '\xCD') + "\xBC");
  // Row 16 and column 12 are the first cells outside the box and must keep the pattern.
  EXPECT_EQ(con.ch(16, 0), before.cells[16][0].ch);
  for (int c = 0; c < 12; ++c) EXPECT_EQ(con.attr(14, c), before.cells[14][c].attr);
  EXPECT_EQ(con.ch(14, 12), before.cells[14][12].ch);

  // Blanking covers the same rows and columns, indent included, but this time sets the attribute
  // as well.
  screen::blank_lines(13, 0, lines, 0x07);
  for (int r = 13; r < 16; ++r) {
    EXPECT_EQ(con.text(r, 0, 12), std::string(12, ' '));
    EXPECT_EQ(con.attr(r, 11), 0x07);
    EXPECT_EQ(con.ch(r, 12), before.cells[r][12].ch);
  }
}

TEST_F(BoxTest, MessageBoxIsAFramedWindowWithItsLinesOnTheInnerRows) {
  fill_pattern();
  const platform::VideoState before = con.video();
  {
    // Height 5 from row 5 leaves the inner rows 6 to 8, so three of the four texts are shown and
    // the bottom border stays whole.
    const screen::ScopedWindow box =
        screen::open_message_box(5, 10, 5, 12, 0x17, {"one", "two", "three", "four"}, 0x70);
    ASSERT_TRUE(box);
    EXPECT_EQ(con.text(5, 10, 12), "\xC9" + std::string(10, '\xCD') + "\xBB");
    EXPECT_EQ(con.text(6, 10, 12),
              "\xBA"
              "one       \xBA");
    EXPECT_EQ(con.text(8, 10, 12),
              "\xBA"
              "three     \xBA");  // "four" has no row
    EXPECT_EQ(con.text(9, 10, 12), "\xC8" + std::string(10, '\xCD') + "\xBC");
    // The text attribute runs over columns 11 to 20 even behind the short "one", while the frame
    // at 10 and 21 keeps the window's own.
    EXPECT_EQ(con.attr(6, 11), 0x70);
    EXPECT_EQ(con.attr(6, 20), 0x70);  // the whole inner row
    EXPECT_EQ(con.attr(6, 10), 0x17);
    EXPECT_EQ(con.attr(6, 21), 0x17);
  }
  EXPECT_TRUE(same_screen(before));
  EXPECT_FALSE(screen::open_message_box(0, 0, 0, 12, 0x17, {"x"}, 0x70));
}

// --- the working indicator -------------------------------------------------

TEST_F(BoxTest, WorkingIndicatorBlinksWithTheCallersTicks) {
  screen::WorkingIndicator working(18, 0, screen::working_box_lines(1));
  const std::string middle = " \xBA          working ...       \xBA";
  const std::string blank(31, ' ');
  // Row 20 is the middle row of the five-row box starting at row 18, so this text tells when the
  // box is first drawn.
  screen::put_text(20, 0, "under the box");

  working.tick();  // not started: nothing
  EXPECT_EQ(con.text(20, 0, 13), "under the box");

  working.start();
  EXPECT_EQ(working.counter(), 1);
  EXPECT_EQ(con.text(20, 0, 13), "under the box");  // shown only after a second
  // w = 2, 3, 4: shown, blanked, shown.
  const bool shown_at[] = {true, false, true};
  // Each tick raises the counter before drawing: an even count shows the box, an odd one blanks
  // it.
  for (bool shown : shown_at) {
    working.tick();
    SCOPED_TRACE(working.counter());
    EXPECT_EQ(con.text(20, 0, 31), shown ? middle : blank);
    // The opposite corners, at row 18 column 1 and row 22 column 30, prove that the whole box
    // changes and not just its middle line.
    EXPECT_EQ(con.text(18, 1, 1), shown ? "\xC9" : " ");
    EXPECT_EQ(con.text(22, 30, 1), shown ? "\xBC" : " ");
  }
  EXPECT_EQ(con.ch(20, 31), ' ');  // nothing right of the box

  // The last tick left the box visible, so stop has to blank it and set the counter back to 1.
  working.stop();
  EXPECT_EQ(working.counter(), 1);
  EXPECT_FALSE(working.running());
  for (int r = 18; r <= 22; ++r) EXPECT_EQ(con.text(r, 0, 31), blank);
  working.tick();  // stopped: stays blank
  EXPECT_EQ(con.text(20, 0, 31), blank);
}

TEST_F(BoxTest, StoppingAnIndicatorThatNeverRanBlanksItsRowsInItsAttribute) {
  fill_pattern();
  screen::WorkingIndicator working(2, 40, screen::working_box_lines(), 0x4E);
  // Without an indent the box is 30 wide, so the blanked cells run from column 40 to 69, in the
  // indicator's attribute though nothing was ever shown.
  working.stop();
  for (int r = 2; r <= 6; ++r) {
    EXPECT_EQ(con.text(r, 40, 30), std::string(30, ' '));
    EXPECT_EQ(con.attr(r, 40), 0x4E);
    EXPECT_EQ(con.attr(r, 69), 0x4E);
  }
  // A stopped indicator can be started afterwards, and the first tick shows the box again.
  working.start();
  working.tick();
  EXPECT_EQ(con.text(4, 40, 30), "\xBA          working ...       \xBA");
  EXPECT_EQ(con.attr(4, 52), 0x4E);
}

// --- waiting for Enter ------------------------------------------------------

TEST_F(BoxTest, WaitForEnterDropsOtherKeysSilently) {
  for (platform::Key last : {keys::kEnter, keys::kPadEnter}) {
    // Four other keys come before Enter and one after it, so both skipping and stopping in time
    // are tested.
    con.push_keys({platform::key_for_char('x'), keys::kEsc, keys::kF1, platform::key_for_char(' '), last,
                   platform::key_for_char('y')});
    const int beeps = con.beeps();
    screen::wait_for_enter();
    EXPECT_EQ(con.beeps(), beeps);
    EXPECT_EQ(con.pending(), 1u);  // the key after Enter is left
    // Removes the left-over key, so that the second round starts with an empty queue.
    con.flush_keys();
  }
}

}  // namespace
