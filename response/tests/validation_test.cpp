// The solver against ngspice on the same problems: line-end voltages at
// every printed time within 0.5 % of the peak voltage for linear networks
// and 2 % with nonlinear resistors, for 1, 2, 3 and 9 conductors and every
// element kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "response/modal.h"
#include "response/run.h"
#include "response/solver.h"
#include "support/problem_files.h"
#include "support/spice.h"
#include "support/trcgen_reader.h"
#include "testing/temp_folder.h"

namespace response_test {
namespace {

struct Problem {
  const char* name;
  Line line;
  std::vector<NetworkElement> elements;
  double step;
  int steps;
  double tolerance;  // share of the peak voltage
};

Line banded(int n, double length) {
  Line ln{n, std::vector<double>(n * n), std::vector<double>(n * n), length};
  const double l[] = {3e-7, 6e-8, 2e-8, 1e-8}, c[] = {1.2e-10, -2e-11, -4e-12, -1e-12};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int d = std::min(std::abs(i - j), 3);
      ln.l[i * n + j] = l[d] * (d == 0 ? 1 + 0.1 * i : 1);  // unequal conductors: distinct modes
      ln.c[i * n + j] = c[d];
    }
  return ln;
}

const Points kClamp{{-3, -5}, {-1.5, -1e-3}, {1.5, 1e-3}, {3, 5}};
// Both curves pass through the origin, so that the operating point from which
// ngspice starts is the state of rest from which the solver starts.
const Points kDiode{{-1, -1e-6}, {0, 0}, {0.6, 1e-4}, {0.8, 0.05}, {1.0, 0.5}};

std::vector<Problem> problems() {
  return {
      {"1 conductor, capacitor with G and R",
       Line{1, {2.5e-7}, {1e-10}, 1.0},
       {generator(30, ramp(1, 5e-10)), capacitor(10e-12, 2e-3, 5)},
       5e-11,
       600,
       0.005},
      {"2 conductors, inductor, conductance, open",
       banded(2, 0.8),
       {generator(50, ramp(2, 4e-10)), conductance(0.01), inductor(20e-9, 10, 1e-3), open_end()},
       5e-11,
       600,
       0.005},
      {"3 conductors, ideal source, short, interconnection",
       banded(3, 0.6),
       {generator(0, {{0, 0}, {3e-10, 1}, {2e-9, 1}, {2.5e-9, 0}}), shorted(), resistor(100), resistor(50),
        capacitor(5e-12), interconnection(1)},
       5e-11,
       500,
       0.005},
      {"9 conductors, every linear kind",
       banded(9, 0.5),
       {generator(50, ramp(1, 5e-10)), resistor(75), conductance(0.02), inductor(15e-9, 5, 0), capacitor(8e-12, 0, 2),
        open_end(), shorted(), interconnection(2), generator(25, ramp(-0.5, 8e-10, 1e-9)), resistor(40),
        inductor(30e-9, 0, 2e-3), capacitor(3e-12, 1e-3, 0), open_end(), resistor(120), interconnection(4), shorted(),
        conductance(0.005), resistor(60)},
       5e-11,
       400,
       0.005},
      {"1 conductor, clamp",
       Line{1, {2.5e-7}, {1e-10}, 1.0},
       {generator(50, ramp(8, 5e-10)), nonlinear(kClamp)},
       5e-11,
       500,
       0.02},
      {"3 conductors, clamps and a diode",
       banded(3, 0.6),
       {generator(20, {{0, 0}, {4e-10, 6}, {3e-9, 6}, {3.5e-9, -6}}), nonlinear(kDiode), resistor(50),
        nonlinear(kClamp), capacitor(5e-12, 0, 10), nonlinear(kClamp)},
       5e-11,
       500,
       0.02},
      {"9 conductors, clamps among linear elements",
       banded(9, 0.5),
       {generator(20, ramp(5, 5e-10)), nonlinear(kClamp), resistor(50), nonlinear(kDiode), conductance(0.01),
        open_end(), inductor(10e-9, 2, 0), capacitor(4e-12), interconnection(3), nonlinear(kClamp), resistor(50),
        nonlinear(kClamp), shorted(), nonlinear(kDiode), resistor(80), interconnection(1), open_end(),
        generator(0, {{0, 0}, {1e-9, -2}, {4e-9, -2}, {5e-9, 0}})},
       5e-11,
       400,
       0.02},
  };
}

// The worst difference of the printed line-end voltages from ngspice's,
// as a share of ngspice's peak; `printed` blocks every `interval` steps.
void expect_agreement(const Problem& p, int interval, double spice_step) {
  SCOPED_TRACE(p.name);
  surge_testing::TempWorkFolder dir;
  const response::Outcome out =
      response::compute_report(modal_report(p.line), time_text(p.step, p.steps, interval), network_text(p.elements));
  ASSERT_EQ(out.code, response::kDone) << out.report;
  const PlotData d = read_as_plot_data(out.report);
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.blocks.size(), static_cast<std::size_t>(p.steps / interval + 1));
  const double stop = p.step * p.steps;
  const SpiceRun s = run_spice(p.line, p.elements, stop, spice_step);
  ASSERT_TRUE(s.ok) << s.log;
  double peak = 0;
  for (const auto& c : s.curves)
    for (double v : c) peak = std::max(peak, std::fabs(v));
  ASSERT_GT(peak, 0.1);
  double worst = 0;
  std::string where;
  for (std::size_t k = 0; k < d.blocks.size(); ++k) {
    const double t = static_cast<double>(k) * interval * p.step;
    for (int c = 0; c < 2 * p.line.n; ++c) {
      const double diff = std::fabs(d.blocks[k][c] - s.at(c, t));
      if (diff > worst) {
        worst = diff;
        where = "end " + std::to_string(c / p.line.n + 1) + " conductor " + std::to_string(c % p.line.n + 1) +
                " at t = " + std::to_string(t * 1e9) + " ns: " + std::to_string(d.blocks[k][c]) + " against " +
                std::to_string(s.at(c, t));
      }
    }
  }
  EXPECT_LE(worst, p.tolerance * peak) << "worst difference " << worst / peak * 100 << " % of the peak " << peak
                                       << " V, " << where;
  std::printf("[ %s ] worst difference %.3f %% of the peak %.3f V\n", p.name, worst / peak * 100, peak);
}

