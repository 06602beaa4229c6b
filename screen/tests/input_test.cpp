/*
 * Drives menus, the yes/no box, field editors and the mouse with scripted input on an in-memory
 * console. A test queues its keys and mouse events first, then makes the blocking call, which
 * takes them in order and returns on a choice or an Esc. Afterwards the test compares the result,
 * the screen cells, the beeps and the cursor. The console also keeps a copy of the screen for each
 * key taken, which is how the look of a dialogue is checked while it is still waiting. Windows,
 * field texts and mouse state live in a shared screen context, whose reset is tested near the end.
 */
#include "screen/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "screen/context.h"
#include "screen/mouse.h"
#include "screen_test.h"
#include "testing/memory_console.h"
#include "testing/snap_console.h"

namespace {

namespace keys = platform::keys;

// Remembers the screen each time a key is taken, so that a test can look
// at a dialogue while it waits.
using SnapshotConsole = surge_testing::SnapConsole;

class InputTest : public screen_testing::ScreenTest {
 protected:
  std::vector<std::string> numbered(int n, int width) {
    std::vector<std::string> items;
    for (int i = 1; i <= n; ++i) {
      std::string s = "item " + std::to_string(i);
      // Padding each item to the inner width lets a test compare the complete row, blanks
      // included.
      s.resize(static_cast<std::size_t>(width), ' ');
      items.push_back(s);
    }
    return items;
  }
};

// ---- menus ------------------------------------------------------------

TEST_F(InputTest, MenuShowsItemsHighlightsTheFirstAndMovesWithTheArrows) {
  screen::TextWindow* w = screen::open_window(5, 20, 5, 12, 0x17);
  screen::draw_frame(w);
  const auto items = numbered(3, 10);
  con.push_keys({keys::kUp, keys::kDown, keys::kDown, keys::kDown, keys::kEnter});
  EXPECT_EQ(screen::menu_select(w, 3, items), 3);
  // The first copy dates from the first key read, so it shows the menu before a movement.
  const auto& first = con.snaps().front();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(SnapshotConsole::row_text(first, 6 + i, 21, 10), items[i]);
  // The highlight is the window's attribute with its two halves swapped: 0x17 becomes 0x71.
  EXPECT_EQ(first.cells[6][21].attr, 0x71);
  EXPECT_EQ(first.cells[6][30].attr, 0x71);
  EXPECT_EQ(first.cells[7][21].attr, 0x17);
  // Now: third highlighted, the others normal.
  EXPECT_EQ(con.attr(8, 21), 0x71);
  EXPECT_EQ(con.attr(6, 21), 0x17);
  EXPECT_EQ(con.attr(7, 21), 0x17);
  // Column 31 is the right frame, which must survive the repainting of the rows.
  EXPECT_EQ(con.ch(8, 31), 0xBA);
}

TEST_F(InputTest, MenuEscReturnsZeroAndOtherEnterCodesChoose) {
  screen::TextWindow* w = screen::open_window(5, 20, 4, 12, 0x17);
  const auto items = numbered(2, 10);
  con.push_keys({keys::kDown, keys::kEsc});
  // Esc gives 0 although the second item was highlighted.
  EXPECT_EQ(screen::menu_select(w, 2, items), 0);
  // The letter and the function key are skipped without a beep, and the keypad Enter chooses like
  // the main one.
  con.push_keys({platform::key_for_char('a'), keys::kF1, keys::kDown, keys::kPadEnter});
  EXPECT_EQ(screen::menu_select(w, 2, items), 2);
  EXPECT_EQ(con.beeps(), 0);
}

TEST_F(InputTest, MonochromeMenuUsesGreyAndReverse) {
  con.video().mode = 7;
  screen::TextWindow* w = screen::open_window(5, 20, 4, 12, 0x17);
  con.push_keys({keys::kDown, keys::kEnter});
  EXPECT_EQ(screen::menu_select(w, 2, numbered(2, 10)), 2);
  // In mode 7 the menu leaves the window's 0x17 aside and uses 0x70 for the highlight and 0x07 for
  // the rest.
  EXPECT_EQ(con.snaps()[0].cells[6][21].attr, 0x70);
  EXPECT_EQ(con.snaps()[0].cells[7][21].attr, 0x07);
  EXPECT_EQ(con.attr(6, 21), 0x07);
  EXPECT_EQ(con.attr(7, 21), 0x70);
}

TEST_F(InputTest, LongMenuScrollsDownAndBackUp) {
  // Height 12 leaves ten inner rows, 3 to 12, for twelve items, so the list has to scroll.
  screen::TextWindow* w = screen::open_window(2, 10, 12, 14, 0x17);
  screen::draw_frame(w);
  const auto items = numbered(12, 12);
  std::vector<platform::Key> script(9, keys::kDown);  // to the 10th row
  script.push_back(keys::kDown);                      // scrolls by one line
  script.push_back(keys::kEnter);
  con.push_keys(script);
  EXPECT_EQ(screen::menu_select(w, 12, items), 11);
  const auto& start = con.snaps().front();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(SnapshotConsole::row_text(start, 3 + i, 11, 12), items[i]);
  EXPECT_EQ(SnapshotConsole::row_text(start, 13, 10, 14), "\xC8" + std::string(12, '\xCD') + "\xBC");
  // Index 9 is the tenth key read, when nine Downs have been handled: item 10 is highlighted on
  // the last inner row and nothing has scrolled yet.
  const auto& before = con.snaps()[9];
  EXPECT_EQ(SnapshotConsole::row_text(before, 12, 11, 12), items[9]);
  EXPECT_EQ(before.cells[12][11].attr, 0x71);
  // One line of scrolling puts items 2 to 11 on the ten rows, with the highlight still on row 12.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(con.text(3 + i, 11, 12), items[i + 1]);
  EXPECT_EQ(con.attr(12, 11), 0x71);
  EXPECT_EQ(con.attr(11, 11), 0x17);
  EXPECT_EQ(con.text(13, 10, 14), "\xC8" + std::string(12, '\xCD') + "\xBC");

  // Back up past the top of the window: the list scrolls down again.
  con.clear_snaps();
  // Eleven Downs reach item 12 and eleven Ups return to item 1, so the list has to scroll in both
  // directions.
  std::vector<platform::Key> up(11, keys::kDown);
  up.insert(up.end(), 11, keys::kUp);
  up.push_back(keys::kEnter);
  con.push_keys(up);
  EXPECT_EQ(screen::menu_select(w, 12, items), 1);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(con.text(3 + i, 11, 12), items[i]);
  EXPECT_EQ(con.attr(3, 11), 0x71);
  // Scrolling down again must not drag the top frame along.
  EXPECT_EQ(con.text(2, 10, 14), "\xC9" + std::string(12, '\xCD') + "\xBB");
}

TEST_F(InputTest, MenuStartsOnAGivenItem) {
  screen::TextWindow* w = screen::open_window(2, 10, 12, 14, 0x17);
  screen::draw_frame(w);
  const auto items = numbered(12, 12);
  con.push_keys({keys::kUp, keys::kEnter});
  // The fourth argument is the starting item, counted from 1; a single Up from item 2 therefore
  // chooses item 1.
  EXPECT_EQ(screen::menu_select(w, 12, items, 2), 1);
  EXPECT_EQ(con.snaps().front().cells[4][11].attr, 0x71);
  EXPECT_EQ(con.snaps().front().cells[3][11].attr, 0x17);

  // Below the last inner row: the list starts scrolled, the item on that row.
  con.clear_snaps();
  con.push_keys({keys::kUp, keys::kEnter});
  EXPECT_EQ(screen::menu_select(w, 12, items, 12), 11);
  const auto& start = con.snaps().front();
  // With item 12 on the tenth row the first row shows item 3, which is index 2.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(SnapshotConsole::row_text(start, 3 + i, 11, 12), items[i + 2]) << i;
  EXPECT_EQ(start.cells[12][11].attr, 0x71);
  // The Up moves only the highlight, from row 12 to row 11; the list has no need to scroll.
  EXPECT_EQ(con.attr(11, 11), 0x71);

  // Out of range: the nearest item.
  con.push_keys({keys::kEnter});
  EXPECT_EQ(screen::menu_select(w, 3, items, 0), 1);
  con.push_keys({keys::kEnter});
  EXPECT_EQ(screen::menu_select(w, 3, items, 9), 3);
}

TEST_F(InputTest, MouseClicksOnFramesRowsAndTheRightButton) {
  // Window rows 5..10 (inner 6..9), columns 20..31.
  screen::TextWindow* w = screen::open_window(5, 20, 6, 12, 0x17);
  const auto items = numbered(4, 10);
  // Each case clicks from item 1. Two clicks on the bottom frame lead to item 3, and one on the
  // top frame then goes back to item 2. Row 8 is the third inner row and so item 3.
  struct Case {
    std::string what;
    std::vector<std::pair<int, int>> left_clicks;  // (row, col)
    int expected;
  } cases[] = {
      {"bottom frame acts as Down", {{10, 25}, {10, 25}}, 3},
      {"top frame acts as Up", {{10, 25}, {10, 25}, {5, 25}}, 2},
      {"a row with an item", {{8, 21}}, 3},
      {"the highlighted row", {{6, 30}}, 1},
      {"the frame columns do not count", {{8, 20}, {8, 31}}, 1},
      {"outside the window", {{12, 25}, {4, 25}}, 1},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    for (auto [r, c] : t.left_clicks) con.push_mouse(1, r, c);
    // The press at 0, 0 is outside the window: for the right button the position does not matter.
    con.push_mouse(2, 0, 0);  // right button chooses
    EXPECT_EQ(screen::menu_select(w, 4, items), t.expected);
    // Item 1 stands on row 6, so item n is on row 5 + n.
    EXPECT_EQ(con.attr(5 + t.expected, 21), 0x71);
    EXPECT_FALSE(con.pointer_visible());
  }
}

TEST_F(InputTest, ClickOnARowWithoutAnItemDoesNothing) {
  screen::TextWindow* w = screen::open_window(5, 20, 6, 12, 0x17);
  con.push_mouse(1, 9, 25);  // fourth inner row, only two items
  // A second click, on the row of item 2, shows that the menu went on working after the ignored
  // one.
  con.push_mouse(1, 7, 25);
  con.push_key(keys::kEnter);
  EXPECT_EQ(screen::menu_select(w, 2, numbered(2, 10)), 2);
  // The empty inner row must stay unpainted as well as unselectable.
  EXPECT_EQ(con.text(9, 21, 10), std::string(10, ' '));
}

TEST_F(InputTest, AHeldLeftButtonRepeatsAfterADelayAndARightPressChoosesOnce) {
  screen::TextWindow* w = screen::open_window(5, 20, 6, 12, 0x17);
  const auto items = numbered(20, 10);
  // A poll that finds nothing waits 10 ms of the console's clock.
  con.push_mouse(1, 10, 25, 40);  // 0.4 s on the bottom frame: shorter than the delay
  con.push_key(keys::kEnter);
  EXPECT_EQ(screen::menu_select(w, 20, items), 2);

  con.push_mouse(1, 10, 25, 150);  // 1.5 s: after the delay about ten steps a second
  con.push_key(keys::kEnter);
  const int reached = screen::menu_select(w, 20, items);
  // The range leaves room for the exact delay. If repeating began after 0.5 s, the remaining
  // second would add about ten steps to the first one and reach item 12.
  EXPECT_GE(reached, 10);
  EXPECT_LE(reached, 13);
  // Only four items fit, so the reached one must have been scrolled to the last inner row.
  EXPECT_EQ(con.text(9, 21, 10), items[reached - 1]);  // scrolled along

  con.push_mouse(2, 0, 0, 30);  // one right press held across two questions
  con.push_keys({keys::kDown, keys::kEnter});
  // The press answers the first question at once with item 1. The second must ignore the rest of
  // the same press and wait for Down and Enter.
  EXPECT_EQ(screen::menu_select(w, 20, items), 1);
  EXPECT_EQ(screen::menu_select(w, 20, items), 2) << "the held press answered a second question";
}

TEST_F(InputTest, KeyOrMouseNamesTheButtonsAndTestsTheRightOneFirst) {
  screen::TextWindow* w = screen::open_window(5, 20, 4, 12, 0x17);
  // This menu is run only for its side effect: it probes the mouse, so that the calls below look
  // at the buttons too.
  con.push_key(keys::kEsc);
  EXPECT_EQ(screen::menu_select(w, 2, numbered(2, 10)), 0);  // probes the mouse
  con.push_mouse(1, 3, 4);
  // The buttons are bits, left 1 and right 2, so 3 means both; the right one wins.
  con.push_mouse(3, 0, 0);  // both buttons
  con.push_mouse(2, 0, 0);
  con.push_key(keys::kF1);
  EXPECT_EQ(screen::read_key_or_mouse(), screen::kLeftButton);
  EXPECT_EQ(screen::read_key_or_mouse(), screen::kRightButton);
  EXPECT_EQ(screen::read_key_or_mouse(), screen::kRightButton);
  EXPECT_EQ(screen::read_key_or_mouse(), keys::kF1);
  EXPECT_EQ(screen::kLeftButton, 1);
  // 13 is also the carriage return code.
  EXPECT_EQ(screen::kRightButton, 13);
}

TEST_F(InputTest, PollingWaitsBetweenPolls) {
  screen::TextWindow* w = screen::open_window(5, 20, 4, 12, 0x17);
  // A resting pointer gives the menu nothing to act on, so the test clock moves only if the menu
  // waits between its polls.
  con.push_mouse(0, 6, 25, 5);  // the pointer rests there, no button, five polls
  con.push_key(keys::kEnter);
  const std::uint64_t start = con.now_ms();
  EXPECT_EQ(screen::menu_select(w, 2, numbered(2, 10)), 1);
  EXPECT_GE(con.now_ms() - start, 5u);
}

TEST_F(InputTest, WithoutAMouseTheMenusWorkWithKeys) {
  // The mouse has to be gone before the menu runs, since the result of the first probe is
  // remembered in the context.
  con.set_mouse_present(false);
  screen::TextWindow* w = screen::open_window(5, 20, 4, 12, 0x17);
  con.push_keys({keys::kDown, keys::kEnter});
  EXPECT_EQ(screen::menu_select(w, 2, numbered(2, 10)), 2);
  EXPECT_FALSE(con.pointer_visible());
}

TEST_F(InputTest, PointerIsShownWhileTheMenuWaits) {
  screen::TextWindow* w = screen::open_window(5, 20, 4, 12, 0x17);
  con.push_keys({keys::kDown, keys::kEnter});
  EXPECT_EQ(screen::menu_select(w, 2, numbered(2, 10)), 2);
  EXPECT_FALSE(con.pointer_visible());
  con.push_keys({keys::kEsc});
  EXPECT_EQ(screen::menu_select(w, 2, numbered(2, 10)), 0);
  EXPECT_FALSE(con.pointer_visible());
  // Three keys were read over the two menus, Down, Enter and Esc, and the pointer was visible at
  // each of them although it is hidden after each menu.
  EXPECT_EQ(con.pointers(), (std::vector<bool>{true, true, true}));
}

TEST_F(InputTest, YesNoBoxLooksRightAndAnswers) {
  struct Case {
    std::vector<platform::Key> script;
    screen::Answer expected;
  } cases[] = {
      {{keys::kEnter}, screen::Answer::kNo},
      {{keys::kDown, keys::kEnter}, screen::Answer::kYes},
      {{keys::kDown, keys::kEsc}, screen::Answer::kEsc},
  };
  for (const Case& t : cases) {
    con.clear_snaps();
    con.push_keys(t.script);
    const platform::VideoState before = con.video();
    EXPECT_EQ(screen::ask_yes_no(10, 30, "Save?"), t.expected);
    const auto& v = con.snaps().front();
    // The title is centred on the 14-wide frame: 30 + 7 - 2 puts it at column 35.
    EXPECT_EQ(SnapshotConsole::row_text(v, 10, 30, 14), "\xC9\xCD\xCD\xCD\xCDSave?\xCD\xCD\xCD\xBB");
    EXPECT_EQ(SnapshotConsole::row_text(v, 11, 30, 14), "\xBA     NO     \xBA");
    EXPECT_EQ(SnapshotConsole::row_text(v, 12, 30, 14), "\xBA     YES    \xBA");
    EXPECT_EQ(v.cells[11][31].attr, 0x71);
    EXPECT_EQ(v.cells[12][31].attr, 0x17);
    EXPECT_EQ(v.cells[10][35].attr, 0x17);
    // A start line of 0x20 means the cursor is hidden while the box waits.
    EXPECT_EQ(v.cursor_start, 0x20);
    EXPECT_EQ(con.text(10, 30, 14), SnapshotConsole::row_text(before, 10, 30, 14));
    EXPECT_EQ(screen::top_window(), nullptr);
  }
}

// ---- field editors ----------------------------------------------------

class FieldTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    // Field cells get an attribute unlike the default, so a test can see whether an editor keeps
    // it. The cursor is placed as well, because the editors work from where it stands.
    for (int c = 0; c < 20; ++c) con.video().cells[4][10 + c].attr = 0x70;
    platform::set_cursor(4, 10);
  }
};

