#include <algorithm>
#include <cmath>
#include <utility>

#include "response/solver.h"

namespace response {

namespace {

// The largest difference of the voltages and of the currents of two runs
// that print the same blocks, each as a share of the peak of its kind in
// `fine`.
double difference(const Printed& coarse, const Printed& fine) {
  const std::size_t n = static_cast<std::size_t>(fine.n);
  double peak[2] = {0, 0}, worst[2] = {0, 0};
  for (std::size_t i = 0; i < fine.values.size(); ++i) {
    const int kind = i % (4 * n) < 2 * n ? 0 : 1;  // voltages, currents
    peak[kind] = std::max(peak[kind], std::fabs(fine.values[i]));
    worst[kind] = std::max(worst[kind], std::fabs(fine.values[i] - coarse.values[i]));
  }
  double estimate = 0;
  for (int kind = 0; kind < 2; ++kind)
    if (peak[kind] > 0) estimate = std::max(estimate, worst[kind] / peak[kind]);
  return estimate;
}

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

bool solve_to_resolution(const Problem& p, const ModalLine& m, StepPlan& plan, Printed& out,
                         std::string& error, const PlanRules& rules) {
  const int n = p.line.n;
  SimulationMemory memory;
  auto run = [&](long substeps, Printed& into) {
    StepPlan q = plan;
    q.substeps = substeps;
    q.h = p.time.step / static_cast<double>(substeps);
    into.n = n;
    into.values.clear();
    into.values.reserve(static_cast<std::size_t>(p.time.steps / p.time.interval + 1) * 4 * n);
    return simulate(
        p, m, q,
        [&](const Sample& s) {
          for (const double* part : {s.v1, s.v2, s.i1, s.i2}) into.values.insert(into.values.end(), part, part + n);
        },
        error, &memory);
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
  // The finer run first: the coarser one then fits in its memory.
  Printed other;
  if (!run(fine, out) || !run(coarse, other)) return false;
  while (true) {
    plan.estimate = difference(other, out);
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
  }
  plan.wanted = std::max(plan.wanted, plan.substeps);
  return true;
}

}  // namespace response
