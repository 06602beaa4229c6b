// The internal step: what the plan asks for, and the check that repeats a
// run with half as many internal steps and refines until the two agree to
// half the printed resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "response/modal.h"
#include "response/problem.h"
#include "response/report.h"
#include "response/solver.h"
#include "support/problem_files.h"

namespace response_test {
namespace {

// 50-ohm line, 5 ns/m, and one of 5.244 ns/m, whose delays are no
// fraction of a few time steps.
Line single(double length) { return Line{1, {2.5e-7}, {1e-10}, length}; }
Line irrational(double length) { return Line{1, {2.5e-7}, {1.1e-10}, length}; }

struct Fixture {
  response::Problem p;
  response::ModalLine modes;
};

Fixture setup(const Line& line, double step, int steps, const std::vector<NetworkElement>& elements) {
  Fixture s;
  std::string error;
  EXPECT_TRUE(response::read_modal_report(modal_report(line), s.p.line, error)) << error;
  EXPECT_TRUE(response::read_time_file(time_text(step, steps, 1), s.p.time, error)) << error;
  EXPECT_TRUE(response::read_network_file(network_text(elements), line.n, s.p.elements, error)) << error;
  EXPECT_TRUE(response::compute_modes(s.p.line, s.modes, error)) << error;
  return s;
}

response::StepPlan plan(const Fixture& s, const response::PlanRules& rules = {}) {
  response::StepPlan plan;
  std::string error;
  EXPECT_TRUE(response::plan_steps(s.p, s.modes, plan, error, rules)) << error;
  return plan;
}

// The printed values of a run with the given internal steps.
response::Printed run(const Fixture& s, long substeps) {
  response::StepPlan q;
  q.substeps = substeps;
  q.h = s.p.time.step / static_cast<double>(substeps);
  response::Printed out;
  out.n = s.p.line.n;
  std::string error;
  EXPECT_TRUE(response::simulate(
      s.p, s.modes, q,
      [&](const response::Sample& x) {
        for (const double* part : {x.v1, x.v2, x.i1, x.i2}) out.values.insert(out.values.end(), part, part + out.n);
      },
      error))
      << error;
  return out;
}

// The largest difference of the voltages as a share of their peak in `ref`.
double voltage_error(const response::Printed& got, const response::Printed& ref) {
  const std::size_t n = static_cast<std::size_t>(ref.n);
  double peak = 0, worst = 0;
  for (std::size_t i = 0; i < ref.values.size(); ++i)
    if (i % (4 * n) < 2 * n) {
      peak = std::max(peak, std::fabs(ref.values[i]));
      worst = std::max(worst, std::fabs(got.values[i] - ref.values[i]));
    }
  return worst / peak;
}

TEST(Plan, InternalStepFollowsTimeConstantsWholeDelaysAndTheDelayCondition) {
  struct Case {
    const char* what;
    double step;
    Line line;
    std::vector<NetworkElement> elements;
    long substeps;
    bool exact;
  };
  const Points fall{{0, 0}, {1e-9, 1}, {2e-9, 1}, {2.5e-9, -1}};
  const std::vector<Case> cases = {
      {"a ramp into a resistor, delay 50 steps: exact at the printed step",
       1e-10,
       single(1.0),
       {generator(50, ramp(1, 1e-9)), resistor(50)},
       1,
       true},
      {"delay 51.5 steps: whole at 2 substeps",
       1e-10,
       single(1.03),
       {generator(50, ramp(1, 1e-9)), resistor(50)},
       2,
       true},
      {"a delay that is no fraction of few steps: the corners of the ramp go exactly",
       1e-10,
       irrational(1.0),
       {generator(50, ramp(1, 1e-9)), resistor(50)},
       1,
       false},
      {"a fall of 2 V in 0.5 ns: its corners too",
       1e-10,
       irrational(1.0),
       {generator(50, fall), resistor(50)},
       1,
       false},
      {"a delay of 51.37 steps, whole at 100 substeps: too far to look for",
       1e-10,
       single(1.0274),
       {generator(50, fall), resistor(50)},
       1,
       false},
      {"50 ps delay, 0.2 ns step: four substeps, one of them the delay",
       2e-10,
       single(0.01),
       {generator(50, ramp(1, 1e-9)), resistor(50)},
       4,
       true},
      {"far capacitor of 1 ns: 40 steps in it",
       1e-10,
       single(1.0),
       {generator(50, ramp(1, 1e-7)), capacitor(20e-12)},
       4,
       false},
      {"far capacitor after a jump: the front goes exactly, 40 steps in its 1 ns",
       1e-10,
       single(1.0),
       {generator(50, {{0, 1}, {1e-6, 1}}), capacitor(20e-12)},
       4,
       false},
      {"inductor of L/(R+Z) = 0.2 ns: 40 steps in it",
       1e-10,
       single(1.0),
       {generator(50, ramp(1, 1e-7)), inductor(10e-9)},
       20,
       false},
  };
  for (const Case& c : cases) {
    const response::StepPlan pl = plan(setup(c.line, c.step, 1000, c.elements));
    EXPECT_EQ(pl.substeps, c.substeps) << c.what;
    EXPECT_DOUBLE_EQ(pl.h * pl.substeps, c.step) << c.what;
    EXPECT_EQ(pl.exact, c.exact) << c.what;
    EXPECT_FALSE(pl.limited) << c.what;
  }
}

TEST(Plan, TheWorkBudgetLimitsTheSubstepsButNeverTheDelayCondition) {
  const Fixture s = setup(single(0.01), 2e-10, 1000, {generator(50, ramp(1, 1e-9)), capacitor(1e-12)});
  response::PlanRules rules;
  rules.accuracy_work = 1;  // nothing beyond the delay condition
  const response::StepPlan pl = plan(s, rules);
  EXPECT_EQ(pl.substeps, 4);  // 50 ps delay in 0.2 ns
  EXPECT_TRUE(pl.limited);
  EXPECT_GT(pl.wanted, 4);
}

TEST(Resolution, AnExactPlanRunsOnce) {
  const Fixture s = setup(single(1.0), 1e-10, 200, {generator(50, ramp(1, 1e-9)), resistor(20)});
  response::StepPlan pl = plan(s);
  ASSERT_TRUE(pl.exact);
  response::Printed out;
  std::string error;
  ASSERT_TRUE(response::solve_to_resolution(s.p, s.modes, pl, out, error)) << error;
  EXPECT_EQ(pl.substeps, 1);
  EXPECT_EQ(pl.estimate, 0);
  EXPECT_EQ(out.blocks(), 201u);
  EXPECT_LT(voltage_error(out, run(s, 16)), 1e-13);
}

// A jump at t = 0 from 5 ohm into 100 nH at the far end of a line whose delay
// is no fraction of a few steps: the front reaches the inductor between
// two steps, and its echoes return between steps too.
Fixture fast_edge_into_inductor(int steps) {
  return setup(irrational(0.1), 1e-11, steps, {generator(5, {{0, 1}, {1e-6, 1}}), inductor(100e-9)});
}

TEST(Fronts, JumpsAndCornersBetweenStepsGoExactly) {
  // Into a resistor the fronts and their echoes are exact at any step;
  // into an inductor the trapezoidal rule is left.
  const Fixture resistive = setup(irrational(0.1), 1e-11, 400, {generator(5, {{0, 1}, {1e-6, 1}}), resistor(100)});
  EXPECT_LT(voltage_error(run(resistive, 1), run(resistive, 8)), 1e-13);
  const Fixture ramp_in = setup(irrational(0.1), 1e-11, 400, {generator(5, ramp(1, 1.234e-10)), resistor(100)});
  EXPECT_LT(voltage_error(run(ramp_in, 1), run(ramp_in, 8)), 1e-13);
  // A clamp takes each front on the segment that the front brings it to,
  // and its own changes of segment go on as fronts: exact too.
  const Points clamp = {{-10.9, -0.538}, {-0.9, -9e-6}, {0.9, 9e-6}, {10.9, 0.538}};
  for (const Points& emf : {Points{{0, -3.7}, {1e-6, -3.7}}, ramp(-3.7, 1.234e-10, 3e-11)}) {
    const Fixture clamped = setup(irrational(0.1), 1e-11, 400, {generator(59, emf), nonlinear(clamp)});
    EXPECT_LT(voltage_error(run(clamped, 1), run(clamped, 8)), 1e-12) << emf[0].second;
  }
  const Fixture s = fast_edge_into_inductor(400);
  const response::Printed r1 = run(s, 1), r2 = run(s, 2), r4 = run(s, 4);
  EXPECT_LT(voltage_error(r1, r2), 2e-4);
  EXPECT_LT(voltage_error(r2, r4), 2e-5);
}

TEST(Fronts, ASmoothWaveReadBetweenStepsIsNearlyAsExactAsOneReadAtAStep) {
  // A capacitor's slow charge comes back as a smooth wave: read by the
  // cubic through four steps it costs a delay that falls between steps
  // little beside one that falls on a step (a straight line between two
  // steps left ten times the error of the whole delay here).
  double error[2];
  const double lengths[2] = {0.2, 0.20371};  // delays of 200 and 203.71 steps
  for (int k = 0; k < 2; ++k) {
    const Fixture s = setup(Line{1, {2.5e-7}, {1e-10}, lengths[k]}, 5e-12, 2000,
                            {generator(20, ramp(1, 5e-11, 1e-10)), capacitor(1e-11)});
    error[k] = voltage_error(run(s, 1), run(s, 64));
  }
  EXPECT_LT(error[1], 4 * error[0]) << error[0] << " " << error[1];
}

TEST(Fronts, ALongerRunKeepsTheResultsOfTheShorterOne) {
  response::Printed shorter, longer;
  for (auto [steps, out] : {std::pair{2000, &shorter}, std::pair{32767, &longer}}) {
    const Fixture s = fast_edge_into_inductor(steps);
    response::StepPlan pl = plan(s);
    std::string error;
    ASSERT_TRUE(response::solve_to_resolution(s.p, s.modes, pl, *out, error)) << error;
    EXPECT_FALSE(pl.limited) << steps;
  }
  longer.values.resize(shorter.values.size());
  EXPECT_LT(voltage_error(longer, shorter), response::PlanRules{}.resolution);
}

// A capacitor of 0.1 ns time constant behind the line, planned for 10
// internal steps in it: the trapezoidal rule's error there is above half
// the printed resolution.
const response::PlanRules kCoarse{.per_time_constant = 10};
Fixture capacitive() {
  return setup(irrational(0.3), 1e-10, 100, {generator(10, ramp(1, 3e-10)), capacitor(2e-12, 0, 1)});
}

TEST(Resolution, RefinesWhereThePlanIsNotEnoughAndKeepsThePrintedDigits) {
  const Fixture s = capacitive();
  response::StepPlan pl = plan(s, kCoarse);
  const long a_priori = pl.substeps;
  const response::Printed reference = run(s, a_priori * 256);
  ASSERT_GT(voltage_error(run(s, a_priori), reference), 1.5e-5) << "the plan alone should not be enough here";
  response::Printed out;
  std::string error;
  ASSERT_TRUE(response::solve_to_resolution(s.p, s.modes, pl, out, error, kCoarse)) << error;
  EXPECT_GT(pl.substeps, a_priori);
  EXPECT_LE(pl.estimate, response::PlanRules{}.resolution);
  EXPECT_FALSE(pl.limited);
  EXPECT_LT(voltage_error(out, reference), 1.5e-5);
}

TEST(Resolution, ABudgetThatStopsTheRefinementIsSaidInTheReport) {
  const Fixture s = capacitive();
  response::PlanRules rules = kCoarse;
  rules.accuracy_work = 100 * 11 * 1.0 * plan(s).substeps;  // the plan's substeps at most
  response::StepPlan pl = plan(s, rules);
  response::Printed out;
  std::string error;
  ASSERT_TRUE(response::solve_to_resolution(s.p, s.modes, pl, out, error, rules)) << error;
  EXPECT_TRUE(pl.limited);
  EXPECT_GT(pl.estimate, response::PlanRules{}.resolution);
  // The bound is not below the real error.
  const double bound = response::error_bound(pl, pl.estimate);
  EXPECT_GE(bound, voltage_error(out, run(s, pl.substeps * 64)));
  // It is said in plain figures: as a share of the peak, in volts and in
  // amperes, on two lines.
  const std::string header = response::report_header(s.p, s.modes, pl);
  const std::size_t at = header.find(" ACCURACY LIMITED: THE VALUES BELOW MAY BE OFF BY UP TO ");
  ASSERT_NE(at, std::string::npos) << header;
  const std::string first = header.substr(at, header.find('\r', at) - at);
  EXPECT_NE(first.find(" % OF THEIR PEAK,"), std::string::npos) << first;
  EXPECT_NEAR(std::atof(first.c_str() + first.find(" UP TO ") + 7) / 100, bound, 0.05 * bound) << first;
  const std::size_t next = header.find('\n', at) + 1;
  const std::string second = header.substr(next, header.find('\r', next) - next);
  char volts[16], amperes[16];
  std::snprintf(volts, sizeof volts, "%.1E V", response::error_bound(pl, pl.differences[0]));
  std::snprintf(amperes, sizeof amperes, "%.1E A", response::error_bound(pl, pl.differences[1]));
  EXPECT_EQ(second.find(" " + std::string(volts) + " AND " + amperes + ": "), 0u) << second;
}

}  // namespace
}  // namespace response_test
