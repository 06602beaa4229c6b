// The example problems of data/: each file is what the package writes for
// the problem (the modal report the one our modan makes), and the solver's
// result on the files agrees with the analytic answer (the matched line)
// or with ngspice (the ribbon cable and the bus).
#include "examples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "response/run.h"
#include "support/spice.h"
#include "support/trcgen_reader.h"
#include "testing/temp_folder.h"

namespace {

using examples::Example;

std::string data_file(const std::string& name) {
  std::ifstream in(std::string(SURGE_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The solver on the example's files, as menu hands them over.
response_test::PlotData solve(const Example& x) {
  const response::Outcome out =
      response::compute_report(data_file(x.file("ev")), data_file(x.file("tim")), data_file(x.file("nw")));
  EXPECT_EQ(out.code, response::kDone) << out.report;
  const response_test::PlotData d = response_test::read_as_plot_data(out.report);
  EXPECT_TRUE(d.ok);
  EXPECT_EQ(d.blocks.size(), static_cast<std::size_t>(x.steps / x.interval + 1));
  return d;
}

double time_of(const Example& x, std::size_t block) { return static_cast<double>(block) * x.interval * x.step; }

// Curve index of line end e (1, 2), conductor j (1..n).
int curve(const Example& x, int e, int j) { return (e - 1) * x.n() + j - 1; }

TEST(Examples, TheFilesAreThoseThePackageWrites) {
  for (const Example& x : examples::all())
    for (const auto& [name, text] : x.files()) {
      EXPECT_EQ(data_file(name), text) << name;
      EXPECT_EQ(text.find("CANNOT BE EVALUATED"), std::string::npos) << name;
    }
}

TEST(Examples, TheMatchedLineSendsHalfTheStepAndNothingComesBack) {
  const Example x = examples::matched();
  const response_test::PlotData d = solve(x);
  const double delay = 5e-9;
  auto emf = [](double t) { return std::clamp(t / 1e-9, 0.0, 1.0); };
  for (std::size_t k = 0; k < d.blocks.size(); ++k) {
    const double t = time_of(x, k);
    EXPECT_NEAR(d.blocks[k][curve(x, 1, 1)], 0.5 * emf(t), 1e-3) << t;
    EXPECT_NEAR(d.blocks[k][curve(x, 2, 1)], 0.5 * emf(t - delay), 1e-3) << t;
  }
}

// Every printed line-end voltage against ngspice's; the worst difference
// as a share of the peak voltage.
double worst_against_spice(const Example& x, const response_test::PlotData& d, double& peak) {
  surge_testing::TempWorkFolder dir;
  const response_test::SpiceRun s = response_test::run_spice(x.line, x.elements, x.step * x.steps, x.step / 20);
  EXPECT_TRUE(s.ok) << s.log;
  if (!s.ok) return 1e9;
  peak = 0;
  for (const auto& c : s.curves)
    for (double v : c) peak = std::max(peak, std::fabs(v));
  double worst = 0;
  for (std::size_t k = 0; k < d.blocks.size(); ++k)
    for (int c = 0; c < 2 * x.n(); ++c)
      worst = std::max(worst, std::fabs(d.blocks[k][c] - s.at(static_cast<std::size_t>(c), time_of(x, k))));
  return worst / peak;
}

TEST(Examples, TheRibbonCableCrosstalkAgreesWithNgspice) {
  const Example x = examples::ribbon();
  const response_test::PlotData d = solve(x);
  double peak = 0;
  const double worst = worst_against_spice(x, d, peak);
  std::printf("ribbon: worst difference from ngspice %.3f %% of the peak %.3f V\n", worst * 100, peak);
  EXPECT_LT(worst, 0.005);
  // The neighbour of the driven wire picks up near-end crosstalk of some
  // tens of millivolts; at its far end a pulse arrives with the step,
  // followed by a dip below zero.
  double next = 0, fext_high = 0, fext_low = 0;
  for (const auto& b : d.blocks) {
    next = std::max(next, static_cast<double>(b[curve(x, 1, 2)]));
    fext_high = std::max(fext_high, static_cast<double>(b[curve(x, 2, 2)]));
    fext_low = std::min(fext_low, static_cast<double>(b[curve(x, 2, 2)]));
  }
  std::printf("ribbon: near-end crosstalk %.4f V, far-end crosstalk %.4f V and %.4f V\n", next, fext_high, fext_low);
  EXPECT_GT(next, 0.05);
  EXPECT_GT(fext_high, 0.04);
  EXPECT_LT(fext_low, -0.005);
}

TEST(Examples, TheClampedBusAgreesWithNgspice) {
  const Example x = examples::bus();
  const response_test::PlotData d = solve(x);
  double peak = 0;
  const double worst = worst_against_spice(x, d, peak);
  std::printf("bus: worst difference from ngspice %.3f %% of the peak %.3f V\n", worst * 100, peak);
  EXPECT_LT(worst, 0.02);
  // The clamp holds the receiver of the driven line near its 5.7 V knee.
  double far = 0;
  for (const auto& b : d.blocks) far = std::max(far, static_cast<double>(b[curve(x, 2, 5)]));
  std::printf("bus: receiver of line 5 at most %.3f V\n", far);
  EXPECT_GT(far, 5.0);
  EXPECT_LT(far, 6.5);
}

}  // namespace