TEST(Validation, LineEndVoltagesAgreeWithNgspice) {
  for (const Problem& p : problems()) expect_agreement(p, 1, p.step / 20);
}

// Nonlinear resistors that come back to rest after a pulse: right sides of
// exactly 0 and node voltages of 1e-10 V and below, where a Newton test
// relative to the residual's terms alone never passes.  The runs go on
// long after the pulse has died away.
TEST(Validation, NonlinearEndsComeBackToRestAndTheRunCompletes) {
  const Points two_point{{-1, -1e-3}, {1, 1e-3}};  // a 1 kohm resistor
  const Points zener{{-5, -1}, {-3.3, -1e-3}, {0, 0}, {0.7, 1e-3}, {1, 1}};
  auto pulse = [](double volts, double rise, double flat) {
    return Points{{0, 0}, {rise, volts}, {rise + flat, volts}, {2 * rise + flat, 0}};
  };
  const Line single{1, {2.5e-7}, {1e-10}, 1.0};
  struct Case {
    Problem p;
    int interval;        // the 9-conductor blocks fit the plot-data program's points
    int spice_fraction;  // ngspice's step: the time step over this
  };
  const std::vector<Case> cases = {
      {{"3 conductors, clamp at the far end, 16000 steps",
        banded(3, 0.6),
        {generator(50, pulse(5, 5e-10, 1.5e-9)), resistor(50), resistor(50), nonlinear(kClamp), resistor(50),
         open_end()},
        5e-11,
        16000,
        0.02},
       10,
       4},
      {{"9 conductors on a 50 m line, clamps and diodes",
        banded(9, 50),
        {generator(20, pulse(5, 5e-9, 2e-8)), nonlinear(kClamp), resistor(50), nonlinear(kDiode), conductance(0.01),
         open_end(), inductor(10e-9, 2, 0), capacitor(4e-12), interconnection(3), nonlinear(kClamp), resistor(50),
         nonlinear(kClamp), shorted(), nonlinear(kDiode), resistor(80), interconnection(1), open_end(),
         generator(0, {{0, 0}, {1e-8, -2}, {4e-8, -2}, {5e-8, 0}})},
        1e-9,
        1200,
        0.02},
       4,
       5},
      {{"1 conductor, pulse into a clamp",
        single,
        {generator(50, pulse(8, 5e-10, 1.5e-9)), nonlinear(kClamp)},
        5e-11,
        2000,
        0.02},
       1,
       20},
      {{"1 conductor, pulse into a diode",
        single,
        {generator(50, pulse(3, 5e-10, 1.5e-9)), nonlinear(kDiode)},
        5e-11,
        2000,
        0.02},
       1,
       20},
      {{"1 conductor, negative pulse into a zener",
        single,
        {generator(10, pulse(-4, 3e-10, 7e-10)), nonlinear(zener)},
        5e-11,
        2000,
        0.02},
       1,
       20},
      {{"1 conductor, pulse into a two-point curve",
        single,
        {generator(50, pulse(1, 5e-10, 1.5e-9)), nonlinear(two_point)},
        5e-11,
        2000,
        0.005},
       1,
       20},
  };
  for (const Case& c : cases) expect_agreement(c.p, c.interval, c.p.step / c.spice_fraction);
}

