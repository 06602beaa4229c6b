// The line definition on the memory console.  The test programs' folder
// holds no modan or outview, so both are absent here: what the dialogue
// does around a real analysis is proven by the end-to-end tests.
#include "menu/define_line.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace {

using menu_testing::DialogTest;
using menu_testing::SnapConsole;
namespace keys = platform::keys;

constexpr formats::UnitPrefix kMetre = formats::kNoPrefix;
constexpr formats::UnitPrefix kMillimetre = formats::kMilli;
constexpr formats::UnitPrefix kMicrometre = formats::kMicro;

void type_example_matrices(SnapConsole& con) {
  con.no();  // Import? (characteristics)
  con.no();  // Import? (matrices)
  for (const char* v : {"250", "50", "250"}) con.field(v);
  con.yes();
  for (const char* v : {"100", "-20", "100"}) con.field(v);
  con.yes();
  con.no();  // Save? (matrices)
}

TEST_F(DialogTest, MatrixFileOfTheTwoConductorExample) {
  type_example_matrices(con);
  con.field("1500");
  con.no();  // List?
  con.no();  // Save?
  EXPECT_EQ(menu::define_line(2, kMillimetre), 1);
  EXPECT_EQ(read_file("matrix.tmp"),
            "2\r\n"
            "\r\n"
            " 2.50000000e-007  5.00000000e-008\r\n"
            " 5.00000000e-008  2.50000000e-007\r\n"
            "\r\n"
            " 1.00000000e-010 -2.00000000e-011\r\n"
            "-2.00000000e-011  1.00000000e-010\r\n"
            "\r\n"
            "  1.50000000\r\n");
  // The length screen, in millimetres, starting from one unit.
  const auto* v = con.at_cursor(7, 46);
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(SnapConsole::row_text(*v, 0, 24, 32), "** DEFINING TRANSMISSION LINE **");
  EXPECT_EQ(SnapConsole::row_text(*v, 1, 31, 17), "** LINE LENGTH **");
  EXPECT_EQ(SnapConsole::row_text(*v, 7, 28, 26), "Line length (mm): 1.000000");
  EXPECT_EQ(SnapConsole::row_text(*v, 7, 46, 9), "1.000000 ");
  // The analysis heading and the working box were up while modan ran;
  // afterwards "List?" stands over the erased length line.
  const auto* list = con.find(10, 32,
                              "\xC9\xCD\xCD\xCD\xCD"
                              "List?");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(SnapConsole::row_text(*list, 1, 27, 25), "** EIGENVALUE ANALYSIS **");
  EXPECT_EQ(SnapConsole::row_text(*list, 7, 28, 38), std::string(38, ' '));
}

TEST_F(DialogTest, LengthTakesTheConfiguredUnit) {
  const struct {
    formats::UnitPrefix unit;
    const char* typed;
    const char* label;
    const char* written;
  } cases[] = {
      {kMetre, "1500", "Line length ( m):", "1500.00000000"},
      {kMillimetre, "1500", "Line length (mm):", "  1.50000000"},
      {kMillimetre, "1234", "Line length (mm):", "  1.23400000"},
      {kMicrometre, "250", "Line length (\xE6m):", "  0.00025000"},
      {kMetre, "10000000", "Line length ( m):", "10000000.00000000"},
  };
  for (const auto& c : cases) {
    SnapConsole fresh;
    platform::set_console(&fresh);
    type_example_matrices(fresh);
    fresh.field(c.typed);
    fresh.no();
    fresh.no();
    EXPECT_EQ(menu::define_line(2, c.unit), 1) << c.typed;
    const std::string file = read_file("matrix.tmp");
    const std::string last = file.substr(file.rfind("\r\n", file.size() - 3) + 2);
    EXPECT_EQ(last, std::string(c.written) + "\r\n") << c.label;
    EXPECT_EQ(SnapConsole::row_text(*fresh.at_cursor(7, 46), 7, 28, 17), c.label);
    EXPECT_EQ(fresh.beeps(), 0);
  }
  platform::set_console(&con);
}

TEST_F(DialogTest, LengthFieldRefusesZero) {
  type_example_matrices(con);
  con.field("0");
  con.field("2");
  con.no();
  con.no();
  EXPECT_EQ(menu::define_line(2, kMetre), 1);
  EXPECT_EQ(con.beeps(), 1);
  EXPECT_NE(read_file("matrix.tmp").find("  2.00000000\r\n"), std::string::npos);
  // The status line said why while the field waited for the next value.
  bool said = false;
  for (const platform::VideoState& v : con.snaps())
    said = said || SnapConsole::row_text(v, 1, 24, 32) == "  FROM 0.000001 TO 10000000 m   ";
  EXPECT_TRUE(said);
}

TEST_F(DialogTest, AnAnalysisThatLeftNoReportPassesNoOldOneOn) {
  write_file("MODAN.DAT", "report of another line");
  write_file("modan.tmp", "report of another line");
  type_example_matrices(con);
  con.field("1");
  con.no();
  con.no();
  EXPECT_EQ(menu::define_line(2, kMetre), 1);
  EXPECT_FALSE(exists("MODAN.DAT"));
  EXPECT_FALSE(exists("modan.tmp"));
  EXPECT_TRUE(exists("matrix.tmp"));
}

