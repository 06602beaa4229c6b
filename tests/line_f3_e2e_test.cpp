// The line file that surge line makes from a cross-section, taken through
// the F3 dialogue of the real menu in a real terminal: listed, imported,
// shown, accepted as it stands and analysed by the real modan.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "menu_e2e.h"
#include "testing/run_program.h"

namespace {

using menu_e2e::MenuE2E;

// Two wires over a board and a trace on it (wires first, then the trace).
constexpr const char* kBoard = SURGE_SOURCE_DIR "/fieldsolver/tests/data/board.toml";

// Value k (from 0) of a line of the line file.
double value(const std::string& line, int k) {
  double v = 0;
  std::sscanf(line.c_str() + 17 * k, "%lf", &v);
  return v;
}

TEST_F(MenuE2E, ALineFromItsCrossSectionIsImportedAndAnalysed) {
  std::filesystem::copy_file(kBoard, work_.file("board.toml"));
  surge_testing::RunOptions o;
  o.dir = work_.path();
  ASSERT_EQ(surge_testing::run({surge_testing::built_program("surge"), "line", "board.toml"}, o).status, 0);
  const std::string file = work_.read("board.lc3");
  ASSERT_FALSE(file.empty());

  start();
  s().send_keys({"F3"});
  ASSERT_TRUE(at(7, 24, "Number of conductors (MAX 9):"));
  field("3");
  ASSERT_TRUE(at(10, 36, "Import?"));
  no();  // no saved characteristics: the matrices
  ASSERT_TRUE(at(2, 31, "MATRIX [L] (nH/m)"));
  yes();
  ASSERT_NO_FATAL_FAILURE(menu_e2e::pick(s(), "board.lc3"));
  ASSERT_TRUE(at(3, 59, "Is it OK?"));
  // The matrix screen shows every element in nH/m as "%f" cut to its
  // field: L(1,1) of the file's first line.
  char shown[32];
  std::snprintf(shown, sizeof shown, "%f", value(file, 0) * 1e9);
  EXPECT_EQ(s().screen().text(4, 4, 7), std::string(shown).substr(0, 7)) << s().screen().dump();
  yes();
  ASSERT_TRUE(at(15, 59, "Is it OK?"));
  yes();  // accepted as imported: no "Save?"
  ASSERT_TRUE(at(7, 28, "Line length (mm):"));
  field("1000");
  ASSERT_TRUE(at(10, 37, "List?"));
  no();
  ASSERT_TRUE(at(12, 37, "Save?"));
  no();
  ASSERT_TRUE(at(8, 36, "Import?"));  // the time parameters: the line is defined
  s().send_keys({"Escape"});
  ASSERT_TRUE(at(8, 38, "Exit?"));
  yes();
  back_to_banner();

  // modan took the line as physical and found its three modes.
  const std::string report = work_.read("modan.dat");
  EXPECT_NE(report.find(" NUMBER OF SIGNAL CONDUCTORS  3"), std::string::npos) << report;
  EXPECT_EQ(report.find("NONPHYSICAL"), std::string::npos) << report;
  EXPECT_EQ(report.find("CANNOT BE EVALUATED"), std::string::npos) << report;
  EXPECT_NE(report.find(" MODAL VELOCITIES (m/s)"), std::string::npos) << report;
  EXPECT_EQ(work_.read("modan.tmp"), report);
}

}  // namespace