TEST_F(FieldTest, EnterAtOnceKeepsTheShownValue) {
  std::string buf = "12.5";
  con.push_key(keys::kEnter);
  // The field is 6 wide; the check below reads a seventh cell to catch writing past its end.
  EXPECT_EQ(screen::edit_number(buf, 6), keys::kEnter);
  EXPECT_EQ(buf, "12.5");
  EXPECT_EQ(con.text(4, 10, 7), "12.5   ");
  EXPECT_EQ(con.attr(4, 10), 0x70);
  EXPECT_EQ(con.beeps(), 0);
}

// Each case starts with "old" in the buffer. The first key typed replaces that text even when it
// is refused, while Enter or Esc pressed at once keeps it.
TEST_F(FieldTest, NumberEditorKeys) {
  struct Case {
    std::string what;
    std::vector<platform::Key> script;
    std::string buf;
    std::string shown;  // 6 cells of the field and one after
    int beeps;
  } cases[] = {
      {"x first blanks and beeps", {'x', '7', keys::kEnter}, "7", "7      ", 1},
      {"e is not a digit", {'1', 'e', '5', keys::kEnter}, "15", "15     ", 1},
      {"signs and point", {'-', '.', '5', '+', keys::kEnter}, "-.5+", "-.5+   ", 0},
      {"backspace on empty beeps", {'1', keys::kBackspace, keys::kBackspace, '2', keys::kEnter}, "2", "2      ", 1},
      {"tab empties", {'1', '2', keys::kTab, '3', keys::kEnter}, "3", "3      ", 0},
      {"full field beeps", {'1', '2', '3', '4', '5', '6', '7', keys::kEnter}, "123456", "123456 ", 1},
      {"esc after typing", {'9', keys::kEsc}, "9", "9      ", 0},
      {"esc at once", {keys::kEsc}, "old", "old    ", 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // A fresh console for each case starts the beep count at zero and leaves no keys or cells from
    // the case before.
    SnapshotConsole c;
    for (int col = 0; col < 20; ++col) c.video().cells[4][10 + col].attr = 0x70;
    platform::set_console(&c);
    platform::set_cursor(4, 10);
    std::string buf = "old";
    // Codes below 0x100 in the script are plain characters and have to be turned into key codes;
    // the named keys pass unchanged.
    for (platform::Key k : t.script) c.push_key(k < 0x100 ? platform::key_for_char(static_cast<char>(k)) : k);
    const platform::Key end = screen::edit_number(buf, 6);
    EXPECT_EQ(end, t.script.back());
    EXPECT_EQ(buf, t.buf);
    EXPECT_EQ(c.text(4, 10, 7), t.shown);
    EXPECT_EQ(c.beeps(), t.beeps);
    EXPECT_EQ(c.attr(4, 10), 0x70);
    // The fixture's console must be put back before the local one goes out of scope, or the
    // platform layer would hold a dangling pointer.
    platform::set_console(&con);
  }
}

TEST_F(FieldTest, TwoWideFieldTakesTwoCharacters) {
  std::string buf = "3";
  con.type("123");
  con.push_key(keys::kEnter);
  EXPECT_EQ(screen::edit_number(buf, 2), keys::kEnter);
  EXPECT_EQ(buf, "12");
  EXPECT_EQ(con.beeps(), 1);
  EXPECT_EQ(con.text(4, 10, 3), "12 ");
  // The refused third character moves nothing: two characters from column 10 leave the cursor on
  // 12.
  EXPECT_EQ(platform::cursor_col(), 12);
}

TEST_F(FieldTest, TextEditorStartsEmptyAndTakesBlankToLowerZ) {
  std::string buf = "previous";
  // "{" comes directly after "z" in ASCII, so it and "~" are refused with one beep each. Backspace
  // then removes the z and q takes its place.
  con.type("A z{~");
  con.push_key(keys::kBackspace);
  con.type("q");
  con.push_key(keys::kEnter);
  EXPECT_EQ(screen::edit_text(buf, 8), keys::kEnter);
  EXPECT_EQ(buf, "A q");
  EXPECT_EQ(con.beeps(), 2);
  buf = "previous";
  con.push_key(keys::kEnter);
  EXPECT_EQ(screen::edit_text(buf, 8), keys::kEnter);
  // Unlike the number editor, this one does not keep the old text when Enter is pressed at once.
  EXPECT_EQ(buf, "");
}

TEST_F(FieldTest, ShowFieldCutsToTheWidthAndKeepsAttributes) {
  platform::set_cursor(4, 12);
  con.video().cells[4][10] = platform::Cell{'#', 0x07};
  screen::show_field("abcdefgh", 5);
  // The text starts at the cursor, column 12, and takes five cells; the cells at 10, 11 and 17 are
  // untouched. The literal is split so that the letters are not read as part of the hex escape.
  EXPECT_EQ(con.text(4, 10, 8),
            "#\x20"
            "abcde ");
  EXPECT_EQ(con.attr(4, 13), 0x70);
  screen::show_field("z", 5);
  // A shorter value blanks the rest of the field, so nothing of "abcde" remains.
  EXPECT_EQ(con.text(4, 12, 6), "z     ");
  EXPECT_EQ(platform::cursor_col(), 12);
}

TEST_F(FieldTest, WindowInputRunsToTheCellBeforeTheFrame) {
  screen::TextWindow* w = screen::open_window(10, 10, 5, 12, 0x17);  // inner columns 11..20
  screen::draw_frame(w);
  screen::window_print(w, "Name:", 0x17);
  // The hardware cursor is moved away from the window, to show that the input takes its position
  // from the window cursor and restores this one.
  platform::set_cursor(1, 1);
  std::string buf;
  con.type("abcdefgh");
  con.push_key(keys::kEnter);
  EXPECT_EQ(screen::window_input(w, buf), keys::kEnter);
  // "Name:" takes columns 11 to 15, so five cells are left before the frame and three of the eight
  // letters beep.
  EXPECT_EQ(buf, "abcde");  // columns 16..20
  EXPECT_EQ(con.beeps(), 3);
  EXPECT_EQ(con.text(11, 11, 11), "Name:abcde\xBA");
  // The input ends its line: the next print starts on the second inner row.
  EXPECT_EQ(w->cursor_row, 2);
  EXPECT_EQ(w->cursor_col, 1);
  EXPECT_EQ(platform::cursor_row(), 1);
  EXPECT_EQ(platform::cursor_col(), 1);
}

// The typed text is cut to a whole number and held within 16 bits, so 99999 becomes 32767. A lone
// sign counts as no number and keeps the old value, as Esc does, but after Esc the typed text
// stays on the screen.
TEST_F(FieldTest, IntegerField) {
  struct Case {
    std::string typed;  // empty: Enter at once
    platform::Key end;
    std::int16_t start, value;
    int ret;
    std::string shown;
  } cases[] = {
      {"", keys::kEnter, 5, 5, keys::kEnter, "5     "},
      {"-42", keys::kEnter, 5, -42, keys::kEnter, "-42   "},
      {"12.7", keys::kEnter, 5, 12, keys::kEnter, "12    "},
      {"-", keys::kEnter, 5, 5, keys::kEnter, "5     "},
      {"99999", keys::kEnter, 5, 32767, keys::kEnter, "32767 "},
      {"-99999", keys::kEnter, 5, -32768, keys::kEnter, "-32768"},
      {"7", keys::kEsc, 5, 5, 0, "7     "},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.typed);
    std::string buf;
    std::int16_t v = t.start;
    platform::set_cursor(4, 10);
    con.type(t.typed);
    con.push_key(t.end);
    EXPECT_EQ(screen::input_int(buf, 6, &v), t.ret);
    EXPECT_EQ(v, t.value);
    EXPECT_EQ(con.text(4, 10, 6), t.shown);
    // The cursor is back at the start of the field only when the value was accepted.
    if (t.ret) {
      EXPECT_EQ(platform::cursor_col(), 10);
    }
  }
}

