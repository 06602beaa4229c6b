// trcgen and trcpick ended by a signal at moments swept over their run, in
// a folder that holds another problem's plot files: afterwards the folder
// holds that problem's plot set, the new one whole, or a set whose
// SPLOT.DAT says there is nothing to plot, and never a SPLOT.DAT with
// another set's LPLOT.DAT or NPLOT.DAT.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "formats/file_names.h"
#include "lresout_text.h"
#include "plot_check.h"
#include "testing/run_program.h"
#include "testing/temp_folder_test.h"

namespace {

using plotdata_test::file_text;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const char* const kSetFiles[] = {formats::kPlotHeaderFile, formats::kPlotPointsFile, formats::kPlotNamesFile,
                                 formats::kPlotFile};

using Files = std::map<std::string, std::string>;

// The files of the current folder and what they hold; the hidden complete
// copy that a SIGKILL can leave in the instant between link and rename
// (".NAME.PID-XXXXXX") is left out.
Files folder(pid_t killed = 0) {
  Files out;
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    const std::string name = e.path().filename().string();
    if (killed && name[0] == '.' && name.find("." + std::to_string(killed) + "-") != std::string::npos) continue;
    out[name] = file_text(name);
  }
  return out;
}

struct Program {
  const char* name;
  const char* keys;  // its input: Enter answers a box, or selects and P plots
};

class KilledPlotData : public surge_testing::TempFolderTest<>, public ::testing::WithParamInterface<int> {
 protected:
  // The plot files of `files`, and no others.
  static void put(const Files& files) {
    for (const char* name : kSetFiles) {
      std::filesystem::remove(name);
      if (files.count(name)) write_file(name, files.at(name));
    }
  }
};

const Program kPrograms[] = {{"trcgen", "\r"}, {"trcpick", "\rp\r"}};

INSTANTIATE_TEST_SUITE_P(Programs, KilledPlotData, ::testing::Values(0, 1),
                         [](const auto& test) { return std::string(kPrograms[test.param].name); });

TEST_P(KilledPlotData, LeaveTheOldSetTheNewSetOrNothingToPlot) {
  const Program& p = kPrograms[GetParam()];
  // The other problem: three conductors, its curves chosen by trcpick.
  write_file(formats::kResultFile, plotdata_test::lresout_file(3, 1e-9, 200, 1, 201));
  ASSERT_EQ(surge_testing::run_headless("trcgen", "\r"), 0);
  ASSERT_EQ(surge_testing::run_headless("trcpick", "\rp\r"), 0);
  Files old_set = folder();
  // This problem: nine conductors of 889 points each (the point budget);
  // trcpick chooses from its PLOT.DAT.
  write_file(formats::kResultFile, plotdata_test::lresout_file(9, 1e-10, 888, 1, 889));
  old_set[formats::kResultFile] = file_text(formats::kResultFile);
  if (std::string(p.name) == "trcpick") {
    ASSERT_EQ(surge_testing::run_headless("trcgen", "\r"), 0);
    old_set[formats::kPlotFile] = file_text(formats::kPlotFile);
  }
  put(old_set);
  surge_testing::RunOptions options;
  options.input = p.keys;
  options.settings = {"SURGE_HEADLESS=1"};
  const surge_testing::RunResult whole = surge_testing::run({surge_testing::built_program(p.name)}, options);
  ASSERT_EQ(whole.status, 0);
  const Files new_set = folder();
  ASSERT_NE(new_set.at(formats::kPlotHeaderFile), old_set.at(formats::kPlotHeaderFile));
  ASSERT_EQ(plotdata_test::check_plot_files(false), "");

  // A sweep over the run and a little beyond, every terminating signal in
  // turn, SIGKILL (which no handler sees) most often.
  const int signals[] = {SIGTERM, SIGKILL, SIGINT, SIGKILL, SIGHUP, SIGKILL};
  const int kRuns = 60;
  long latest = whole.took.count() * 11 / 10;
  int killed = 0, unusable = 0;
  for (int i = 0; i < kRuns; ++i) {
    put(old_set);
    options.signal = signals[i % std::size(signals)];
    options.signal_after = std::chrono::microseconds(latest * i / kRuns);
    SCOPED_TRACE("signal " + std::to_string(options.signal) + " after " + std::to_string(options.signal_after.count()) +
                 " us");
    const surge_testing::RunResult r = surge_testing::run({surge_testing::built_program(p.name)}, options);
    if (r.status == 128 + options.signal || (kSanitized && r.status == 1 && r.signalled)) {
      ++killed;
    } else {
      EXPECT_EQ(r.status, 0);
    }
    // No file but these, each whole: the old one or the new one.  (A file
    // is put in place by removing the old one and renaming the new one: a
    // kill between the two leaves neither.)
    const Files left = folder(options.signal == SIGKILL ? r.pid : 0);
    for (const auto& [name, text] : left) {
      ASSERT_TRUE(old_set.count(name)) << name << " was left";
      const bool whole = text == old_set.at(name) || text == new_set.at(name) ||
                         (name == formats::kPlotHeaderFile && text == " 0  0 \r\n");
      EXPECT_TRUE(whole) << name << " is neither the old one nor the new one";
    }
    const std::string header = left.count(formats::kPlotHeaderFile) ? left.at(formats::kPlotHeaderFile) : "";
    if (header.empty() || header == " 0  0 \r\n") {
      ++unusable;  // the plotters refuse it
      continue;
    }
    const bool is_new = header == new_set.at(formats::kPlotHeaderFile);
    for (const char* name : kSetFiles)
      EXPECT_TRUE(left.count(name) && left.at(name) == (is_new ? new_set : old_set).at(name))
          << name << " is not of the set of its SPLOT.DAT (" << (is_new ? "new" : "old") << ")";
  }
  EXPECT_GT(killed, 0) << "every signal came after the end of the run";
  // The moments of the writing itself are few; most kills land in the
  // reading.  Some left the set unusable all the same.
  RecordProperty("unusable", unusable);
}

}  // namespace