// An old MATRIX.TMP beside the matrix.tmp written now would be the one
// that modan opens by its own name: it goes.
TEST_F(DialogTest, TheMatrixFileIsAloneUnderItsNameInEveryCase) {
  write_file("MATRIX.TMP", "1\r\n\r\n 1.0e-007\r\n\r\n 1.0e-010\r\n\r\n  1.00000000\r\n");
  write_file("Matrix.Tmp", "another old line");
  type_example_matrices(con);
  con.field("1");
  con.no();
  con.no();
  EXPECT_EQ(menu::define_line(2, kMetre), 1);
  const std::vector<std::string> left = folder();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(read_file(left[0]).substr(0, 3), "2\r\n") << left[0];
}

TEST_F(DialogTest, RejectedReportStartsTheLineDefinitionAgain) {
  type_example_matrices(con);
  con.field("1");
  con.yes();  // List? (the viewer is absent and returns at once)
  con.no();   // Is it OK?
  con.esc();  // the very first Import? again
  EXPECT_EQ(menu::define_line(2, kMetre), 0);
  EXPECT_EQ(con.pending(), 0u);
  const auto* ok = con.find(11, 32,
                            "\xC9\xCD\xCD"
                            "Is it OK?");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(SnapConsole::row_text(*ok, 0, 24, 32), "** DEFINING TRANSMISSION LINE **");
  EXPECT_EQ(SnapConsole::row_text(*ok, 1, 27, 25), "** EIGENVALUE ANALYSIS **");
  const auto& again = con.snaps().back();
  EXPECT_EQ(SnapConsole::row_text(again, 1, 24, 31), "** IMPORTING CHARACTERISTICS **");
  EXPECT_EQ(SnapConsole::row_text(again, 10, 32, 14),
            "\xC9\xCD\xCD\xCD"
            "Import?\xCD\xCD\xBB");
}

TEST_F(DialogTest, SavingTheReportWithoutOneFails) {
  type_example_matrices(con);
  con.field("1");
  con.no();
  con.yes();  // Save?
  con.field("line");
  EXPECT_EQ(menu::define_line(2, kMetre), 0);
  EXPECT_EQ(con.beeps(), 2);
  EXPECT_FALSE(exists("line.ev2"));
}

TEST_F(DialogTest, ImportedCharacteristicsBecomeModanTmp) {
  write_file("pair.ev2", "saved report\r\n");
  write_file("other.ev3", "");
  con.yes();    // Import?
  con.enter();  // pair.ev2
  con.no();     // List?
  EXPECT_EQ(menu::define_line(2, kMetre), 1);
  EXPECT_EQ(read_file("modan.tmp"), "saved report\r\n");
  EXPECT_FALSE(exists("matrix.tmp"));
  EXPECT_EQ(con.pending(), 0u);  // no length asked
  const auto* list = con.find(9, 34, "pair.ev2    ");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(SnapConsole::row_text(*list, 10, 33, 1), "\xC8");  // one name only
}

// A working file that cannot be written: two beeps and the status line
// says which, above the "Exit?" that follows.
TEST_F(DialogTest, ImportThatCannotBeCopiedSaysSo) {
  write_file("pair.ev2", "saved report\r\n");
  std::filesystem::create_directory("modan.tmp");
  con.yes();
  con.enter();
  con.no();  // List?
  EXPECT_EQ(menu::define_line(2, kMetre), 0);
  EXPECT_EQ(con.beeps(), 2);
  EXPECT_EQ(con.text(1, 24, 32), "  ** CANNOT WRITE MODAN.TMP **  ");
}

TEST_F(DialogTest, ImportListedAndRejectedLeavesModanTmpAlone) {
  write_file("pair.ev2", "saved report\r\n");
  write_file("modan.tmp", "current");
  con.yes();
  con.enter();
  con.yes();  // List?
  con.no();   // Is it OK?
  con.yes();  // Import? again
  con.enter();
  con.yes();
  con.yes();  // accepted this time
  EXPECT_EQ(menu::define_line(2, kMetre), 1);
  EXPECT_EQ(read_file("modan.tmp"), "saved report\r\n");
  const auto* ok = con.find(10, 32,
                            "\xC9\xCD\xCD"
                            "Is it OK?");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(SnapConsole::row_text(*ok, 1, 24, 31), "** IMPORTING CHARACTERISTICS **");
}

TEST_F(DialogTest, NoSavedReportReturnsToTheFirstQuestion) {
  con.yes();
  con.flush_barrier();
  con.enter();
  con.esc();
  EXPECT_EQ(menu::define_line(3, kMetre), 0);
  EXPECT_EQ(con.pending(), 0u);
}

TEST_F(DialogTest, EscInTheLengthAbandonsTheLine) {
  type_example_matrices(con);
  con.esc();
  EXPECT_EQ(menu::define_line(2, kMetre), 0);
  EXPECT_FALSE(exists("matrix.tmp"));
}

}  // namespace