// The value is written with six decimals and then cut, not rounded: -3.250000 in four cells gives
// "-3.2".
TEST_F(FieldTest, RealFieldShowsTheFixedTextCutToItsWidth) {
  struct Case {
    float value;
    int width;
    std::string shown;
  } cases[] = {{250.5f, 7, "250.500"}, {0.00001f, 7, "0.00001"}, {0.0f, 10, "0.000000  "}, {-3.25f, 4, "-3.2"}};
  for (const Case& t : cases) {
    SCOPED_TRACE(t.shown);
    std::string buf;
    float v = t.value;
    platform::set_cursor(4, 10);
    con.push_key(keys::kEnter);
    EXPECT_EQ(screen::input_real(buf, t.width, &v, -1e7, 1e7), keys::kEnter);
    // Enter at once must not read the shortened text back, or -3.25 would turn into -3.2.
    EXPECT_EQ(v, t.value);
    EXPECT_EQ(con.text(4, 10, t.width), t.shown);
  }
}

TEST_F(FieldTest, RealFieldRejectsOutOfRangeValuesAndShowsThem) {
  std::string buf;
  float v = 5.0f;
  // 0 lies below the lower bound of 1e-6, so it is refused with a beep and the call keeps waiting.
  con.type("0");
  con.push_key(keys::kEnter);
  // The field now shows the refused 0; Enter again is refused again.
  con.push_key(keys::kEnter);
  con.type("10000000");
  con.push_key(keys::kEnter);
  EXPECT_EQ(screen::input_real(buf, 8, &v, 1e-6, 1e7), keys::kEnter);
  EXPECT_EQ(v, 1e7f);
  EXPECT_EQ(con.beeps(), 2);
  // What the field showed when the second Enter was read.
  EXPECT_EQ(SnapshotConsole::row_text(con.snaps()[2], 4, 10, 8), "0.000000");
  // The accepted value equals the upper bound and fills all eight cells.
  EXPECT_EQ(con.text(4, 10, 8), "10000000");
  EXPECT_EQ(platform::cursor_col(), 10);
}