// The printed results against the solver itself with 32 times as many
// internal steps, unrounded: the worst deviation of the voltages, as a share
// of their peak, stays below the printed resolution (five digits, about
// 3e-5 of the peak), rounding to five digits included.
TEST(Validation, PrintedVoltagesAgreeWithConvergedReferencesToThePrintedDigits) {
  const Line slow{1, {2.5e-7}, {1.1e-10}, 1.0337};  // 5.44 ns, no fraction of few steps
  const std::vector<Problem> cases = {
      {"3 conductors, fractional delays and reflections",
       banded(3, 0.537),
       {generator(50, ramp(1, 5e-10)), resistor(30), resistor(100), resistor(200), open_end(), resistor(75)},
       5e-11,
       600,
       3e-5},
      {"9 conductors, time step above the shortest modal delay",
       banded(9, 0.02),
       {generator(50, ramp(1, 1e-9)), resistor(75), conductance(0.02), resistor(20), resistor(40), open_end(),
        shorted(), interconnection(2), resistor(30), resistor(40), resistor(60), resistor(50), open_end(),
        resistor(120), interconnection(4), shorted(), conductance(0.005), resistor(60)},
       2e-10,
       400,
       3e-5},
      {"capacitive end whose time constant is the time step",
       slow,
       {generator(50, ramp(1, 5e-10)), capacitor(2.098e-12)},
       1e-10,
       300,
       3e-5},
      {"clamp at the far end",
       slow,
       {generator(50, {{0, 0}, {5e-10, 8}, {3e-9, 8}, {4e-9, 0}}), nonlinear(kClamp)},
       5e-11,
       600,
       3e-5},
  };
  for (const Problem& p : cases) {
    SCOPED_TRACE(p.name);
    response::Problem problem;
    std::string error, modal = modal_report(p.line);
    const std::string time = time_text(p.step, p.steps, 1), network = network_text(p.elements);
    ASSERT_TRUE(response::read_modal_report(modal, problem.line, error) &&
                response::read_time_file(time, problem.time, error) &&
                response::read_network_file(network, p.line.n, problem.elements, error))
        << error;
    response::ModalLine modes;
    ASSERT_TRUE(response::compute_modes(problem.line, modes, error)) << error;
    const response::Outcome out = response::compute_report(modal, time, network);
    ASSERT_EQ(out.code, response::kDone) << out.report;
    const PlotData d = read_as_plot_data(out.report);
    ASSERT_EQ(d.blocks.size(), static_cast<std::size_t>(p.steps + 1));
    // The internal steps the run settled on, from its header.
    const std::size_t at = out.report.find(" PER TIME STEP");
    ASSERT_NE(at, std::string::npos);
    const long substeps = std::stol(out.report.substr(out.report.rfind(' ', at - 1) + 1));
    response::StepPlan fine;
    fine.substeps = 32 * substeps;
    fine.h = p.step / static_cast<double>(fine.substeps);
    std::vector<std::vector<double>> reference;
    ASSERT_TRUE(response::simulate(
        problem, modes, fine,
        [&](const response::Sample& s) {
          std::vector<double> row(s.v1, s.v1 + p.line.n);
          row.insert(row.end(), s.v2, s.v2 + p.line.n);
          reference.push_back(row);
        },
        error))
        << error;
    double peak = 0, worst = 0;
    for (const auto& row : reference)
      for (double v : row) peak = std::max(peak, std::fabs(v));
    for (std::size_t k = 0; k < reference.size(); ++k)
      for (int c = 0; c < 2 * p.line.n; ++c) worst = std::max(worst, std::fabs(d.blocks[k][c] - reference[k][c]));
    EXPECT_LT(worst, p.tolerance * peak) << worst / peak << " of the peak " << peak << " V";
    std::printf("[ %s ] %ld internal steps per time step, worst deviation %.1e of the peak\n", p.name, substeps,
                worst / peak);
  }
}

}  // namespace
}  // namespace response_test
