/*
 * Follows a sweep from its file to the joined summary, without running a simulation. load_sweep
 * expands the [[vary]] tables into a list of cases and refuses values that the problem would not
 * take; case_problem turns one case into a Problem. The remaining tests take the helpers for
 * splitting a sweep: the K/N text of a shard, the folder names of cases, and merge_shards, which
 * needs both the summary and the shard record in a folder.
 */
#include "study/sweep.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_folder.h"

namespace {

// The faults below rely on these values: end 2 is a resistor and so has only R, and the second
// e.m.f. point at 1 ns bounds how late the first may be set.
constexpr const char* kProblem = R"(
[line]
L_H_per_m = [[250e-9]]
C_F_per_m = [[100e-12]]
length_mm = 1000
[time]
step_s = 1e-10
steps = 300
printout = 2
[end1]
conductor1 = { kind = "generator", R = 50, emf = [[0, 0], [1e-9, 1]] }
[end2]
conductor1 = { kind = "resistor", R = 50 }
)";

class SweepFile : public ::testing::Test {
 protected:
  // Written before any sweep and into the same folder, so that "line.toml" in a sweep text is
  // found beside s.toml.
  SweepFile() { dir_.write("line.toml", kProblem); }
  bool load(const std::string& text, std::string& error) {
    dir_.write("s.toml", text);
    return study::load_sweep(dir_.file("s.toml"), s_, error);
  }

  surge_testing::TempFolder dir_;
  study::Sweep s_;
};

// Every combination of the tables is a case, the last table changing
// fastest; a range is its count of values from `from` to `to`, evenly or
// by equal ratios.
TEST_F(SweepFile, CasesAreEveryCombination) {
  std::string error;
  ASSERT_TRUE(load(R"(
problem = "line.toml"
[[vary]]
what = "end2.conductor1.R"
values = [25, 50]
[[vary]]
what = "line.length_mm"
from = 100
to = 400
count = 4
[[vary]]
what = "end1.conductor1.emf2.t"
from = 1e-10
to = 1e-8
count = 3
scale = "log"
)",
                   error))
      << error;
  // 2 x 4 x 3 values. This one is an ASSERT because the checks below index up to case 23.
  ASSERT_EQ(s_.cases.size(), 24u);
  // The doubles are compared exactly. The log range has the factor 10 between its three values,
  // and its middle one has to be the very double 1e-9, not a neighbour left by rounding.
  EXPECT_EQ(s_.cases[0], (std::vector<double>{25, 100, 1e-10}));
  EXPECT_EQ(s_.cases[1], (std::vector<double>{25, 100, 1e-9}));
  EXPECT_EQ(s_.cases[2], (std::vector<double>{25, 100, 1e-8}));
  // Index 3 is the first step of the middle table: the three times have been used up, so the
  // length moves to 200 and the time starts again.
  EXPECT_EQ(s_.cases[3], (std::vector<double>{25, 200, 1e-10}));
  EXPECT_EQ(s_.cases[23], (std::vector<double>{50, 400, 1e-8}));
  study::Problem p;
  ASSERT_TRUE(study::case_problem(s_, 3, p, error)) << error;
  // Case indices count from 0, so 3 is the case with 200 mm, held in metres in single precision.
  EXPECT_EQ(p.line.length, 0.2f);
}