// The bounds themselves are accepted, while a value beyond them is refused with a beep and leaves
// the editor waiting, hence the extra Esc. That Esc returns 0 and the variable keeps its 5.
TEST_F(FieldTest, RealFieldBoundsAreInclusiveAndEscKeepsTheOldValue) {
  struct Case {
    std::string typed;  // then Enter
    bool then_esc;      // a refused value abandoned with Esc
    int ret;
    float value;
    int beeps;
  } cases[] = {
      {"0.000001", false, keys::kEnter, 1e-6f, 0},
      {"10000000", false, keys::kEnter, 1e7f, 0},
      {"+2.5", false, keys::kEnter, 2.5f, 0},
      {"-", false, keys::kEnter, 5.0f, 0},
      {"10000001", true, 0, 5.0f, 1},
      {"-1", true, 0, 5.0f, 1},
      {"1" + std::string(40, '0'), true, 0, 5.0f, 1},  // beyond single precision
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.typed);
    SnapshotConsole c;
    platform::set_console(&c);
    platform::set_cursor(4, 10);
    std::string buf;
    float v = 5.0f;
    c.type(t.typed);
    c.push_key(keys::kEnter);
    if (t.then_esc) c.push_key(keys::kEsc);
    // A 1 with forty zeros is more than a float can hold, about 3.4e38. Its upper bound is raised
    // to 1e300 so that the refusal comes from the float limit and not from the range.
    EXPECT_EQ(screen::input_real(buf, 45, &v, 1e-6, t.typed.size() > 20 ? 1e300 : 1e7), t.ret);
    EXPECT_EQ(v, t.value);
    EXPECT_EQ(c.beeps(), t.beeps);
    platform::set_console(&con);
  }
}

