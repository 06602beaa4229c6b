// The scale and title dialogs through the key loop: the A/m question, the
// manual form with its prefilled fields and keys, the swap and the
// closeness test, Escape at the exit prompt, the title line.
#include "plotter/dialogs.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/keys.h"
#include "plot_rig.h"
#include "plotter/trcview.h"

namespace plotter {
namespace {

namespace keys = platform::keys;

TEST(ShortestText, ReadsBackAsTheSameSingleAndFitsTheField) {
  const struct {
    float v;
    const char* text;
  } cases[] = {
      {0, " 0"},
      {-0.0f, " 0"},
      {2.5f, " 2.5"},
      {-1.5f, "-1.5"},
      {4e-8f, " 4E-08"},
      {3.7e-8f, " 3.7E-08"},
      {1e6f, " 1E+06"},
      {100, " 100"},
      {0.001f, " 0.001"},
      {0.3f, " 0.3"},
      {123456.7f, " 123456.7"},
      {-2e-9f, "-2E-09"},
      {FLT_MAX, " 3.4028235E+38"},
      {1.00329696e-10f, " 100329696E-18"},  // nine digits
      {-1.00329696e-10f, "-100329696E-18"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortest_text(c.v), c.text) << c.v;
  // Any single: the text is at most 14 characters and reads back exactly.
  std::uint32_t bits = 12345;
  for (int i = 0; i < 200000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float v;
    std::memcpy(&v, &bits, sizeof v);
    if (!std::isfinite(v)) continue;
    const std::string s = shortest_text(v);
    ASSERT_LE(s.size(), 14u) << v;
    ASSERT_TRUE(s[0] == ' ' || s[0] == '-') << s;
    ASSERT_EQ(field_value(s), v) << s;
  }
}

TEST(FieldValue, BlanksIgnoredAndNonNumbersZero) {
  const struct {
    const char* text;
    float v;
  } cases[] = {
      {" 2E-08         ", 2e-8f},
      {"  1 5", 15},
      {".5", 0.5f},
      {"-3.", -3},
      {"+1e3", 1000},
      {"", 0},
      {"   ", 0},
      {"1-2", 0},
      {"E5", 0},
      {"5E", 0},
      {"1e99", FLT_MAX},
      {"-1e99", -FLT_MAX},
  };
  for (const auto& c : cases) EXPECT_EQ(field_value(c.text), c.v) << c.text;
}

TEST(FieldValue, TakesAnSiPrefixAfterTheNumber) {
  const struct {
    const char* text;
    float v;
  } cases[] = {
      {"20n", 2e-8f}, {" 2.5u  ", 2.5e-6f}, {"-80m", -0.08f}, {"1.5k", 1500}, {"3M", 3e6f}, {"1 0 p", 1e-11f},
      {"m", 0},       {"2nm", 0},           {"n5", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(field_value(c.text), c.v) << c.text;
}

// trcview's plot of 0 to 3.7e-8 s and -1.2 to 2.5 V on the text screen,
// scaled to 0 to 40 ns and -1.5 to 2.5 V, with the key loop ready.
class Dialogs : public PlotRig {
 protected:
  void SetUp() override {
    PlotRig::SetUp();
    use_adapter(graphics::Adapter::kNone);
    write_plot(1, 38, 0, 1e-9f, [](int, int j, float) { return j == 0 ? -1.2f : j == 1 ? 2.5f : 0.0f; });
    ASSERT_EQ(load_and_draw(), LoadFailure::kNone);
  }
  // Runs the key loop on the keys given so far, then F10.
  void run_keys() {
    con.push_key(keys::kF10);
    key_loop(plot, state);
    EXPECT_EQ(con.pending(), 0u);
  }
  void manual(const std::vector<std::string>& fields) {
    con.push_key(keys::kF3);
    con.type("m");
    for (const std::string& f : fields) con.field(f);
  }
  const PlotLimits& working() const { return state.working; }
  // The picture at the last key read that shows `text` at (row, col), from 1.
  const platform::VideoState* shown(int row, int col, const std::string& s) const {
    return con.find(row - 1, col - 1, s);
  }
};

TEST_F(Dialogs, AutomaticScaleReturnsToTheFileLimits) {
  manual({"", "2e-8", "", ""});
  con.push_key(keys::kF3);
  con.type("a");
  run_keys();
  ASSERT_NE(shown(23, 74, "  20.00"), nullptr);  // after the manual scale
  EXPECT_EQ(text(23, 74, 7), "  40.00");
  EXPECT_FLOAT_EQ(working().time.upper, 4e-8f);
  EXPECT_EQ(working().value.lower, -1.5f);
  EXPECT_EQ(text(25), std::string(kKeyBar));
  EXPECT_NE(shown(24, 1, "Scale plot"), nullptr);
  EXPECT_NE(shown(25, 1, "Automatic or manual scale (A/m)? \xDB "), nullptr);
}

TEST_F(Dialogs, FourEntersKeepThePlot) {
  const platform::VideoState before = con.video();
  manual({"", "", "", ""});
  run_keys();
  EXPECT_FLOAT_EQ(working().time.upper, 4e-8f);
  EXPECT_EQ(working().value.lower, -1.5f);
  EXPECT_EQ(working().value.upper, 2.5f);
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(text(row), snap_text(before, row)) << row;
  // The form as it opened: the heading, the fields from the working scale
  // with the cursor block at column 2.
  const std::string heading = "\xB3      xmin     \xB3      xmax     \xB3      ymin     \xB3      ymax     \xB3";
  auto field = [](const std::string& s) { return "\xB3 " + s + std::string(14 - s.size(), ' '); };
  std::string row = field(" 0") + field(" 4E-08") + field("-1.5") + field(" 2.5") + "\xB3";
  row[1] = '\xDB';
  const auto forms = con.find_all(23, 0, heading);
  ASSERT_FALSE(forms.empty());
  EXPECT_EQ(snap_text(*forms[0], 25, 1, 65), row);
}

TEST_F(Dialogs, ATypedUpperTimeIsRoundedOntoAGridLine) {
  manual({"", "2e-8", "", ""});
  run_keys();
  EXPECT_FLOAT_EQ(working().time.upper, 2e-8f);
  EXPECT_FLOAT_EQ(state.scale.time.step, 2e-9f);
  EXPECT_EQ(text(23, 74, 7), "  20.00");
  // Redrawn after field 2 from the new limits: 2e-8 in its shortest form.
  EXPECT_NE(shown(25, 18, "  2E-08 "), nullptr);
  manual({"", "1.95e-8", "", ""});
  run_keys();
  EXPECT_FLOAT_EQ(working().time.upper, 2e-8f);  // rounded outward
}

TEST_F(Dialogs, SwappedAndTooCloseLimits) {
  const struct {
    std::vector<std::string> fields;
    AxisLimits time, value;
  } cases[] = {
      {{"3e-8", "1e-8", "", ""}, {1e-8f, 3e-8f}, {-1.5f, 2.5f}},  // swapped
      {{"", "", "2", "-1"}, {0, 4e-8f}, {-1, 2}},
      {{"2e-8", "2e-8", "", ""}, {0, 4e-8f}, {-1.5f, 2.5f}},          // equal: the file limits
      {{"", "", "1", "1.0005"}, {0, 4e-8f}, {-1.5f, 2.5f}},           // within 0.1 %
      {{"1e-8", "3e-8", "-2", "-2"}, {1e-8f, 3e-8f}, {-1.5f, 2.5f}},  // equal below zero
      {{"1e-8", "3e-8", "-2.001", "-2"}, {1e-8f, 3e-8f}, {-1.5f, 2.5f}},
      {{"", "", "0", "0"}, {0, 4e-8f}, {-1.5f, 2.5f}},
      {{"", "", "-2", "-1"}, {0, 4e-8f}, {-2, -1}},
  };
  for (const auto& c : cases) {
    manual(c.fields);
    run_keys();
    EXPECT_FLOAT_EQ(working().time.lower, c.time.lower) << c.fields[0] << " " << c.fields[1];
    EXPECT_FLOAT_EQ(working().time.upper, c.time.upper) << c.fields[0] << " " << c.fields[1];
    EXPECT_FLOAT_EQ(working().value.lower, c.value.lower) << c.fields[2] << " " << c.fields[3];
    EXPECT_FLOAT_EQ(working().value.upper, c.value.upper) << c.fields[2] << " " << c.fields[3];
    // Back to the file's scale for the next case.
    con.push_key(keys::kF3);
    con.type("a");
  }
  run_keys();
}

TEST_F(Dialogs, LimitsTypedWithSiPrefixes) {
  manual({"2n", "20n", "-80m", "120m"});
  run_keys();
  // Closed fields show the value read: 20n as 2E-08.
  EXPECT_NE(shown(25, 18, "  2E-08 "), nullptr);
  EXPECT_FLOAT_EQ(working().time.lower, 2e-9f);
  EXPECT_FLOAT_EQ(working().time.upper, 2e-8f);
  EXPECT_FLOAT_EQ(working().value.lower, -0.08f);
  EXPECT_FLOAT_EQ(working().value.upper, 0.12f);
}

TEST_F(Dialogs, SixteenDigitsOverwriteTheFifteenthPositionAndBackspace) {
  con.push_key(keys::kF3);
  con.type("m");
  con.type("1234567890123456");
  con.push_keys({keys::kBackspace, keys::kBackspace});
  con.type("7");
  con.push_key(keys::kEnter);
  con.push_key(keys::kEsc);  // in field 2: the exit prompt
  con.type("n");
  con.clear_snaps();
  run_keys();
  const auto& snaps = con.snaps();
  // Snap i is taken before key i: "1".."6" are keys 2..17 of the dialog.
  const std::size_t typed = 1 + 16;  // F3's answer, then sixteen digits
  ASSERT_GT(snaps.size(), typed + 6);
  EXPECT_EQ(snap_text(snaps[typed - 1], 25, 2, 15), "12345678901234\xDB");  // 14 typed, then the 15th
  EXPECT_EQ(snap_text(snaps[typed], 25, 2, 15), "123456789012345");         // the cell is taken
  EXPECT_EQ(snap_text(snaps[typed + 1], 25, 2, 15), "123456789012346");     // the 16th overwrites it
  EXPECT_EQ(snap_text(snaps[typed + 2], 25, 2, 15), "12345678901234\xDB");  // Backspace frees the cell
  EXPECT_EQ(snap_text(snaps[typed + 3], 25, 2, 15), "1234567890123\xDB ");  // and moves back
  EXPECT_EQ(snap_text(snaps[typed + 4], 25, 2, 15), "12345678901237\xDB");
  // Abandoned in field 2: the working scale is as it was.
  EXPECT_EQ(working().time.lower, 0.0f);
  EXPECT_FLOAT_EQ(working().time.upper, 4e-8f);
  EXPECT_EQ(text(25), std::string(kKeyBar));
}

TEST_F(Dialogs, OtherKeysOfTheFormAreIgnored) {
  con.push_key(keys::kF3);
  con.type("m");
  con.push_key(keys::kEnter);
  con.type("3e-8");
  con.push_key(keys::kEnter);
  // Field 3 holds "-1.5": Backspace in an untouched field does nothing.
  con.push_keys({keys::kBackspace, keys::kLeft, keys::kF1});
  con.type("x:/");
  con.push_keys({keys::kEnter, keys::kEnter});
  run_keys();
  EXPECT_EQ(working().time.lower, 0.0f);
  EXPECT_FLOAT_EQ(working().time.upper, 3e-8f);
  EXPECT_EQ(working().value.lower, -1.5f);
}

TEST_F(Dialogs, TitleWithCursorAndArrowsStaysOverRedraws) {
  con.push_key(keys::kF5);
  con.type("ABC");
  con.push_keys({keys::kLeft, keys::kLeft});
  con.type("X");
  con.push_key(keys::kEnter);
  con.push_key(keys::kF3);
  con.type("a");
  con.clear_snaps();
  run_keys();
  const auto& snaps = con.snaps();
  ASSERT_GE(snaps.size(), 9u);
  // Snap i is taken as key i is read: F5, A, B, C, Left, Left, X, Enter, F3.
  EXPECT_EQ(snap_text(snaps[1], 24, 1, 11), "Enter title");
  EXPECT_EQ(snap_text(snaps[1], 25), " \xBA\xDB" + std::string(75, ' ') + "\xBA ");
  EXPECT_EQ(snap_text(snaps[4], 25, 1, 7),
            " \xBA"
            "ABC\xDB ");
  EXPECT_EQ(snap_text(snaps[6], 25, 1, 7),
            " \xBA"
            "A\xDB"
            "C  ");  // two to the left
  EXPECT_EQ(state.title, "AXC" + std::string(73, ' '));
  EXPECT_EQ(snap_text(snaps[8], 1, 3, 4), "AXC ");  // at once, before the redraw
  EXPECT_EQ(text(1, 3, 76), state.title);           // and after it
}

TEST_F(Dialogs, TitleAbandonedAtTheExitPromptStaysAsItWas) {
  con.push_key(keys::kF5);
  con.type("AB");
  con.push_key(keys::kEsc);
  con.type("n");
  run_keys();
  EXPECT_EQ(state.title, std::string(76, ' '));
  EXPECT_EQ(text(1), std::string(80, ' '));
  EXPECT_EQ(text(25), std::string(kKeyBar));
}

TEST_F(Dialogs, TheTitleCursorStopsAtBothEnds) {
  con.push_key(keys::kF5);
  con.push_keys(std::vector<platform::Key>(3, keys::kLeft));
  con.type(std::string(80, 'z'));
  con.type("Q");
  con.push_key(keys::kRight);
  con.push_key(keys::kEnter);
  run_keys();
  EXPECT_EQ(state.title, std::string(75, 'z') + "Q");
}

TEST_F(Dialogs, EscapeAndYesEndsTheProgramFromADialog) {
  con.push_key(keys::kF3);
  con.push_key(keys::kEsc);
  con.type("y");
  key_loop(plot, state);
  EXPECT_EQ(con.pending(), 0u);
}

}  // namespace
}  // namespace plotter
