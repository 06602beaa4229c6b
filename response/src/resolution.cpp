#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "response/solver.h"

namespace response {

namespace {

// The largest difference of the voltages and of the currents of a run
// from `fine`, which prints the same blocks, each as a share of the peak
// of its kind in `fine`: the run's values are taken as they come.
class Difference {
 public:
  explicit Difference(const Printed& fine) : fine_(fine) {}
  void take(const double* values, std::size_t count) {
    const std::size_t n = static_cast<std::size_t>(fine_.n);
    for (std::size_t c = 0; c < count; ++c, ++at_) {
      const int kind = at_ % (4 * n) < 2 * n ? 0 : 1;  // voltages, currents
      const double f = fine_.values[at_];
      peak_[kind] = std::max(peak_[kind], std::fabs(f));
      worst_[kind] = std::max(worst_[kind], std::fabs(f - values[c]));
    }
  }
  double estimate() const {
    double estimate = 0;
    for (int kind = 0; kind < 2; ++kind)
      if (peak_[kind] > 0) estimate = std::max(estimate, worst_[kind] / peak_[kind]);
    return estimate;
  }
  // The largest differences and the peaks of each kind, into the plan.
  void into(StepPlan& plan) const {
    for (int kind = 0; kind < 2; ++kind) {
      plan.differences[kind] = worst_[kind];
      plan.peaks[kind] = peak_[kind];
    }
    plan.estimate = estimate();
  }

 private:
  const Printed& fine_;
  std::size_t at_ = 0;
  double peak_[2] = {0, 0}, worst_[2] = {0, 0};
};

}  // namespace

Sample Printed::sample(std::size_t block, double time) const {
  const double* v = &values[block * 4 * static_cast<std::size_t>(n)];
  Sample s;
  s.time = time;
  s.v1 = v;
  s.v2 = v + n;
  s.i1 = v + 2 * n;
  s.i2 = v + 3 * n;
  return s;
}

void Printed::clear_rounding_noise() {
  const std::size_t row = static_cast<std::size_t>(n);
  if (row == 0) return;
  // Each block holds 2 n voltages, then 2 n currents.
  double peak[2] = {0, 0};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int kind = i % (4 * row) < 2 * row ? 0 : 1;
    peak[kind] = std::max(peak[kind], std::fabs(values[i]));
  }
  const double floor[2] = {kRoundingNoise * peak[0], kRoundingNoise * peak[1]};
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int kind = i % (4 * row) < 2 * row ? 0 : 1;
    if (std::fabs(values[i]) <= floor[kind]) values[i] = 0;  // -0 too
  }
}

// How far beyond the budget a goal may lie and still be worked towards.
constexpr double kHopeless = 16;

double error_bound(const StepPlan& plan, double difference) {
  if (!(difference > 0)) return difference;
  return 2 * difference / std::min(1.0, std::pow(2.0, plan.order) - 1);
}

bool solve_to_resolution(const Problem& p, const ModalLine& m, StepPlan& plan, Printed& out, std::string& error,
                         const PlanRules& rules) {
  const int n = p.line.n;
  SimulationMemory memory;
  // A run whose printed values go to `take`.
  auto run_into = [&](long substeps, const std::function<void(const double*, std::size_t)>& take) {
    StepPlan q = plan;
    q.substeps = substeps;
    q.h = p.time.step / static_cast<double>(substeps);
    return simulate(
        p, m, q,
        [&](const Sample& s) {
          for (const double* part : {s.v1, s.v2, s.i1, s.i2}) take(part, static_cast<std::size_t>(n));
        },
        error, &memory);
  };
  auto run = [&](long substeps, Printed& into) {
    into.n = n;
    into.values.clear();
    into.values.reserve(static_cast<std::size_t>(p.time.steps / p.time.interval + 1) * 4 * n);
    return run_into(substeps,
                    [&](const double* v, std::size_t count) { into.values.insert(into.values.end(), v, v + count); });
  };
  // A run compared with `fine` as it goes, and kept nowhere.
  auto compare = [&](long substeps, const Printed& fine, StepPlan& into) {
    Difference d(fine);
    if (!run_into(substeps, [&](const double* v, std::size_t count) { d.take(v, count); })) return false;
    d.into(into);
    return true;
  };
  auto keep = [&](long substeps) {
    plan.substeps = substeps;
    plan.h = p.time.step / static_cast<double>(substeps);
  };
  if (plan.exact) {
    plan.estimate = 0;
    return run(plan.substeps, out);
  }
  // The pair to compare: the plan and half its internal steps, or where
  // the delay condition forbids that, the plan and twice its steps.
  long fine = plan.substeps, coarse = fine / 2;
  if (coarse < plan.least) {
    coarse = fine;
    fine = 2 * fine;
    if (!affordable(p, m, static_cast<double>(fine), rules)) {
      plan.estimate = -1;  // no check within the budgets
      return run(plan.substeps, out);
    }
  }
  // The finer run first: the coarser one then fits in its memory, and is
  // compared with it as it goes.
  if (!run(fine, out) || !compare(coarse, out, plan)) return false;
  keep(fine);
  // Where the two differ by more than the resolution, the next pair is
  // chosen from the order of convergence seen so far (second order until
  // two pairs show another): its difference should come out below the
  // resolution.  A pair whose coarser run is the finer of the last is
  // one run.
  double order = 2;
  int measurements = 0;
  long last = fine;
  double last_estimate = plan.estimate;
  Printed other;
  while (plan.estimate > rules.resolution) {
    const double factor = std::pow(plan.estimate / rules.resolution, 1 / order);
    long next = 2 * fine;
    while (static_cast<double>(next) < factor * static_cast<double>(fine) &&
           affordable(p, m, 2.0 * static_cast<double>(next), rules))
      next *= 2;
    if (!affordable(p, m, static_cast<double>(next), rules)) break;
    // Where the order that two pairs have shown puts the goal far beyond
    // the budget (fronts of a jump on many modes, which converge slowly),
    // the budget would buy little: the run stops here, its bound in its
    // report.
    if (measurements >= 2 && static_cast<double>(next) < factor * static_cast<double>(fine) / kHopeless) break;
    last = fine;
    last_estimate = plan.estimate;
    if (next == 2 * fine) {
      std::swap(other, out);
      if (!run(next, out)) return false;
      Difference d(out);
      d.take(other.values.data(), other.values.size());
      d.into(plan);
    } else if (!run(next, out) || !compare(next / 2, out, plan)) {
      return false;
    }
    fine = next;
    keep(fine);
    const double estimate = plan.estimate;
    // The slowest convergence seen so far stands for the rest.
    const double seen = estimate > 0 && last_estimate > estimate
                            ? std::log(last_estimate / estimate) / std::log(static_cast<double>(fine) / last)
                            : 0.5;
    order = std::clamp(measurements > 0 ? std::min(order, seen) : seen, 0.5, 3.0);
    ++measurements;
  }
  plan.order = order;
  plan.limited = plan.estimate > rules.resolution;
  if (plan.limited) plan.wanted = std::max(plan.wanted, 2 * fine);
  plan.wanted = std::max(plan.wanted, plan.substeps);
  return true;
}

}  // namespace response
