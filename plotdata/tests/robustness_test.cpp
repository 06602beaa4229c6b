// No lresout.dat or PLOT.DAT, however malformed, makes trcgen or trcpick
// fail: each ends, and leaves either the nothing-to-plot SPLOT.DAT or plot
// files that agree with each other and hold finite numbers only.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "lresout_text.h"
#include "platform/keys.h"
#include "plot_check.h"
#include "plotdata/programs.h"
#include "screen/context.h"
#include "testing/fuzz.h"
#include "testing/temp_folder_test.h"

namespace plotdata {
namespace {

using plotdata_test::check_plot_files;

class Robustness : public surge_testing::TempFolderTest<> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    screen::reset_context();
  }
  // Runs a program with a few keys and Enter for a box; it must end on
  // them without asking for more.
  template <class Run>
  void run(Run program, const std::vector<platform::Key>& keys) {
    con.flush_keys();
    con.push_keys(keys);
    con.push_key(platform::keys::kEnter);
    program();
    for (int r = 0; r < 25; ++r) ASSERT_EQ(con.text(r), std::string(80, ' ')) << "screen row " << r;
  }
};

// Text that a solver could never write: a valid file cut, bent and salted.
std::string mutated(std::mt19937& rng) {
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const int n = 1 + pick(9);
  std::string s = plotdata_test::lresout_file(n, pick(2) ? 1e-9 : 2.5e-11, 10 + pick(3000), 1 + pick(5), 1 + pick(40));
  const std::string junk[] = {"9.9E+99",
                              "-3.5E+38",
                              "1E-99",
                              "NaN",
                              "Infinity",
                              "1D+39",
                              "  LINE VOLTAGES (V)",
                              "LINE HAS",
                              "TIME STEP",
                              "PRINTOUT MADE",
                              "\r",
                              "\n",
                              "\x1a",
                              std::string(1, '\0'),
                              "-",
                              ".",
                              "E",
                              "99999999999999999999",
                              "-32769",
                              "\xff\xfe"};
  const int edits = pick(12);
  for (int e = 0; e < edits && !s.empty(); ++e) {
    const std::size_t at = static_cast<std::size_t>(rng() % s.size());
    switch (pick(6)) {
      case 0:  // a byte changed
        s[at] = static_cast<char>(rng());
        break;
      case 1:  // junk over the text
        s.replace(at, std::min<std::size_t>(8, s.size() - at), junk[pick(std::size(junk))]);
        break;
      case 2:  // junk put in
        s.insert(at, junk[pick(std::size(junk))]);
        break;
      case 3:  // cut short
        s.resize(at);
        break;
      case 4:  // a piece repeated
        s.insert(at, s.substr(at, static_cast<std::size_t>(pick(400))));
        break;
      default:  // a piece taken out
        s.erase(at, static_cast<std::size_t>(pick(200)));
        break;
    }
  }
  return s;
}

using RobustnessFuzz = Robustness;

TEST_F(RobustnessFuzz, MangledResultsAndPlotFiles) {
  int plotted = 0, abandoned = 0;
  surge_testing::FuzzCases cases(20240513, 300);
  while (cases.next()) {
    SCOPED_TRACE(cases.where());
    std::mt19937& rng = cases.rng();
    std::filesystem::remove(formats::kPlotFile);
    write_file("lresout.dat", mutated(rng));
    run(run_trcgen, {});
    const std::string after_trcgen = check_plot_files(true);
    ASSERT_EQ(after_trcgen, "");
    if (read_file(formats::kPlotHeaderFile) == " 0  0 \r\n") {
      ++abandoned;
      continue;
    }
    ++plotted;
    // trcpick on what trcgen wrote, then on a bent copy of it.
    run(run_trcpick,
        {platform::keys::kEnter, platform::keys::kDown, platform::keys::kRight, platform::keys::kEnter, 'P'});
    ASSERT_EQ(check_plot_files(false), "");
    std::string plot = read_file(formats::kPlotFile);
    for (int e = 0; e < 4 && !plot.empty(); ++e) {
      const std::size_t at = rng() % plot.size();
      if (rng() % 2)
        plot[at] = static_cast<char>(rng());
      else
        plot.resize(at);
    }
    write_file(formats::kPlotFile, plot);
    run(run_trcpick, {platform::keys::kEnter, platform::keys::kUp, platform::keys::kEnter, 'p'});
    ASSERT_EQ(check_plot_files(false), "");
  }
  // The mutations reach both endings.
  EXPECT_GT(plotted, cases.done() / 6);
  EXPECT_GT(abandoned, cases.done() / 6);
}

TEST_F(Robustness, NumbersBeyondSinglePrecisionAreNeverWritten) {
  const std::string h = plotdata_test::lresout_header(1, 1e-9, 10, 1);
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"huge voltage", h + plotdata_test::lresout_block(0, {1}, {2}) + plotdata_test::lresout_block(1e-9, {1e39}, {2}) +
                           plotdata_test::lresout_block(2e-9, {1}, {2})},
      {"huge exponent",
       h + plotdata_test::lresout_block(0, {1}, {2}) + " LINE VOLTAGES (V)\r\n\r\n\r\n  1.0E+99999\r\n"},
      {"tiny",
       h + plotdata_test::lresout_block(0, {1e-50}, {-1e-60}) + plotdata_test::lresout_block(1e-9, {1e-45}, {2})},
      {"time beyond single", plotdata_test::lresout_header(1, 3e38, 10, 1) + plotdata_test::lresout_block(0, {1}, {2}) +
                                 plotdata_test::lresout_block(1, {1}, {2})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("lresout.dat", c.text);
    run(run_trcgen, {});
    ASSERT_EQ(check_plot_files(true), "");
  }
  formats::PlotHeader h2;
  ASSERT_EQ(formats::read_plot_header(formats::kPlotHeaderFile, h2),
            formats::ReadStatus::kBad);  // the last: nothing to plot
}

}  // namespace
}  // namespace plotdata
