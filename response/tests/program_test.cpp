// The program itself in a folder of problem files, as the compute
// dialogue leaves them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"

#include "support/problem_files.h"
#include "support/trcgen_reader.h"

namespace response_test {
namespace {

void write_problem(const char* modal, const char* time, const char* network) {
  write_file(modal, modal_report(Line{1, {2.5e-7}, {1e-10}, 1.0}));
  write_file(time, time_text(1e-10, 100, 10));
  write_file(network, network_text({generator(50, ramp(1, 1e-9)), resistor(50)}));
}

TEST(Program, ReadsProblemFilesWhateverTheirCaseAndReplacesTheOldResult) {
  TempDir dir;
  write_problem("MODAN.TMP", "Time.Tmp", "NETWORK.tmp");
  write_file("LRESOUT.DAT", "an old result");
  EXPECT_EQ(run_built("response"), 0);
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 4u);  // no second result file beside the old one
  const PlotData d = read_as_plot_data(read_file("LRESOUT.DAT"));
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.blocks.size(), 11u);
  EXPECT_NEAR(d.blocks[10][1], 0.5, 1e-4);  // 10 ns: the half-amplitude ramp has arrived
}

TEST(Program, MissingProblemFileGivesAMessageAndAFailureCode) {
  TempDir dir;
  write_problem("modan.tmp", "time.tmp", "elsewhere.tmp");
  EXPECT_EQ(run_built("response"), 1);
  const std::string r = read_file("lresout.dat");
  EXPECT_NE(r.find("THE FILE NETWORK.TMP CANNOT BE READ"), std::string::npos) << r;
  EXPECT_FALSE(read_as_plot_data(r).ok);
}

// Results under two names that differ only in case: the new one is left
// alone, so that no reader takes the old one for it.
TEST(Program, RemovesTheOtherCasesOfItsResult) {
  TempDir dir;
  write_problem("modan.tmp", "time.tmp", "network.tmp");
  write_file("LRESOUT.DAT", "an old result");
  write_file("Lresout.Dat", "an older result");
  write_file("lresout.dat", "the last result");
  EXPECT_EQ(run_built("response"), 0);
  std::vector<std::string> results;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (platform::same_name(entry.path().filename().string(), "lresout.dat"))
      results.push_back(entry.path().filename().string());
  EXPECT_EQ(results, std::vector<std::string>{"lresout.dat"});
  EXPECT_TRUE(read_as_plot_data(read_file("lresout.dat")).ok);
}

}  // namespace
}  // namespace response_test
