#include "menu/line_matrices.h"

#include <gtest/gtest.h>

#include <cmath>

#include "dialog_fixture.h"
#include "testing/fuzz.h"

namespace {

using menu_testing::DialogTest;
using menu_testing::SnapConsole;
namespace keys = platform::keys;

// --- conductor count ------------------------------------------------------

TEST_F(DialogTest, ConductorCountScreenAndBounds) {
  const struct {
    std::vector<std::string> entries;  // each typed and ended with Enter
    int n;
    int beeps;
  } cases[] = {
      {{"3"}, 3, 0}, {{"1"}, 1, 0}, {{"9"}, 9, 0}, {{"0", "10", "-1", "2"}, 2, 3}, {{"123", "4"}, 4, 2},
  };
  for (const auto& c : cases) {
    SnapConsole fresh;
    platform::set_console(&fresh);
    for (const auto& e : c.entries) fresh.field(e);
    int n = 0;
    EXPECT_EQ(menu::ask_conductor_count(n), 1) << c.entries.front();
    EXPECT_EQ(n, c.n) << c.entries.front();
    // "123" in a 2-wide field: the third digit beeps.
    EXPECT_EQ(fresh.beeps(), c.beeps) << c.entries.front();
    EXPECT_EQ(fresh.pending(), 0u);
    const auto& first = fresh.snaps().front();
    EXPECT_EQ(SnapConsole::row_text(first, 0, 24, 32), "** DEFINING TRANSMISSION LINE **");
    EXPECT_EQ(SnapConsole::row_text(first, 1, 23, 33), "** NUMBER OF SIGNAL CONDUCTORS **");
    EXPECT_EQ(SnapConsole::row_text(first, 7, 24, 32), "Number of conductors (MAX 9): 0 ");
    EXPECT_EQ(first.cursor_row, 7);
    EXPECT_EQ(first.cursor_col, 54);
  }
  platform::set_console(&con);
}

TEST_F(DialogTest, ConductorCountEsc) {
  con.esc();
  int n = 5;
  EXPECT_EQ(menu::ask_conductor_count(n), 0);
  EXPECT_EQ(n, 5);
}

// --- typed matrices -------------------------------------------------------

// The two-conductor example: [L] = [[250, 50], [50, 250]] nH/m,
// [C] = [[100, -20], [-20, 100]] pF/m.
void type_example(SnapConsole& con) {
  con.no();  // Import?
  con.field("250");
  con.field("50");
  con.field("250");
  con.yes();  // [L] OK
  con.field("100");
  con.field("-20");
  con.field("100");
  con.yes();  // [C] OK
}

const char* const kExampleLc =
    " 2.50000000e-007  5.00000000e-008\r\n"
    " 5.00000000e-008  2.50000000e-007\r\n"
    "\r\n"
    " 1.00000000e-010 -2.00000000e-011\r\n"
    "-2.00000000e-011  1.00000000e-010\r\n";

TEST_F(DialogTest, TypedMatricesAreSymmetricAndInSiUnits) {
  type_example(con);
  con.no();  // Save?
  menu::LineMatrices m;
  ASSERT_EQ(menu::define_matrices(m, 2), 1);
  EXPECT_FLOAT_EQ(m.l[1][1], 250e-9f);
  EXPECT_FLOAT_EQ(m.l[1][2], 50e-9f);
  EXPECT_FLOAT_EQ(m.l[2][1], 50e-9f);
  EXPECT_FLOAT_EQ(m.c[1][2], -20e-12f);
  EXPECT_FLOAT_EQ(m.c[2][1], -20e-12f);
  EXPECT_FALSE(exists("lc.tmp"));
  // The matrix screen, and the mirror of L(2,1) shown at once in (1,2).
  const auto* v = con.find(16, 4, "100.000");
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(SnapConsole::row_text(*v, 1, 27, 26), "** MATRICES [L] AND [C] **");
  EXPECT_EQ(SnapConsole::row_text(*v, 2, 31, 17), "MATRIX [L] (nH/m)");
  EXPECT_EQ(SnapConsole::row_text(*v, 3, 0, 16), "       1       2");
  EXPECT_EQ(SnapConsole::row_text(*v, 4, 0, 19), "1   250.000 50.0000");
  EXPECT_EQ(SnapConsole::row_text(*v, 5, 0, 19), "2   50.0000 250.000");
  EXPECT_EQ(SnapConsole::row_text(*v, 14, 31, 17), "MATRIX [C] (pF/m)");
  EXPECT_EQ(SnapConsole::row_text(*v, 15, 0, 16), "       1       2");
  EXPECT_EQ(SnapConsole::row_text(*v, 16, 0, 12), "1   100.000 ");
  // When L(2,2) is asked for, the mirror of L(2,1) already stands in (1,2).
  const auto* mirror = con.at_cursor(5, 12);
  ASSERT_NE(mirror, nullptr);
  EXPECT_EQ(SnapConsole::row_text(*mirror, 4, 12, 7), "50.0000");
}

TEST_F(DialogTest, TypedMatricesSavedAsLineFile) {
  type_example(con);
  con.yes();  // Save?
  con.field("pair");
  menu::LineMatrices m;
  ASSERT_EQ(menu::define_matrices(m, 2), 1);
  EXPECT_EQ(read_file("lc.tmp"), kExampleLc);
  EXPECT_EQ(read_file("pair.lc2"), kExampleLc);
  // The save box stands at (7, 45).
  EXPECT_NE(con.find(7, 45,
                     "\xC9\xCD\xCD\xCD\xCD"
                     "Enter file name:"),
            nullptr);
}

// Random and mutated line files: the reader takes at most the 2 n n
// values it asks for, each a single-precision value that the screen can
// show in its unit.
using LineFileFuzz = DialogTest;

TEST_F(LineFileFuzz, AnyLineFileGivesValuesTheScreenCanShow) {
  for (surge_testing::FuzzCases cases(61, 400); cases.next();) {
    SCOPED_TRACE(cases.where());
    std::mt19937& rng = cases.rng();
    const std::string text =
        rng() % 4 == 0 ? surge_testing::random_bytes(rng, 400) : surge_testing::mutated(rng, kExampleLc);
    write_file("any.lc2", text);
    const int n = 1 + static_cast<int>(rng() % 3);
    menu::LineMatrices m;
    const int count = menu::read_line_matrices("any.lc2", m, n);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, 2 * n * n);
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        ASSERT_TRUE(std::isfinite(m.l[i][j] / 1e-9f)) << m.l[i][j];
        ASSERT_TRUE(std::isfinite(m.c[i][j] / 1e-12f)) << m.c[i][j];
      }
  }
}

