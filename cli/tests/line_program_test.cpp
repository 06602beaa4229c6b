// surge line: the line file it writes, as the F3 dialogue imports it, its
// report, and what it refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fieldsolver/line_parameters.h"
#include "formats/geometry_file.h"
#include "menu/line_matrices.h"
#include "surge_run.h"

namespace {

using cli_test::names_in;
using cli_test::surge;
using surge_testing::TempFolder;

// Two wires over a board and a trace on it (wires first, then the trace).
constexpr const char* kBoard = SURGE_SOURCE_DIR "/fieldsolver/tests/data/board.toml";

TEST(SurgeLine, WritesTheLineFileTheF3DialogueImports) {
  TempFolder work;
  std::filesystem::copy_file(kBoard, work.file("board.toml"));
  const cli_test::SurgeRun run = surge(work.path(), {"line", "board.toml"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  ASSERT_TRUE(work.exists("board.lc3")) << "the geometry's name and the digit of three conductors";

  // menu's own import reads every value, equal to the solver's in single
  // precision; the layout is the dialogue's (CR LF, an empty line between).
  menu::LineMatrices m;
  EXPECT_EQ(menu::read_line_matrices(work.file("board.lc3"), m, 3), 18);
  formats::CrossSection s;
  std::string why;
  ASSERT_TRUE(formats::read_geometry_file(work.file("board.toml"), s, why)) << why;
  const fieldsolver::LineParameters p = fieldsolver::solve_line(s);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      EXPECT_FLOAT_EQ(m.l[i + 1][j + 1], static_cast<float>(p.l[i * 3 + j]));
      EXPECT_FLOAT_EQ(m.c[i + 1][j + 1], static_cast<float>(p.c[i * 3 + j]));
    }
  const std::string text = work.read("board.lc3");
  EXPECT_NE(text.find("\r\n\r\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");

  // The same bytes to a name of one's choice and to standard output.
  ASSERT_EQ(surge(work.path(), {"line", "board.toml", "-o", "cable"}).status, 0);
  EXPECT_EQ(work.read("cable.lc3"), text);
  const cli_test::SurgeRun out = surge(work.path(), {"line", "board.toml", "-o", "-"});
  EXPECT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out, text);
}

TEST(SurgeLine, ReportsTheMatricesImpedancesAndVelocities) {
  TempFolder work;
  std::filesystem::copy_file(kBoard, work.file("board.toml"));
  const cli_test::SurgeRun run = surge(work.path(), {"line", "board.toml", "--report", "-o", "x.LC3"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(work.exists("x.LC3"));
  for (const char* part :
       {"board.toml: 3 signal conductors (1 = [[wire]] 1, 2 = [[wire]] 2, 3 = [[trace]] 1) over a ground plane",
        "converged: the last of", "[L] (nH/m)", "[C] (pF/m)", "[C0] without the dielectrics (pF/m)",
        "Characteristic impedance matrix (ohm)", "Modal velocities (m/s), slowest first", "written to x.LC3"})
    EXPECT_NE(run.out.find(part), std::string::npos) << part << "\n" << run.out;
}

TEST(SurgeLine, RefusesWithAMessageAndWritesNothing) {
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"line", "missing.toml"}, "surge line: cannot read missing.toml"},
      {{"line", "bad.toml"}, "surge line: bad.toml: [[wire]] 1 overlaps or touches [[wire]] 2"},
      {{"line", "board.toml", "-o", "board.lc2"},
       "surge line: the line has 3 signal conductors: its line file ends in .lc3 (the F3 dialogue lists *.lc3), "
       "not .lc2"},
      {{"line", "board.toml", "-o", "board.txt"}, "its line file ends in .lc3"},
      {{"line", "board.toml", "-o", "nofolder/board.lc3"}, "surge line: cannot write nofolder/board.lc3"},
      {{"line", "board.toml", "-o", "-", "--report"}, "cannot both go to standard output"},
      // A geometry whose own name ends as its line file would.
      {{"line", "cable.lc3"}, "surge line: the line file cable.lc3 would replace the geometry cable.lc3 itself"},
      {{"line", "cable.lc3", "-o", "CABLE"}, "would replace the geometry cable.lc3 itself"},
  };
  for (const auto& c : cases) {
    TempFolder work;
    std::filesystem::copy_file(kBoard, work.file("board.toml"));
    std::filesystem::copy_file(kBoard, work.file("cable.lc3"));
    work.write("bad.toml",
               "[[wire]]\nx_mm = 0\ny_mm = 1\nradius_mm = 0.5\n[[wire]]\nx_mm = 0.9\ny_mm = 1\nradius_mm = 0.5\n");
    const auto before = names_in(work.path());
    const cli_test::SurgeRun run = surge(work.path(), c.args);
    EXPECT_EQ(run.status, 1) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(names_in(work.path()), before) << c.message;
    EXPECT_EQ(work.read("cable.lc3"), work.read("board.toml")) << c.message;
  }
}

}  // namespace
