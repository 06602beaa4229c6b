#include <algorithm>
#include <cmath>
#include <limits>

#include "response/curve.h"
#include "node_groups.h"
#include "response/solver.h"
#include "textio/number_format.h"

namespace response {

namespace {

constexpr int K = kMaxConductors;

// Accuracy: the internal step resolves every corner of an EMF (the time in
// which its change of slope sweeps the amplitude) in this many steps and
// every time constant of a reactive element in this many.
constexpr double kStepsPerSegment = 100;
constexpr double kStepsPerTimeConstant = 20;
// A generator that switches on with a jump at t = 0 sends a front that
// reaches the other end between two internal steps and is taken at the
// later one: up to one step late.  Resolving the time constants finer
// keeps the error of what the front charges within 0.5 %.
constexpr double kStepsPerTimeConstantAfterJump = 200;
// Work budget in internal steps times conductors: what accuracy may ask
// for, and the most that the delay condition may need.
constexpr double kAccuracyWork = 2e7;
constexpr double kMostWork = 1e8;
// History samples held for all modes of both ends.
constexpr double kMostHistory = 1 << 24;
}  // namespace

bool plan_steps(const Problem& p, const ModalLine& m, StepPlan& plan, std::string& error) {
  const int n = m.n;
  const double dt = p.time.step;
  const double steps = static_cast<double>(p.time.steps);
  const double t_end = steps * dt;
  double tau_min = m.delay[0], history_time = 0;
  for (int k = 0; k < n; ++k) {
    tau_min = std::min(tau_min, m.delay[k]);
    history_time += 2 * std::min(m.delay[k], t_end);
  }
  // The delay condition: h <= the shortest modal delay.
  double need = std::ceil(dt / tau_min * (1 - 1e-12));
  if (need < 1) need = 1;
  // Accuracy: EMF segments and time constants.
  double feature = std::numeric_limits<double>::infinity();
  double feature_steps = 1;
  auto consider = [&](double length, double count) {
    if (length > 0 && length / count < feature / feature_steps) feature = length, feature_steps = count;
  };
  Matrix line[2];
  Groups groups[2];
  for (int e = 0; e < 2; ++e) {
    groups[e] = make_groups(&p.elements[e * n], n);
    line[e] = group_admittance(m, groups[e]);
  }
  double per_time_constant = kStepsPerTimeConstant;
  for (const Element& e : p.elements)
    if (e.kind == GENERATOR) {
      Curve c;
      c.set(e.x, e.y);
      if (c.held(0) != 0) per_time_constant = kStepsPerTimeConstantAfterJump;
    }
  for (int slot = 0; slot < 2 * n; ++slot) {
    const Element& e = p.elements[slot];
    const Groups& g = groups[slot / n];
    const int group = g.of_node[slot % n];
    // Thevenin resistance of the line alone seen from the element's node.
    const double zline = 1 / line[slot / n][group * K + group];
    if (e.kind == GENERATOR) {
      // Each change of slope of the EMF is a corner that the delayed waves
      // carry; linear interpolation between steps rounds it off by up to a
      // quarter step times the change.  Resolve the time in which the
      // change of slope alone would sweep the EMF's whole amplitude.
      Curve c;
      c.set(e.x, e.y);
      double amplitude = 0;
      for (double v : e.y) amplitude = std::max(amplitude, std::fabs(v));
      const int np = c.n;
      for (int j = 0; j < np; ++j) {
        if (e.x[j] < 0 || e.x[j] >= t_end) continue;
        const double before = j == 0 ? 0 : c.s[j - 1], after = j == np - 1 ? 0 : c.s[j];
        const double change = std::fabs(after - before);
        if (change > 0) consider(amplitude / change, kStepsPerSegment);
      }
      // A ramp already under way at t = 0 starts there with its slope.
      if (e.x[0] < 0 && e.x[np - 1] > 0) {
        const double slope = std::fabs(c.s[c.segment(0)]);
        if (slope > 0) consider(amplitude / slope, kStepsPerSegment);
      }
    } else if (e.kind == CAPACITOR && e.c > 0) {
      double r = e.r + zline;
      if (e.g > 0) r = r / (1 + r * e.g);
      consider(e.c * r, per_time_constant);
    } else if (e.kind == INDUCTOR && e.l > 0) {
      double z = zline;
      if (e.g > 0) z = z / (1 + z * e.g);
      consider(e.l / (e.r + z), per_time_constant);
    }
  }
  double wanted = need;
  if (std::isfinite(feature)) wanted = std::max(need, std::ceil(dt * feature_steps / feature * (1 - 1e-12)));
  // Budgets.
  const double per_step_work = std::max(steps, 1.0) * n;
  const double history_cap = history_time > 0 ? std::floor(kMostHistory * dt / history_time) : 1e18;
  if (need * per_step_work > kMostWork || need > history_cap) {
    error = "THE SHORTEST MODAL DELAY (" + textio::format_e4_plain(tau_min) + " s) NEEDS " +
            std::to_string(static_cast<long long>(std::min(need, 1e15))) +
            " INTERNAL STEPS PER TIME STEP;\nTHAT IS MORE WORK THAN THIS PROGRAM TAKES ON. USE A "
            "TIME STEP OF AT MOST " +
            textio::format_e4_plain(tau_min * std::max(1.0, std::floor(std::min(kMostWork / per_step_work, history_cap)))) +
            " s OR FEWER STEPS";
    return false;
  }
  double substeps = std::min({wanted, std::floor(kAccuracyWork / per_step_work), history_cap});
  substeps = std::max(substeps, need);
  plan.substeps = static_cast<long>(substeps);
  plan.wanted = wanted > 1e15 ? static_cast<long>(1e15) : static_cast<long>(wanted);
  plan.limited = substeps < wanted;
  plan.h = dt / substeps;
  return true;
}

}  // namespace response