TEST_F(DialogTest, OneConductorLineFile) {
  con.no();
  con.field("300");
  con.yes();
  con.field("80");
  con.yes();
  con.yes();
  con.enter();  // noname
  menu::LineMatrices m;
  ASSERT_EQ(menu::define_matrices(m, 1), 1);
  EXPECT_EQ(read_file("noname.lc1"), " 3.00000000e-007\r\n\r\n 8.00000000e-011\r\n");
}

TEST_F(DialogTest, TypedBoundsBeepAndReedit) {
  const struct {
    const char* l11;  // entries for L(1,1), separated by '|'
    const char* l21;  // for L(2,1)
    const char* c21;  // for C(2,1)
    int beeps;
    float l21_value, c21_value;
  } cases[] = {
      {"0|1", "0", "0", 1, 0.0f, 0.0f},  // a zero diagonal beeps; zero mutuals pass
      {"1000001|1000000", "-1|5", "1|-5", 3, 5e-9f, -5e-12f},
      {"0.00001", "1000000", "-999999", 0, 1e-3f, -999999e-12f},
  };
  for (const auto& c : cases) {
    SnapConsole fresh;
    platform::set_console(&fresh);
    auto entries = [&](const char* list) {
      std::string s = list;
      for (std::size_t p; (p = s.find('|')) != std::string::npos; s.erase(0, p + 1)) fresh.field(s.substr(0, p));
      fresh.field(s);
    };
    fresh.no();
    entries(c.l11);
    entries(c.l21);
    fresh.field("2");
    fresh.yes();
    fresh.field("3");
    entries(c.c21);
    fresh.field("4");
    fresh.yes();
    fresh.no();
    menu::LineMatrices m;
    EXPECT_EQ(menu::define_matrices(m, 2), 1) << c.l11;
    EXPECT_EQ(fresh.beeps(), c.beeps) << c.l11;
    EXPECT_FLOAT_EQ(m.l[1][2], c.l21_value) << c.l11;
    EXPECT_FLOAT_EQ(m.c[1][2], c.c21_value) << c.l11;
  }
  platform::set_console(&con);
}

