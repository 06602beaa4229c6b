// The solver against closed-form solutions: every printed sample of the
// line-end voltages, read back from lresout.dat by its fixed columns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "response/modal.h"
#include "response/problem.h"
#include "response/run.h"
#include "response/solver.h"
#include "support/problem_files.h"
#include "support/trcgen_reader.h"

namespace response_test {
namespace {

// 50-ohm line, 2e8 m/s.
Line single(double length) { return Line{1, {2.5e-7}, {1e-10}, length}; }

PlotData solve(const Line& line, double step, int steps, int interval, const std::vector<NetworkElement>& elements,
               std::string* report = nullptr) {
  const response::Outcome out =
      response::compute_report(modal_report(line), time_text(step, steps, interval), network_text(elements));
  EXPECT_EQ(out.code, response::kDone) << out.report;
  if (report) *report = out.report;
  PlotData d = read_as_plot_data(out.report);
  EXPECT_TRUE(d.ok) << out.report;
  EXPECT_EQ(d.blocks.size(), static_cast<std::size_t>(steps / interval + 1));
  return d;
}

// Ramp 0..1 over `rise` starting at 0.
double unit_ramp(double t, double rise) { return std::clamp(t / rise, 0.0, 1.0); }

// Line-end voltages of one uncoupled line between a source of reflection
// gs with launched amplitude a0 and a load of reflection gl (bounce diagram).
double bounce_near(double t, double tau, double a0, double gs, double gl, const std::function<double(double)>& r) {
  double v = a0 * r(t), f = a0 * (1 + gs) * gl;
  for (int k = 1; 2 * k * tau <= t; ++k, f *= gs * gl) v += f * r(t - 2 * k * tau);
  return v;
}
double bounce_far(double t, double tau, double a0, double gs, double gl, const std::function<double(double)>& r) {
  double v = 0, f = a0 * (1 + gl);
  for (int k = 0; (2 * k + 1) * tau <= t; ++k, f *= gs * gl) v += f * r(t - (2 * k + 1) * tau);
  return v;
}

void expect_near_all(const PlotData& d, int index, const std::function<double(double)>& exact, double tolerance,
                     const char* what) {
  for (std::size_t k = 0; k < d.blocks.size(); ++k) {
    const double t = d.time(k);
    ASSERT_NEAR(d.blocks[k][index], exact(t), tolerance) << what << " at t = " << t;
  }
}

TEST(Analytic, MatchedLineDelaysTheSourceRampAtHalfAmplitude) {
  const double tau = 5.15e-9, rise = 1e-9;  // a delay that is not a multiple of the step
  const PlotData d = solve(single(1.03), 2e-10, 200, 1, {generator(50, ramp(1, rise)), resistor(50)});
  expect_near_all(
      d, 0, [&](double t) { return 0.5 * unit_ramp(t, rise); }, 1e-4, "end 1");
  expect_near_all(
      d, 1, [&](double t) { return 0.5 * unit_ramp(t - tau, rise); }, 1.5e-3, "end 2");
}

TEST(Analytic, OpenEndWithMismatchedSourceFollowsTheBounceDiagram) {
  const double tau = 5.15e-9, rise = 5e-10;
  auto r = [&](double t) { return unit_ramp(t, rise); };
  const PlotData d = solve(single(1.03), 2e-10, 300, 1, {generator(150, ramp(1, rise)), open_end()});
  // Source reflection (150 - 50) / 200, launched 1 V * 50 / 200.
  expect_near_all(
      d, 0, [&](double t) { return bounce_near(t, tau, 0.25, 0.5, 1, r); }, 2e-3, "end 1");
  expect_near_all(
      d, 1, [&](double t) { return bounce_far(t, tau, 0.25, 0.5, 1, r); }, 2e-3, "end 2");
  // Six arrivals by 60 ns: 0.5 (1 + 1/2 + ... + 1/32), on its way to the EMF.
  EXPECT_NEAR(d.blocks.back()[1], 0.984375, 1e-4);
}

TEST(Analytic, CapacitiveLoadChargesWithTimeConstantZcC) {
  const double tau = 5e-9, rise = 2e-10, tc = 50 * 20e-12;
  // Response of the load voltage to a unit ramp of the Thevenin source.
  auto ramp_response = [&](double t) { return t <= 0 ? 0 : (t - tc * (1 - std::exp(-t / tc))) / rise; };
  auto load = [&](double t) { return ramp_response(t - tau) - ramp_response(t - tau - rise); };
  const PlotData d = solve(single(1.0), 1e-10, 150, 1, {generator(50, ramp(1, rise)), capacitor(20e-12)});
  expect_near_all(d, 1, load, 1e-3, "end 2");
  // The reflection returns to the matched source and stops there.
  expect_near_all(
      d, 0, [&](double t) { return 0.5 * unit_ramp(t, rise) + load(t - tau) - 0.5 * unit_ramp(t - 2 * tau, rise); },
      1e-3, "end 1");
  EXPECT_NEAR(d.blocks.back()[1], 1 - std::exp(-(15e-9 - tau) / tc), 1e-3);
}

TEST(Analytic, StepSwitchedOnAtTimeZeroChargesAFarCapacitor) {
  // The front arrives at 5.051 ns, just after a printed time.
  const double tau = 5.051e-9, tc = 50 * 20e-12;
  const PlotData d = solve(single(1.0102), 1e-10, 150, 1, {generator(50, {{0, 1}, {1e-6, 1}}), capacitor(20e-12)});
  for (std::size_t k = 0; k < d.blocks.size(); ++k) {
    const double t = d.time(k);
    ASSERT_NEAR(d.blocks[k][0], t < 2 * tau ? 0.5 : 0.5 + (1 - std::exp(-(t - 2 * tau) / tc)) - 0.5, 0.006)
        << "end 1 at t = " << t;
    ASSERT_NEAR(d.blocks[k][1], t < tau ? 0 : 1 - std::exp(-(t - tau) / tc), 0.004) << "end 2 at t = " << t;
  }
}

TEST(Analytic, FarElementTopologySetsTheArrivalValueTheSteadyStateAndTheTimeConstant) {
  // A 1 V step behind 50 ohm on a 50-ohm line: the far element sees a 1 V
  // Thevenin source behind 50 ohm from the arrival of the front on, and its
  // node voltage goes from v0 (reactances at rest) to vinf (DC) with one
  // time constant.  Only the right topology gives all three.
  struct Case {
    const char* what;
    NetworkElement load;
    double v0, vinf, tc;
  };
  const std::vector<Case> cases = {
      // R + L in series, G across both: at arrival G alone (100 ohm), at
      // DC R || 1/G, T = L / (R + 50 || 100).
      {"inductor L 50 nH, R 50, G 10 mS", inductor(50e-9, 50, 0.01), 2.0 / 3, 0.4, 50e-9 / (50 + 100.0 / 3)},
      // C || G, R in series with the pair: at arrival R alone, at DC
      // R + 1/G, T = C (R + 50) || (1/G).
      {"capacitor C 20 pF, G 20 mS, R 25", capacitor(20e-12, 0.02, 25), 1.0 / 3, 0.6, 20e-12 * 30},
      {"inductor of 0 H: its R with G across", inductor(0, 50, 0.01), 0.4, 0.4, 0},
      {"capacitor of 0 F: R in series with G", capacitor(0, 0.02, 25), 0.6, 0.6, 0},
      {"resistor of 0 ohm: a short", resistor(0), 0, 0, 0},
  };
  const double tau = 5.051e-9;  // the front arrives just after a printed time
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto far = [&](double t) {
      if (t < tau) return 0.0;
      return c.tc > 0 ? c.vinf + (c.v0 - c.vinf) * std::exp(-(t - tau) / c.tc) : c.vinf;
    };
    const PlotData d = solve(single(1.0102), 1e-10, 150, 1, {generator(50, {{0, 1}, {1e-6, 1}}), c.load});
    expect_near_all(d, 1, far, 0.004, "end 2");
    // The reflection runs back into the matched source and stays there.
    // The step of the source reaches it 2 ps after a printed time, which
    // the interpolation of the delayed wave blurs over one time step.
    for (std::size_t k = 0; k < d.blocks.size(); ++k) {
      const double t = d.time(k);
      if (std::fabs(t - 2 * tau) < 1e-10) continue;
      ASSERT_NEAR(d.blocks[k][0], t < 2 * tau ? 0.5 : far(t - tau), 0.006) << "end 1 at t = " << t;
    }
  }
}

TEST(Analytic, SymmetricCoupledPairSplitsIntoEvenAndOddModes) {
  Line pair{2, {3e-7, 6e-8, 6e-8, 3e-7}, {1.2e-10, -2e-11, -2e-11, 1.2e-10}, 1.0};
  const double ze = std::sqrt(3.6e-7 / 1e-10), zo = std::sqrt(2.4e-7 / 1.4e-10);
  const double te = std::sqrt(3.6e-7 * 1e-10), to = std::sqrt(2.4e-7 * 1.4e-10);
  const double rise = 5e-10, r0 = 50;
  auto r = [&](double t) { return unit_ramp(t, rise); };
  const PlotData d =
      solve(pair, 1e-10, 400, 2, {generator(r0, ramp(1, rise)), resistor(r0), resistor(r0), resistor(r0)});
  // The drive (1, 0) is half even, half odd; each mode sees r0 at both ends.
  const double ge = (r0 - ze) / (r0 + ze), go = (r0 - zo) / (r0 + zo);
  const double ae = 0.5 * ze / (r0 + ze), ao = 0.5 * zo / (r0 + zo);
  auto even_near = [&](double t) { return bounce_near(t, te, ae, ge, ge, r); };
  auto odd_near = [&](double t) { return bounce_near(t, to, ao, go, go, r); };
  auto even_far = [&](double t) { return bounce_far(t, te, ae, ge, ge, r); };
  auto odd_far = [&](double t) { return bounce_far(t, to, ao, go, go, r); };
  expect_near_all(
      d, 0, [&](double t) { return even_near(t) + odd_near(t); }, 1e-3, "end 1, driven");
  expect_near_all(
      d, 1, [&](double t) { return even_near(t) - odd_near(t); }, 1e-3, "end 1, near-end crosstalk");
  expect_near_all(
      d, 2, [&](double t) { return even_far(t) + odd_far(t); }, 1e-3, "end 2, driven");
  expect_near_all(
      d, 3, [&](double t) { return even_far(t) - odd_far(t); }, 1e-3, "end 2, far-end crosstalk");
  // Far-end crosstalk is there at all only because the modes travel at
  // different speeds: make sure the test sees it.
  float peak = 0;
  for (const auto& b : d.blocks) peak = std::max(peak, std::fabs(b[3]));
  EXPECT_GT(peak, 0.01);
}

// Current of the clamp curve used below, continued with its end slopes.
double clamp_current(double v) {
  const double x[] = {-2, -1, 1, 2}, y[] = {-10, -1e-4, 1e-4, 10};
  int j = v < x[1] ? 0 : v < x[2] ? 1 : 2;
  return y[j] + (y[j + 1] - y[j]) / (x[j + 1] - x[j]) * (v - x[j]);
}

// The voltage of the clamp fed by `thevenin` behind 50 ohm.
double clamped(double thevenin) {
  double lo = -1e4, hi = 1e4;
  for (int i = 0; i < 200; ++i) {
    const double mid = (lo + hi) / 2;
    (mid + 50 * clamp_current(mid) > thevenin ? hi : lo) = mid;
  }
  return (lo + hi) / 2;
}

TEST(Analytic, NonlinearClampLimitsTheFarEndVoltage) {
  const double tau = 5.15e-9, rise = 1e-9;
  struct Case {
    double emf;
    double plateau;
  };
  // Inside the curve, on its steep segment, and beyond its last point.
  for (const Case& c : {Case{1, 0.99502}, Case{8, 1.01396}, Case{1000, 2.99401}}) {
    SCOPED_TRACE("EMF " + std::to_string(c.emf));
    const PlotData d =
        solve(single(1.03), 2e-10, 150, 1,
              {generator(50, ramp(c.emf, rise)), nonlinear({{-2, -10}, {-1, -1e-4}, {1, 1e-4}, {2, 10}})});
    auto thevenin = [&](double t) { return c.emf * unit_ramp(t - tau, rise); };
    auto far = [&](double t) { return clamped(thevenin(t)); };
    expect_near_all(d, 1, far, 1.5e-3 * std::max(1.0, c.emf / 10), "end 2");
    EXPECT_NEAR(d.blocks.back()[1], c.plateau, 1e-4);
    auto near = [&](double t) {
      return c.emf / 2 * unit_ramp(t, rise) + far(t - tau) - c.emf / 2 * unit_ramp(t - 2 * tau, rise);
    };
    expect_near_all(d, 0, near, 1.5e-3 * std::max(1.0, c.emf / 10), "end 1");
  }
}

TEST(Analytic, TimeStepLongerThanTheDelayIsSubdivided) {
  // A 1 cm line (50 ps) printed every 0.2 ns: many bounces per step.
  const double tau = 5e-11, rise = 2e-9;
  auto r = [&](double t) { return unit_ramp(t, rise); };
  std::string report;
  const PlotData d = solve(single(0.01), 2e-10, 100, 1, {generator(150, ramp(1, rise)), open_end()}, &report);
  expect_near_all(
      d, 0, [&](double t) { return bounce_near(t, tau, 0.25, 0.5, 1, r); }, 1e-3, "end 1");
  expect_near_all(
      d, 1, [&](double t) { return bounce_far(t, tau, 0.25, 0.5, 1, r); }, 1e-3, "end 2");
  EXPECT_NE(report.find(" PER TIME STEP"), std::string::npos);
}

TEST(Analytic, IdealGeneratorImposesItsEmfAndSwitchesOnAtTimeZero) {
  // EMF 2 V from t = 0, falling to 1 V between 2 and 3 ns: at t = 0 the
  // line is at rest and the source switches on.  The EMF is held at its
  // first value before the first point and at its last after the last, so
  // a curve that starts before t = 0 and one that starts at 2 ns give the
  // same source.
  const double tau = 5e-9;
  auto e = [&](double t) { return t < 0 ? 0.0 : t <= 2e-9 ? 2.0 : t >= 3e-9 ? 1.0 : 2 - (t - 2e-9) / 1e-9; };
  for (const Points& emf : {Points{{-1e-9, 2}, {2e-9, 2}, {3e-9, 1}}, Points{{2e-9, 2}, {3e-9, 1}}}) {
    SCOPED_TRACE("first point at " + std::to_string(emf[0].first) + " s");
    const PlotData d = solve(single(1.0), 1e-10, 150, 1, {generator(0, emf), resistor(50)});
    expect_near_all(d, 0, e, 1e-4, "end 1");
    for (std::size_t k = 0; k < d.blocks.size(); ++k) {
      const double t = d.time(k);
      if (std::fabs(t - tau) < 1e-11) continue;  // the switching front itself
      ASSERT_NEAR(d.blocks[k][1], e(t - tau), 2e-3) << "end 2 at t = " << t;
    }
  }
}

TEST(Analytic, ShortsAndInterconnectionsOnEveryNode) {
  Line three{3,
             {3e-7, 5e-8, 2e-8, 5e-8, 3e-7, 5e-8, 2e-8, 5e-8, 3e-7},
             {1.2e-10, -1.5e-11, -5e-12, -1.5e-11, 1.2e-10, -1.5e-11, -5e-12, -1.5e-11, 1.2e-10},
             0.5};
  const PlotData d =
      solve(three, 1e-10, 200, 5,
            {generator(10, ramp(1, 1e-9)), interconnection(1), interconnection(2), shorted(), shorted(), shorted()});
  float top = 0;
  for (const auto& b : d.blocks) {
    EXPECT_EQ(b[0], b[1]);
    EXPECT_EQ(b[0], b[2]);
    for (int j = 3; j < 6; ++j) EXPECT_EQ(b[j], 0.0f);
    top = std::max(top, b[0]);
  }
  // Three conductors in parallel into a short: the near end drops toward 0
  // after the round trip, and never exceeds the source.
  EXPECT_GT(top, 0.1f);
  EXPECT_LE(top, 1.0f);
  EXPECT_LT(std::fabs(d.blocks.back()[0]), 0.05f);
}

}  // namespace
}  // namespace response_test
