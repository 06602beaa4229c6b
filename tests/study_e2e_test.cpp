// The problem files against the F3 dialogue itself: the real menu in a
// real terminal is given a problem key by key, and surge runs the same
// problem from its file; the working files and lresout.dat are the same,
// byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "menu_e2e.h"
#include "surge_run.h"

namespace {

using menu_e2e::MenuE2E;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

const std::string kPattern = "\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1\xB2\xB1";

class StudyE2E : public MenuE2E {
 protected:
  // The element palette over the name field of the node at (row, col).
  ::testing::AssertionResult palette_at(int row, int col) {
    if (s().wait_until([&](const e2e::Screen& sc) {
          return sc.text(3, 35, 11) == "\xB2\xB1\xB2\xB1\xB2 node:" && sc.text(row, col, 18) == kPattern;
        }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no palette for " << row << "," << col << "\n" << s().screen().dump();
  }
  void choose(int kind) {
    for (int i = 1; i < kind; ++i) s().send_keys({"Down"});
    s().send_keys({"Enter"});
  }
  // The modification pass offers the node whose marker stands at (row, col).
  ::testing::AssertionResult offered(int row, int col, std::uint8_t mark) {
    if (s().wait_until(
            [&](const e2e::Screen& sc) { return sc.ch(row, col) == mark && sc.text(4, 37, 7) == "Modify?"; }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "node at " << row << "," << col << " not offered\n" << s().screen().dump();
  }
  void copy_data(const std::string& name) { fs::copy_file(SURGE_SOURCE_DIR "/data/" + name, work_.file(name)); }
  void expect_same_file(const std::string& menu_file, const std::string& surge_file) {
    const std::string a = work_.read(menu_file), b = work_.read(surge_file);
    EXPECT_FALSE(a.empty()) << menu_file;
    EXPECT_EQ(a, b) << menu_file << " and " << surge_file << " differ";
  }
};

// Matrices, length, time parameters and four kinds of element typed in
// the dialogue with the default units; the same values in SI units in the
// problem file.
TEST_F(StudyE2E, TypedProblemGivesTheDialoguesFiles) {
  work_.write("typed.toml", R"(
[line]
L_H_per_m = [[250e-9], [50e-9, 250e-9]]
C_F_per_m = [[100e-12], [-20e-12, 100e-12]]
length_mm = 1500
[time]
step_s = 1e-10
steps = 200
printout = 2
[end1]
conductor1 = { kind = "generator", R = 50, emf = [[0, 0], [1e-9, 1]] }
conductor2 = { kind = "capacitor", C = 2e-12, R = 10 }
[end2]
conductor1 = { kind = "inductor", L = 20e-9, R = 1 }
conductor2 = { kind = "nonlinear", curve = [[-1, -0.01], [1, 0.01]] }
)");
  // A sweep of one case keeps the case's working files.
  work_.write("one.toml", "problem = \"typed.toml\"\n[[vary]]\nwhat = \"end2.conductor1.R\"\nvalues = [1]\n");
  start();
  s().send_keys({"F3"});
  ASSERT_TRUE(at(7, 24, "Number of conductors (MAX 9):"));
  field("2");
  ASSERT_TRUE(at(10, 36, "Import?"));
  no();
  ASSERT_TRUE(at(2, 31, "MATRIX [L] (nH/m)"));
  no();
  for (const char* v : {"250", "50", "250"}) field(v);
  ASSERT_TRUE(at(3, 59, "Is it OK?"));
  yes();
  for (const char* v : {"100", "-20", "100"}) field(v);
  ASSERT_TRUE(at(15, 59, "Is it OK?"));
  yes();
  ASSERT_TRUE(at(7, 59, "Save?"));
  no();
  ASSERT_TRUE(at(7, 28, "Line length (mm):"));
  field("1500");
  ASSERT_TRUE(at(10, 37, "List?"));
  no();
  ASSERT_TRUE(at(12, 37, "Save?"));
  no();

  ASSERT_TRUE(at(8, 36, "Import?"));
  no();
  for (const char* v : {"0.1", "200", "2"}) field(v);
  ASSERT_TRUE(at(4, 36, "Is it OK?"));
  yes();
  ASSERT_TRUE(at(12, 38, "Save?"));
  no();

  ASSERT_TRUE(at(10, 36, "Import?"));
  no();
  // End 1: a generator of 50 ohm, 0 to 1000 mV in 1 ns; a capacitor of
  // 2 pF behind 10 ohm.
  ASSERT_TRUE(palette_at(5, 1));
  choose(3);
  ASSERT_TRUE(at(2, 32, "R: 50.00000  \xEA"));
  s().send_keys({"Enter"});
  ASSERT_TRUE(at(8, 46, "Import?"));
  no();
  s().send_keys({"Enter", "Enter", "Enter"});
  field("1");
  field("1000");
  ASSERT_TRUE(at(12, 45, "Is it OK?"));
  yes();
  ASSERT_TRUE(at(16, 47, "Save?"));
  no();
  ASSERT_TRUE(palette_at(7, 1));
  choose(7);
  ASSERT_TRUE(at(12, 34, "C:"));
  field("2");
  s().send_keys({"Enter"});
  field("10");
  // End 2: an inductor of 20 nH in series with 1 ohm; a nonlinear
  // resistor from (-1000 mV, -10 mA) to (1000 mV, 10 mA).
  ASSERT_TRUE(palette_at(5, 61));
  choose(4);
  ASSERT_TRUE(at(12, 34, "L:"));
  field("20");
  field("1");
  s().send_keys({"Enter"});
  ASSERT_TRUE(palette_at(7, 61));
  choose(8);
  ASSERT_TRUE(at(8, 46, "Import?"));
  no();
  s().send_keys({"Enter"});
  for (const char* v : {"-1000", "-10", "1000", "10"}) field(v);
  ASSERT_TRUE(at(12, 45, "Is it OK?"));
  yes();
  ASSERT_TRUE(at(16, 47, "Save?"));
  no();
  ASSERT_TRUE(at(4, 36, "Is it OK?"));
  yes();
  ASSERT_TRUE(at(12, 38, "Save?"));
  no();
  back_to_banner();

  cli_test::SurgeRun r = cli_test::surge(work_.path(), {"solve", "typed.toml"});
  ASSERT_EQ(r.status, 0) << r.err;
  expect_same_file("lresout.dat", "typed/lresout.dat");
  r = cli_test::surge(work_.path(), {"sweep", "one.toml"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f : {"matrix.tmp", "modan.tmp", "time.tmp", "network.tmp", "lresout.dat"})
    expect_same_file(f, std::string("one/case-0001/") + f);
}

// The saved files of the ribbon example imported, and one element changed
// in the modification pass: a sweep's case of the same value.
TEST_F(StudyE2E, ModifiedImportGivesTheSweepsCase) {
  for (const char* f : {"ribbon.ev3", "ribbon.tim", "ribbon.nw3", "ribbon.toml"}) copy_data(f);
  work_.write("far.toml", "problem = \"ribbon.toml\"\n[[vary]]\nwhat = \"end2.conductor2.R\"\nvalues = [200]\n");
  start();
  s().send_keys({"F3"});
  ASSERT_TRUE(at(7, 24, "Number of conductors (MAX 9):"));
  field("3");
  ASSERT_TRUE(at(10, 36, "Import?"));
  yes();
  ASSERT_TRUE(at(9, 34, "ribbon.ev3  "));
  s().send_keys({"Enter"});
  ASSERT_TRUE(at(10, 37, "List?"));
  no();
  ASSERT_TRUE(at(8, 36, "Import?"));
  yes();
  ASSERT_TRUE(at(9, 34, "ribbon.tim  "));
  s().send_keys({"Enter"});
  ASSERT_TRUE(at(4, 36, "Is it OK?"));
  yes();
  ASSERT_TRUE(at(10, 36, "Import?"));
  yes();
  ASSERT_TRUE(at(9, 34, "ribbon.nw3  "));
  s().send_keys({"Enter"});
  ASSERT_TRUE(at(4, 36, "Is it OK?"));
  no();
  for (int row : {5, 7, 9}) {
    ASSERT_TRUE(offered(row, 0, 0x10));
    no();
  }
  ASSERT_TRUE(offered(5, 79, 0x11));
  no();
  ASSERT_TRUE(offered(7, 79, 0x11));
  yes();
  ASSERT_TRUE(palette_at(7, 61));
  choose(2);
  ASSERT_TRUE(at(12, 34, "R: 100.0000"));
  field("200");
  ASSERT_TRUE(offered(9, 79, 0x11));
  no();
  ASSERT_TRUE(at(4, 36, "Is it OK?"));
  yes();
  ASSERT_TRUE(at(12, 38, "Save?"));
  no();
  back_to_banner();

  const cli_test::SurgeRun r = cli_test::surge(work_.path(), {"sweep", "far.toml"});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* f : {"modan.tmp", "time.tmp", "network.tmp", "lresout.dat"})
    expect_same_file(f, std::string("far/case-0001/") + f);
}

}  // namespace
