// The configuration form on the memory console, in a temporary folder.
#include "config/config_form.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "screen/context.h"
#include "testing/snap_console.h"
#include "testing/temp_folder_test.h"

namespace {

namespace keys = platform::keys;
using SnapConsole = surge_testing::SnapConsole;

// The form's lines are on rows 5..14 from column 10, ACCEPT on row 15.
constexpr int kFirstLineRow = 5;
constexpr int kLineCol = 10;
constexpr int kValueCol = kLineCol + 38;

std::string ten(const std::vector<int>& v) {
  std::string s;
  for (int x : v) s += std::to_string(x) + "\r\n";
  return s;
}

class ConfigForm : public surge_testing::TempFolderTest<SnapConsole> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    screen::reset_context();
  }
  // Down to line `line` (1..11) from line `from`.
  void go(int from, int line) {
    for (; from < line; ++from) con.push_key(keys::kDown);
    for (; from > line; --from) con.push_key(keys::kUp);
  }
  // Line `line` changed to the `choice`-th value of its menu, which starts
  // on the value shown (`shown`, 1-based); the bar stays on the line.
  void change(int from, int line, int shown, int choice) {
    go(from, line);
    con.enter();
    for (; shown < choice; ++shown) con.push_key(keys::kDown);
    for (; shown > choice; --shown) con.push_key(keys::kUp);
    con.enter();
  }
  void accept(int from) {
    go(from, 11);
    con.enter();
  }
  std::string value_on(const platform::VideoState& v, int line) const {
    return SnapConsole::row_text(v, kFirstLineRow + line - 1, kValueCol, 21);
  }
};