TEST_F(FieldTest, FieldBuffersAreThreeSeparateTexts) {
  screen::field_buffer(1) = "one";
  screen::field_buffer(2) = "two";
  screen::field_buffer(3) = "three";
  // The texts are read only after all three are set; with shared storage the first two would show
  // "three".
  EXPECT_EQ(screen::field_buffer(1), "one");
  EXPECT_EQ(screen::field_buffer(2), "two");
  EXPECT_EQ(screen::field_buffer(3), "three");
}

// ---- the screen context ----------------------------------------------------

TEST_F(InputTest, ResettingTheContextForgetsWindowsMouseAndBuffers) {
  screen::field_buffer(2) = "typed";
  screen::TextWindow* w = screen::open_window(5, 20, 4, 12, 0x17);
  con.push_key(keys::kEsc);
  // Running a menu is what probes the mouse, so the context now holds a window, a buffer text and
  // a mouse state to forget.
  EXPECT_EQ(screen::menu_select(w, 2, numbered(2, 10)), 0);
  EXPECT_TRUE(screen::context().mouse.probed());
  screen::open_window(0, 0, 3, 10, 0x70);
  const platform::VideoState before = con.video();

  screen::reset_context();
  EXPECT_EQ(screen::top_window(), nullptr);
  // Two windows were still open, yet the screen stays as it was: a reset drops the stack without
  // restoring cells.
  EXPECT_TRUE(same_screen(before));  // nothing written back
  EXPECT_EQ(screen::field_buffer(2), "");
  EXPECT_FALSE(screen::context().mouse.probed());

  // The next menu probes a mouse that has gone meanwhile.
  con.set_mouse_present(false);
  screen::TextWindow* again = screen::open_window(5, 20, 4, 12, 0x17);
  // If this right press were seen it would choose item 1; the result 2 proves that only the keys
  // counted.
  con.push_mouse(2, 0, 0);  // never seen without a mouse
  con.push_keys({keys::kDown, keys::kEnter});
  EXPECT_EQ(screen::menu_select(again, 2, numbered(2, 10)), 2);
  EXPECT_TRUE(screen::context().mouse.probed());
  // Probed and present are separate facts: the search was made and found no mouse.
  EXPECT_FALSE(screen::context().mouse.present());
}

