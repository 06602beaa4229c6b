// The program itself in a folder of problem files, as the compute
// dialogue leaves them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/problem_files.h"
#include "support/trcgen_reader.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace response_test {
namespace {

void write_problem(const char* modal, const char* time, const char* network) {
  write_file(modal, modal_report(Line{1, {2.5e-7}, {1e-10}, 1.0}));
  write_file(time, time_text(1e-10, 100, 10));
  write_file(network, network_text({generator(50, ramp(1, 1e-9)), resistor(50)}));
}

TEST(Program, ReadsProblemFilesWhateverTheirCaseAndReplacesTheOldResult) {
  surge_testing::TempWorkFolder dir;
  write_problem("MODAN.TMP", "Time.Tmp", "NETWORK.tmp");
  write_file("LRESOUT.DAT", "an old result");
  EXPECT_EQ(surge_testing::run({surge_testing::built_program("response")}).status, 0);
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
  surge_testing::TempWorkFolder dir;
  write_problem("modan.tmp", "time.tmp", "elsewhere.tmp");
  EXPECT_EQ(surge_testing::run({surge_testing::built_program("response")}).status, 1);
  const std::string r = read_file("lresout.dat");
  EXPECT_NE(r.find("THE FILE NETWORK.TMP CANNOT BE READ"), std::string::npos) << r;
  EXPECT_FALSE(read_as_plot_data(r).ok);
}

// Results under two names that differ only in case: the new one is left
// alone, so that no reader takes the old one for it.
TEST(Program, RemovesTheOtherCasesOfItsResult) {
  surge_testing::TempWorkFolder dir;
  write_problem("modan.tmp", "time.tmp", "network.tmp");
  write_file("LRESOUT.DAT", "an old result");
  write_file("Lresout.Dat", "an older result");
  write_file("lresout.dat", "the last result");
  EXPECT_EQ(surge_testing::run({surge_testing::built_program("response")}).status, 0);
  std::vector<std::string> results;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (platform::same_name(entry.path().filename().string(), "lresout.dat"))
      results.push_back(entry.path().filename().string());
  EXPECT_EQ(results, std::vector<std::string>{"lresout.dat"});
  EXPECT_TRUE(read_as_plot_data(read_file("lresout.dat")).ok);
}

// Runs the solver of the build in the current folder with its address
// space limited to `kib` KiB (ulimit -v); its exit status.
int run_with_memory_limit(unsigned long kib) {
  surge_testing::RunOptions options;
  options.memory_kib = kib;
  return surge_testing::run({surge_testing::built_program("response")}, options).status;
}

// A 30 km line over 32767 steps of 10 ns, with a capacitor of some 50 ps
// time constant: the delay of each mode holds millions of internal steps.
void long_line_problem() {
  const Line line{2, {2.5e-7, 5e-8, 5e-8, 2.5e-7}, {1e-10, -2e-11, -2e-11, 1e-10}, 30000.0};
  write_file("modan.tmp", modal_report(line));
  write_file("matrix.tmp", matrix_text(line));
  write_file("time.tmp", time_text(1e-8, 32767, 1000));
  write_file("network.tmp",
             network_text({generator(50, ramp(1, 1e-11)), resistor(50), resistor(50), capacitor(1e-12)}));
}

constexpr const char* kNoMemory = "THERE IS NOT ENOUGH MEMORY FOR THIS COMPUTATION";

// Running out of memory is a message in lresout.dat and the exit code of a
// failed computation, never a crash that leaves the old result.  Address
// space limits do not mix with the sanitizers' shadow memory.
TEST(Program, OutOfMemoryIsAMessageAndAFailureCode) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "an address space limit cannot be set under AddressSanitizer";
#endif
  surge_testing::TempWorkFolder dir;
  long_line_problem();
  // 30 MB: not even the history of one delay of both modes fits.
  write_file("lresout.dat", "an old result");
  EXPECT_EQ(run_with_memory_limit(30000), 2);
  const std::string r = read_file("lresout.dat");
  EXPECT_NE(r.find(kNoMemory), std::string::npos) << r;
  EXPECT_NE(r.find("THE RESPONSE WAS NOT COMPUTED"), std::string::npos) << r;

  // 100 MB, the limit that ended this run with an abort when its history
  // took 133 MB: the history is held within the solver's memory budget
  // now, and the run completes.
  write_file("lresout.dat", "an old result");
  EXPECT_EQ(run_with_memory_limit(100000), 0);
  const std::string again = read_file("lresout.dat");
  EXPECT_TRUE(read_as_plot_data(again).ok) << again.substr(0, 2000);
}

}  // namespace
}  // namespace response_test