TEST_F(ConfigForm, LabelsAreThoseOfTheForms) {
  struct Case {
    int index;
    std::vector<std::string> labels;
  } const cases[] = {
      {0, {"two-colour 640 x 200", "Hercules 720 x 348"}},
      {1, {"none", "on COM1 (serial port)"}},
      {2, {"(\xE6H)", "(nH)", "(pH)"}},
      {3, {"(nF)", "(pF)"}},
      {4, {"(\xE6s)", "(ns)", "(ps)"}},
      {5, {"( m)", "(mm)", "(\xE6m)"}},
      {6, {"( A)", "(mA)", "(\xE6\x41)"}},
      {7, {"( V)", "(mV)"}},
      {8, {"( \xEA)", "(k\xEA)"}},
      {9, {"( S)", "(mS)"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> got;
    long value = 1;
    for (const config::Choice& ch : config::choices_of(c.index)) {
      got.push_back(ch.label);
      EXPECT_EQ(ch.value, c.index == 0 && value == 2 ? 3 : value) << c.index;
      ++value;
    }
    EXPECT_EQ(got, c.labels) << "line " << c.index + 1;
  }
  EXPECT_EQ(config::label_of(0, 2), "two-colour 640 x 200");
  EXPECT_EQ(config::label_of(0, 4), "");
  EXPECT_EQ(config::label_of(3, 3), "");
}

TEST_F(ConfigForm, WithoutConfigDatTheDefaultsAreShownAndEscWritesNothing) {
  con.esc();
  EXPECT_EQ(config::configure(), 0);
  EXPECT_FALSE(exists("config.dat"));
  EXPECT_EQ(con.pending(), 0u);
  const platform::VideoState& v = con.snaps().front();
  EXPECT_EQ(SnapConsole::row_text(v, 1, 30, 19), "** CONFIGURATION **");
  EXPECT_NE(SnapConsole::row_text(v, 2).find("NO CONFIG.DAT YET: THE DEFAULTS ARE SHOWN"), std::string::npos);
  const char* const shown[] = {
      "two-colour 640 x 200", "none", "(nH)", "(pF)", "(ns)", "(mm)", "(mA)", "(mV)", "( \xEA)", "( S)"};
  for (int line = 1; line <= 10; ++line)
    EXPECT_EQ(value_on(v, line).substr(0, std::string(shown[line - 1]).size()), shown[line - 1]) << line;
  EXPECT_EQ(SnapConsole::row_text(v, kFirstLineRow, kLineCol, 32), "  1  Display of the monochrome p");
  EXPECT_EQ(SnapConsole::row_text(v, 14, kLineCol, 4), " 10 ");
  // The frame, the bar on line 1, ACCEPT below the values.
  EXPECT_EQ(v.cells[4][9].ch, 0xC9);
  EXPECT_EQ(v.cells[16][70].ch, 0xBC);
  EXPECT_EQ(v.cells[5][10].attr, 0x71);
  EXPECT_EQ(v.cells[6][10].attr, 0x17);
  EXPECT_NE(SnapConsole::row_text(v, 15, 10, 60).find("ACCEPT: WRITE CONFIG.DAT"), std::string::npos);
  // No question when nothing was changed; the screen is left cleared.
  for (const auto& s : con.snaps()) EXPECT_EQ(SnapConsole::row_text(s, 18, 33, 14).find("Exit?"), std::string::npos);
  EXPECT_EQ(con.text(5), std::string(80, ' '));
}

TEST_F(ConfigForm, EveryListStaysClearOfTheFormsFrame) {
  // The form's frame is rows 4..16, columns 9..70.  Every line's list,
  // whatever value it starts on, leaves that frame and the ring of cells
  // just inside it as they were: it neither covers nor touches them.
  constexpr int kTop = 4, kBottom = 16, kLeft = 9, kRight = 70;
  auto on_ring = [&](int r, int c) {
    const bool rows = r >= kTop && r <= kBottom, cols = c >= kLeft && c <= kRight;
    return (rows && (c <= kLeft + 1 || c >= kRight - 1)) || (cols && (r <= kTop + 1 || r >= kBottom - 1));
  };
  for (int line = 1; line <= 10; ++line) {
    const std::vector<config::Choice> choices = config::choices_of(line - 1);
    for (std::size_t shown = 0; shown < choices.size(); ++shown) {
      std::vector<int> values = {1, 1, 2, 2, 2, 2, 2, 2, 1, 1};
      values[static_cast<std::size_t>(line - 1)] = static_cast<int>(choices[shown].value);
      write_file("config.dat", ten(values));
      screen::reset_context();
      con.clear_snaps();
      go(1, line);
      con.enter();
      con.esc();  // the list: the value stays
      con.esc();  // the form, unchanged: no question
      ASSERT_EQ(config::configure(), 0);
      ASSERT_EQ(con.pending(), 0u);
      const std::string what = "line " + std::to_string(line) + " on " + choices[shown].label;
      const platform::VideoState& form = con.snaps().front();
      const platform::VideoState& list = con.snaps()[static_cast<std::size_t>(line)];
      for (int r = 0; r < platform::kRows; ++r)
        for (int c = 0; c < platform::kCols; ++c)
          if (on_ring(r, c)) {
            ASSERT_EQ(list.cells[r][c].ch, form.cells[r][c].ch) << what << " at " << r << ", " << c;
          }
      // The list itself: its frame inside the form, its labels in order,
      // the bar on the value the line shows.
      int top = -1, left = -1;
      for (int r = kTop + 2; r < kBottom - 1 && top < 0; ++r)
        for (int c = kLeft + 2; c < kRight - 1 && top < 0; ++c)
          if (list.cells[r][c].ch == 0xC9) top = r, left = c;
      ASSERT_GE(top, 0) << what;
      std::size_t width = 0;
      for (const config::Choice& ch : choices) width = std::max(width, ch.label.size());
      const int right = left + static_cast<int>(width) + 3, bottom = top + static_cast<int>(choices.size()) + 1;
      EXPECT_EQ(list.cells[top][right].ch, 0xBB) << what;
      EXPECT_EQ(list.cells[bottom][left].ch, 0xC8) << what;
      EXPECT_EQ(list.cells[bottom][right].ch, 0xBC) << what;
      for (std::size_t k = 0; k < choices.size(); ++k) {
        const int row = top + 1 + static_cast<int>(k);
        EXPECT_EQ(SnapConsole::row_text(list, row, left + 2, static_cast<int>(choices[k].label.size())),
                  choices[k].label)
            << what;
        EXPECT_EQ(list.cells[row][left + 2].attr, k == shown ? 0x71 : 0x17) << what << ", item " << k + 1;
      }
    }
  }
}

TEST_F(ConfigForm, ChangedValuesAreWrittenWholeOnAcceptance) {
  write_file("CONFIG.DAT", ten({1, 2, 3, 1, 2, 3, 3, 1, 2, 2}));
  change(1, 5, 2, 1);  // time: ns -> us
  change(5, 1, 1, 2);  // display: Hercules
  change(1, 9, 2, 1);  // resistance: kohm -> ohm
  accept(9);
  EXPECT_EQ(config::configure(), 1);
  EXPECT_EQ(con.pending(), 0u);
  // The file of the other case was the one replaced.
  EXPECT_FALSE(exists("config.dat") && exists("CONFIG.DAT") &&
               !std::filesystem::equivalent("config.dat", "CONFIG.DAT"));
  EXPECT_EQ(read_file("CONFIG.DAT"), ten({3, 2, 3, 1, 1, 3, 3, 1, 1, 2}));
  // The time menu opened over the value column, on "(ns)" highlighted on the line's row.
  const platform::VideoState* menu = con.find(kFirstLineRow + 4, kValueCol, "(ns)");
  ASSERT_NE(menu, nullptr);
  const platform::VideoState& first_menu = con.snaps()[5];
  EXPECT_EQ(SnapConsole::row_text(first_menu, 8, kValueCol, 4), "(\xE6s)");
  EXPECT_EQ(SnapConsole::row_text(first_menu, 9, kValueCol, 4), "(ns)");
  EXPECT_EQ(SnapConsole::row_text(first_menu, 10, kValueCol, 4), "(ps)");
  EXPECT_EQ(first_menu.cells[9][kValueCol].attr, 0x71);
  EXPECT_EQ(first_menu.cells[7][kValueCol - 2].ch, 0xC9);
  // After the change the form shows the micro sign on the time line, the bar on it.
  const platform::VideoState& after = con.snaps()[7];
  EXPECT_EQ(value_on(after, 5).substr(0, 4), "(\xE6s)");
  EXPECT_EQ(after.cells[9][10].attr, 0x71);
}

TEST_F(ConfigForm, AShortOrWrongFileStartsFromDefaultsWhereItFails) {
  // Display 2 (two-colour) kept, plotter 7 and selector 9 of the length
  // not offered, the file ends after value 6.
  write_file("config.dat", "2\r\n7\r\n1\r\n1\r\n3\r\n9\r\n");
  accept(1);
  EXPECT_EQ(config::configure(), 1);
  EXPECT_EQ(read_file("config.dat"), ten({2, 1, 1, 1, 3, 2, 2, 2, 1, 1}));
  EXPECT_NE(SnapConsole::row_text(con.snaps().front(), 2).find("MISSING OR INVALID"), std::string::npos);
}

TEST_F(ConfigForm, TwoColourChosenAgainKeepsTheValueTheFileHad) {
  write_file("config.dat", ten({2, 2, 2, 2, 2, 2, 2, 2, 1, 1}));
  change(1, 1, 1, 1);
  change(1, 2, 2, 1);  // plotter: none
  accept(2);
  EXPECT_EQ(config::configure(), 1);
  EXPECT_EQ(read_file("config.dat"), ten({2, 1, 2, 2, 2, 2, 2, 2, 1, 1}));
  EXPECT_EQ(SnapConsole::row_text(con.snaps().front(), 2), std::string(80, ' '));
}

TEST_F(ConfigForm, EscAfterAChangeAsksAndNoGoesBackToTheForm) {
  const std::string before = ten({1, 1, 2, 2, 2, 2, 2, 2, 1, 1});
  write_file("config.dat", before);
  change(1, 6, 2, 3);  // length: um
  con.esc();
  con.no();  // Exit? NO: the form again, the bar on line 6
  con.esc();
  con.yes();  // Exit? YES
  EXPECT_EQ(config::configure(), 0);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(read_file("config.dat"), before);
  const auto exits = con.find_all(18, 33,
                                  "\xC9\xCD\xCD\xCD\xCD"
                                  "Exit?");
  ASSERT_FALSE(exits.empty());
  const platform::VideoState& back = con.snaps()[con.snaps().size() - 3];
  EXPECT_EQ(back.cells[10][10].attr, 0x71);
  EXPECT_EQ(value_on(back, 6).substr(0, 4), "(\xE6m)");

  // Esc in a value's menu keeps the value; changed back means unchanged.
  screen::reset_context();
  con.clear_snaps();
  change(1, 3, 2, 1);
  change(3, 3, 1, 2);
  go(3, 4);
  con.enter();
  con.esc();
  con.esc();
  EXPECT_EQ(config::configure(), 0);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_TRUE(con.find_all(18, 33,
                           "\xC9\xCD\xCD\xCD\xCD"
                           "Exit?")
                  .empty());
}

TEST_F(ConfigForm, AFileThatCannotBeWrittenIsSaidAndTheFormStays) {
  std::filesystem::create_directory("config.dat");
  accept(1);
  con.esc();
  EXPECT_EQ(config::configure(), 0);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(con.beeps(), 2);
  EXPECT_NE(SnapConsole::row_text(con.snaps().back(), 2).find("** CANNOT WRITE CONFIG.DAT **"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory("config.dat"));
}

TEST_F(ConfigForm, TheMouseMovesTheBarAndTheRightButtonChooses) {
  con.set_mouse_present(true);
  con.push_mouse(1, kFirstLineRow + 7, 30);  // line 8, voltage
  con.push_mouse(2, kFirstLineRow + 7, 30);
  // The voltage menu shows (mV) on the line's row, ( V) above it.
  con.push_mouse(1, kFirstLineRow + 6, kValueCol);
  con.push_mouse(2, kFirstLineRow + 6, kValueCol);
  con.push_mouse(1, 15, 30);  // ACCEPT
  con.push_mouse(2, 15, 30);
  EXPECT_EQ(config::configure(), 1);
  EXPECT_EQ(read_file("config.dat"), ten({1, 1, 2, 2, 2, 2, 2, 1, 1, 1}));
}

}  // namespace
