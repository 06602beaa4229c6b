// A value refused in the F3 forms beeps as before and says why on the
// status line (row 1, columns 24 to 55) while the field waits for another
// one; once a value is taken the line shows again what it held.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dialog_fixture.h"
#include "menu/define_time.h"
#include "menu/line_matrices.h"

namespace {

using menu_testing::DialogTest;
using menu_testing::SnapConsole;

// The status line as show_status writes `text`: centred in 32 columns.
std::string status_line(const std::string& text) {
  std::string line(32, ' ');
  line.replace((32 - text.size()) / 2, text.size(), text);
  return line;
}

// Row 1 while a refusal is said: the note alone, nothing of the heading
// beside it.
std::string refusal_row(const std::string& text) {
  return std::string(24, ' ') + status_line(text) + std::string(24, ' ');
}

std::string status_of(const platform::VideoState& v) { return SnapConsole::row_text(v, 1, 24, 32); }

struct Form {
  const char* what;
  std::function<void(SnapConsole&)> keys;  // a refused value, then the rest of the form
  std::function<int()> run;
  std::string said;                  // on the status line at the key after the refusal
  std::string after;                 // row 1, columns 24 to 55, when the next field is edited
  int next_row = -1, next_col = -1;  // where that field is edited (none: the end)
};

TEST_F(DialogTest, ARefusedValueSaysWhyOnTheStatusLine) {
  const formats::UnitPrefix nano = formats::kNano;
  const Form forms[] = {
      {"a positive mutual capacitance",
       [](SnapConsole& c) {
         c.no();  // Import?
         c.field("250");
         c.field("50");
         c.field("250");
         c.yes();
         c.field("100");
         c.field("20");  // refused
         c.field("-20");
         c.field("100");
         c.yes();
         c.no();  // Save?
       },
       [] {
         menu::LineMatrices m;
         return menu::define_matrices(m, 2);
       },
       "MUTUAL [C] CANNOT BE ABOVE 0", "   ** MATRICES [L] AND [C] **   ", 17, 12},
      {"a negative mutual inductance",
       [](SnapConsole& c) {
         c.no();
         c.field("250");
         c.field("-50");  // refused
         c.field("50");
         c.field("250");
         c.yes();
         c.field("100");
         c.field("-20");
         c.field("100");
         c.yes();
         c.no();
       },
       [] {
         menu::LineMatrices m;
         return menu::define_matrices(m, 2);
       },
       "MUTUAL [L] CANNOT BE BELOW 0", "   ** MATRICES [L] AND [C] **   ", 5, 12},
      {"a zero self inductance",
       [](SnapConsole& c) {
         c.no();
         c.field("0");  // refused
         c.field("250");
         c.yes();
         c.field("100");
         c.yes();
         c.no();
       },
       [] {
         menu::LineMatrices m;
         return menu::define_matrices(m, 1);
       },
       "FROM 0.00001 TO 1000000 nH/m", "   ** MATRICES [L] AND [C] **   ", 16, 4},
      {"a zero time step",
       [](SnapConsole& c) {
         c.no();
         c.field("0");  // refused
         c.field("0.5");
         c.field("100");
         c.field("1");
         c.yes();
         c.no();
       },
       [&] { return menu::define_time(nano); }, "FROM 0.000001 TO 10000000 ns", std::string(32, ' '), 12, 32},
      {"a printout interval of 0",
       [](SnapConsole& c) {
         c.no();
         c.field("0.5");
         c.field("100");
         c.field("0");  // refused
         c.field("1");
         c.yes();
         c.no();
       },
       [&] { return menu::define_time(nano); }, "** FROM 1 TO 9999 **", std::string(32, ' ')},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.what);
    SnapConsole fresh;
    platform::set_console(&fresh);
    f.keys(fresh);
    EXPECT_EQ(f.run(), 1);
    EXPECT_EQ(fresh.beeps(), 1);
    bool said = false;
    for (const platform::VideoState& v : fresh.snaps())
      said = said || SnapConsole::row_text(v, 1) == refusal_row(f.said);
    EXPECT_TRUE(said) << "last status line: \"" << status_of(fresh.snaps().back()) << "\"";
    const platform::VideoState* next = f.next_row < 0 ? &fresh.snaps().back() : fresh.at_cursor(f.next_row, f.next_col);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(status_of(*next), f.after);
    EXPECT_EQ(status_of(fresh.snaps().back()), f.after);
  }
  platform::set_console(&con);
}

// The count of conductors, asked before the problem screens.
TEST_F(DialogTest, ARefusedConductorCountSaysTheRange) {
  con.field("12");
  con.field("3");
  int n = 0;
  ASSERT_EQ(menu::ask_conductor_count(n), 1);
  EXPECT_EQ(n, 3);
  // The note has row 1 to itself: the heading is wider than the status
  // line and would stand out of it; then the heading comes back.
  bool said = false;
  for (const platform::VideoState& v : con.snaps())
    said = said || SnapConsole::row_text(v, 1) == refusal_row("A LINE HAS 1 TO 9 CONDUCTORS");
  EXPECT_TRUE(said);
  EXPECT_EQ(con.text(1, 0, 80), std::string(23, ' ') + "** NUMBER OF SIGNAL CONDUCTORS **" + std::string(24, ' '));
}

}  // namespace