// A bad sweep is refused before anything runs, naming the table and key.
TEST_F(SweepFile, FaultsNameTheTableAndTheKey) {
  const std::string head = "problem = \"line.toml\"\n";
  // Tables and values are numbered from 1 in the messages, so values[3] is the 2e7 of its list. A
  // log range from 0 has no ratio to step by. In the last case 0 is fine, but 2e-9 would pass the
  // second point at 1e-9, which is found on loading although the number alone is in range.
  const struct {
    std::string text;
    std::string message;
  } cases[] = {
      {"[[vary]]\nwhat = \"line.length_mm\"\nvalues = [1]\n", "problem: missing"},
      {"problem = \"none.toml\"\n[[vary]]\nwhat = \"line.length_mm\"\nvalues = [1]\n",
       "s.toml:1: problem: there is no problem file"},
      {head, "vary: missing"},
      {head + "[[vary]]\nwhat = \"end2.conductor1.Q\"\nvalues = [1]\n",
       "s.toml:3: [[vary]] 1 what: \"end2.conductor1.Q\" cannot vary: end2.conductor1 is a resistor, which has R"},
      {head + "[[vary]]\nwhat = \"end1.conductor1.R\"\nvalues = [1]\n[[vary]]\nwhat = \"height\"\nvalues = [1]\n",
       "s.toml:6: [[vary]] 2 what: \"height\" is not a value of a problem"},
      {head + "[[vary]]\nwhat = \"end2.conductor1.R\"\nvalues = [50, 100, 2e7]\n",
       "[[vary]] 1 values[3]: end2.conductor1.R = 2e+07: 2e+07 ohm is out of the range the form takes"},
      {head + "[[vary]]\nwhat = \"end2.conductor1.R\"\nvalues = [50, \"x\"]\n", "[[vary]] 1 values[2]: not a number"},
      {head + "[[vary]]\nwhat = \"end2.conductor1.R\"\nfrom = 1\nto = 2\n", "[[vary]] 1 count: missing"},
      {head + "[[vary]]\nwhat = \"end2.conductor1.R\"\nfrom = 0\nto = 2\ncount = 3\nscale = \"log\"\n",
       "[[vary]] 1 from: a log scale needs from and to of the same sign"},
      {head + "[[vary]]\nwhat = \"end2.conductor1.R\"\nfrom = 1\nto = 2\ncount = 3\nscale = \"dB\"\n",
       "[[vary]] 1 scale: \"lin\" or \"log\""},
      {head + "[[vary]]\nwhat = \"end2.conductor1.R\"\nvalues = [1]\nfrom = 1\n",
       "[[vary]] 1 values: give either values or from, to and count"},
      {head + "[[vary]]\nwhat = \"end2.conductor1.R\"\nvalues = [1]\nstep = 1\n", "[[vary]] 1 step: unknown key"},
      {head + "[[vary]]\nwhat = \"end2.conductor1.R\"\nvalues = [1]\n[[vary]]\nwhat = \"end2.conductor1.R\"\nvalues = "
              "[2]\n",
       "[[vary]] 2 what: \"end2.conductor1.R\" is varied twice"},
      {head + "[[vary]]\nwhat = \"end1.conductor1.emf1.t\"\nvalues = [0, 2e-9]\n",
       "s.toml:2: [[vary]] 1 values[2]: end1.conductor1.emf1.t = 2e-09: emf2.t = 1e-09 s: the points' times must "
       "increase"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(load(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\n -> " << error;
  }
}

// K runs from 1 to N and is stored as written, not shifted to 0. A zero count or a sign makes the
// text no K/N at all, whereas a well-formed K outside the range gets a message with the limits.
TEST(Shard, IsKOfN) {
  const struct {
    const char* text;
    bool ok;
    int k, n;
    const char* message;
  } cases[] = {
      {"1/1", true, 1, 1, ""},
      {"2/3", true, 2, 3, ""},
      {"3/3", true, 3, 3, ""},
      {"4/3", false, 0, 0, "shard 4 is beyond 1 to 3"},
      {"0/3", false, 0, 0, "shard 0 is beyond 1 to 3"},
      {"2", false, 0, 0, "not K/N"},
      {"a/b", false, 0, 0, "not K/N"},
      {"1/0", false, 0, 0, "not K/N"},
      {"-1/3", false, 0, 0, "not K/N"},
  };
  for (const auto& c : cases) {
    study::Shard s;
    std::string error;
    EXPECT_EQ(study::parse_shard(c.text, s, error), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(s.index, c.k);
      EXPECT_EQ(s.count, c.n);
    } else {
      EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " -> " << error;
    }
  }
}

// The index counts from 0 and the name from 1. Numbers are padded to the digits of the total but
// to no fewer than four: 20 cases still give 0001, and 123456 cases give six digits, so index 41
// becomes 000042.
TEST(CaseFolder, NamesSortInCaseOrder) {
  EXPECT_EQ(study::case_folder_name(0, 20), "case-0001");
  EXPECT_EQ(study::case_folder_name(999, 1000), "case-1000");
  EXPECT_EQ(study::case_folder_name(41, 123456), "case-000042");
}

// Shards' summaries joined: rows in case order under the one header; a
// missing case, or a shard of another sweep, is refused and nothing is
// written.
TEST(Merge, JoinsShardsIntoOneSummary) {
  surge_testing::TempFolder dir;
  const std::string header = "case,x,peak_v1_end1_V,tpeak_v1_end1_s,error\n";
  // Makes a folder as a finished shard leaves it: the rows, and a record of the sweep's key, its 5
  // cases and the shard's place among 2. The key is a parameter so that a foreign shard can be
  // made with the same cases.
  const auto shard = [&](const std::string& name, int k, const std::string& rows, const std::string& sweep = "ab12") {
    std::filesystem::create_directories(dir.file(name));
    dir.write(name + "/summary.csv", header + rows);
    dir.write(name + "/sweep-shard.txt",
              "surge sweep shard\nsweep " + sweep + "\ncases 5\nshard " + std::to_string(k) + "/2\n");
  };
  // The last row's error text holds a comma, doubled quotes and a line break inside its quotes.
  // Splitting at line ends alone would tear this row in two.
  shard("a", 1, "1,10,1.0E+00,1.0E-09,\n3,30,3.0E+00,3.0E-09,\n5,50,,,\"failed, \"\"badly\"\"\n\"\n");
  shard("b", 2, "2,20,2.0E+00,2.0E-09,\n4,40,4.0E+00,4.0E-09,\n");
  std::string error;
  // Given with shard 2 first, so the order of the result has to come from the case numbers, not
  // from the arguments.
  ASSERT_TRUE(study::merge_shards({dir.file("b"), dir.file("a")}, dir.file("all"), error)) << error;
  EXPECT_EQ(dir.read("all/summary.csv"), header +
                                             "1,10,1.0E+00,1.0E-09,\n2,20,2.0E+00,2.0E-09,\n3,30,3.0E+00,3.0E-09,\n"
                                             "4,40,4.0E+00,4.0E-09,\n5,50,,,\"failed, \"\"badly\"\"\n\"\n");

  // Shard 1 alone covers cases 1, 3 and 5; the message names both the cases lacking and the shard
  // that would supply them.
  EXPECT_FALSE(study::merge_shards({dir.file("a")}, dir.file("none"), error));
  EXPECT_NE(error.find("2 of the 5 cases are in no shard given (case 2, 4); missing shards 2/2"), std::string::npos)
      << error;
  // The right cases and the right place, but another key: the numbers fit together and only the
  // key tells the sweeps apart.
  shard("c", 2, "2,20,,,\n4,40,,,\n", "ffff");
  EXPECT_FALSE(study::merge_shards({dir.file("a"), dir.file("c")}, dir.file("none"), error));
  EXPECT_NE(error.find("is a shard of another sweep"), std::string::npos) << error;
  EXPECT_FALSE(study::merge_shards({dir.file("a"), dir.file("nothing")}, dir.file("none"), error));
  EXPECT_NE(error.find("holds no finished shard of a sweep"), std::string::npos) << error;
  // Checked after three refusals aimed at this folder: not even an empty one may be left behind.
  EXPECT_FALSE(std::filesystem::exists(dir.file("none")));
  // Joined into a shard's own folder, the shard's summary would be lost.
  const std::string before = dir.read("b/summary.csv");
  // "b/." is another spelling of shard b's folder, so comparing the paths as plain text would not
  // notice that they are the same.
  EXPECT_FALSE(study::merge_shards({dir.file("a"), dir.file("b")}, dir.file("b/."), error));
  EXPECT_NE(error.find("would replace the shard's own in"), std::string::npos) << error;
  EXPECT_EQ(dir.read("b/summary.csv"), before);
}

}  // namespace