TEST_F(InputTest, MouseTellsTheDriverOnlyWhatChanges) {
  // Counts the driver calls and still passes them on, so that the pointer state of the base
  // console stays correct.
  struct CountingConsole : surge_testing::SnapConsole {
    void mouse_show() override {
      ++shows;
      SnapConsole::mouse_show();
    }
    void mouse_hide() override {
      ++hides;
      SnapConsole::mouse_hide();
    }
    int shows = 0;
    int hides = 0;
  };
  for (bool present : {true, false}) {
    SCOPED_TRACE(present);
    CountingConsole c;
    c.set_mouse_present(present);
    platform::set_console(&c);
    screen::Mouse m;
    EXPECT_FALSE(m.probed());
    // The probe shows the pointer itself when a mouse is found, which is the first of the two
    // expected show calls.
    m.probe();
    EXPECT_TRUE(m.probed());
    EXPECT_EQ(m.present(), present);
    EXPECT_EQ(m.shown(), present);
    m.show();
    m.hide();
    m.hide();
    m.show();
    // After the probe, show changes nothing, the first hide counts, the second does not, and the
    // last show is the second call. Without a mouse the driver is never called.
    EXPECT_EQ(c.shows, present ? 2 : 0);
    EXPECT_EQ(c.hides, present ? 1 : 0);
    EXPECT_EQ(c.pointer_visible(), present);
    platform::set_console(&con);
  }
}

}  // namespace