TEST_F(DialogTest, NotOkRepeatsTheEntryFromTheTypedValues) {
  con.no();
  con.field("250");
  con.no();  // [L] not OK: the field shows 250.000 again
  con.enter();
  con.yes();
  con.field("100");
  con.no();  // [C] not OK
  con.enter();
  con.yes();
  con.no();
  menu::LineMatrices m;
  ASSERT_EQ(menu::define_matrices(m, 1), 1);
  EXPECT_FLOAT_EQ(m.l[1][1], 250e-9f);
  EXPECT_FLOAT_EQ(m.c[1][1], 100e-12f);
  // The cursor is shown again on the repeated entry, after the question hid it.
  for (int row : {4, 16}) {
    const platform::VideoState* again = nullptr;  // its last edit, no question open
    for (const auto& v : con.snaps())
      if (v.cursor_row == row && v.cursor_col == 4 && SnapConsole::row_text(v, row - 1, 56, 1) != "\xC9" &&
          SnapConsole::row_text(v, 7, 54, 1) != "\xC9")
        again = &v;
    ASSERT_NE(again, nullptr) << row;
    EXPECT_EQ(again->cursor_start & 0x20, 0) << row;
    EXPECT_EQ(SnapConsole::row_text(*again, row, 4, 7), row == 4 ? "250.000" : "100.000");
  }
}

TEST_F(DialogTest, EscAbandonsTheMatrixStep) {
  const std::vector<std::vector<platform::Key>> scripts = {
      {keys::kEsc},                              // Import?
      {keys::kEnter, keys::kEsc},                // first field
      {keys::kEnter, keys::kEnter, keys::kEsc},  // Is it OK?
      {keys::kEnter, keys::kEnter, keys::kDown, keys::kEnter, keys::kEnter, keys::kDown, keys::kEnter,
       keys::kEsc},  // Save?
      {keys::kEnter, keys::kEnter, keys::kDown, keys::kEnter, keys::kEnter, keys::kDown, keys::kEnter, keys::kDown,
       keys::kEnter, keys::kEsc},  // save box
  };
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    SnapConsole fresh;
    platform::set_console(&fresh);
    fresh.push_keys(scripts[i]);
    menu::LineMatrices m;
    // Fields start at 0, which the diagonal refuses: type a value there.
    m.l[1][1] = 1e-9f;
    m.c[1][1] = 1e-12f;
    EXPECT_EQ(menu::define_matrices(m, 1), 0) << "script " << i;
    EXPECT_EQ(fresh.pending(), 0u) << "script " << i;
  }
  platform::set_console(&con);
}

// --- import ---------------------------------------------------------------

