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
  auto compare = [&](long substeps, const Printed& fine, double& estimate) {
    Difference d(fine);
    if (!run_into(substeps, [&](const double* v, std::size_t count) { d.take(v, count); })) return false;
    estimate = d.estimate();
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
  if (!run(fine, out) || !compare(coarse, out, plan.estimate)) return false;
  Printed other;
  while (true) {
    keep(fine);
    if (plan.estimate <= rules.resolution) {
      plan.limited = false;  // what the plan could not afford was not needed
      break;
    }
    if (!affordable(p, m, 2.0 * static_cast<double>(fine), rules)) {
      plan.limited = true;
      plan.wanted = std::max(plan.wanted, 2 * fine);
      break;
    }
    std::swap(other, out);
    fine *= 2;
    if (!run(fine, out)) return false;
    Difference d(out);
    d.take(other.values.data(), other.values.size());
    plan.estimate = d.estimate();
  }
  plan.wanted = std::max(plan.wanted, plan.substeps);
  return true;
}

}  // namespace response