TEST_F(DialogTest, ImportSymmetrisesAndCorrectsSigns) {
  // [L]: L(1,2) = 200, L(2,1) = 300, L(1,3) = L(3,1) = -10 nH/m;
  // [C]: C(2,3) = +5 pF/m, C(3,2) = +7 pF/m.
  write_file("three.lc3",
             " 4.0e-7 2.0e-7 -1.0e-8\r\n 3.0e-7 4.0e-7 0\r\n-1.0e-8 0 4.0e-7\r\n\r\n"
             " 1e-10 -2e-11 0\r\n-2e-11 1e-10 5e-12\r\n0 7e-12 1e-10\r\n");
  write_file("two.lc2", "");
  con.yes();    // Import?
  con.enter();  // the only *.lc3
  con.yes();    // [L] OK
  con.yes();    // [C] OK
  menu::LineMatrices m;
  ASSERT_EQ(menu::define_matrices(m, 3), 1);
  EXPECT_EQ(con.pending(), 0u);  // no "Save?" for an accepted import
  EXPECT_FALSE(exists("lc.tmp"));
  EXPECT_FLOAT_EQ(m.l[1][2], 250e-9f);
  EXPECT_FLOAT_EQ(m.l[2][1], 250e-9f);
  EXPECT_EQ(m.l[1][3], 0.0f);
  EXPECT_EQ(m.c[2][3], 0.0f);
  EXPECT_EQ(m.c[3][2], 0.0f);
  EXPECT_FLOAT_EQ(m.c[1][2], -20e-12f);

  // The list offered only the file of this n.
  const auto* list = con.find(9, 34, "three.lc3   ");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(SnapConsole::row_text(*list, 10, 33, 14), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  // Shown symmetrised and corrected.
  const auto& shown = con.snaps().back();
  EXPECT_EQ(SnapConsole::row_text(shown, 4, 0, 27), "1   400.000 250.000 0.00000");
  EXPECT_EQ(SnapConsole::row_text(shown, 5, 0, 27), "2   250.000 400.000 0.00000");
  EXPECT_EQ(SnapConsole::row_text(shown, 17, 0, 27), "2   -20.000 100.000 0.00000");
  EXPECT_EQ(SnapConsole::row_text(shown, 18, 0, 27), "3   0.00000 0.00000 100.000");
}

TEST_F(DialogTest, ImportEditedIsOfferedForSaving) {
  write_file("a.lc1", "5e-7\r\n\r\n2e-10\r\n");
  con.yes();
  con.enter();
  con.no();  // [L] not OK: edit it
  con.field("450");
  con.yes();
  con.yes();  // [C] OK
  con.yes();  // Save?
  con.field("b");
  menu::LineMatrices m;
  ASSERT_EQ(menu::define_matrices(m, 1), 1);
  EXPECT_EQ(read_file("b.lc1"), " 4.50000000e-007\r\n\r\n 2.00000000e-010\r\n");
  EXPECT_NE(con.find(5, 45,
                     "\xC9\xCD\xCD\xCD\xCD"
                     "Enter file name:"),
            nullptr);
}

TEST_F(DialogTest, ImportOfAShortFileKeepsTheOtherElements) {
  write_file("short.lc2", "3e-7 1e-7 1e-7 1e300 5e-7");
  menu::LineMatrices m;
  m.l[2][2] = 6e-7f;
  m.c[1][1] = 1e-10f;
  con.yes();
  con.enter();
  con.yes();
  con.yes();
  ASSERT_EQ(menu::define_matrices(m, 2), 1);
  EXPECT_FLOAT_EQ(m.l[1][1], 3e-7f);
  EXPECT_FLOAT_EQ(m.l[2][1], 1e-7f);
  EXPECT_FLOAT_EQ(m.l[2][2], 6e-7f);
  EXPECT_FLOAT_EQ(m.c[1][1], 1e-10f);
}

// 1e30 H/m is a single-precision value, but 1e39 nH/m as the screen shows
// it is not: it must not come back from the screen as infinity.
TEST_F(DialogTest, ImportBeyondSinglePrecisionInDisplayUnitsIsUnreadable) {
  write_file("big.lc1", "1e30\r\n\r\n2e-10\r\n");
  menu::LineMatrices m;
  m.l[1][1] = 3e-7f;
  m.c[1][1] = 1e-10f;
  con.yes();
  con.enter();
  con.yes();
  con.yes();
  ASSERT_EQ(menu::define_matrices(m, 1), 1);
  EXPECT_FLOAT_EQ(m.l[1][1], 3e-7f);
  EXPECT_FLOAT_EQ(m.c[1][1], 1e-10f);
  EXPECT_EQ(SnapConsole::row_text(con.snaps().back(), 4, 4, 7), "300.000");
}

TEST_F(DialogTest, NoFileToImportReturnsToTheImportQuestion) {
  con.yes();
  con.flush_barrier();
  con.enter();  // dismisses "  NO FILES  "
  con.esc();    // Import? again
  menu::LineMatrices m;
  EXPECT_EQ(menu::define_matrices(m, 4), 0);
  EXPECT_EQ(con.pending(), 0u);
  EXPECT_EQ(SnapConsole::row_text(con.snaps().back(), 11, 33, 12), "     NO     ");
}

}  // namespace
