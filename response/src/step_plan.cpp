#include <algorithm>
#include <cmath>
#include <limits>

#include "delay_history.h"
#include "node_groups.h"
#include "response/curve.h"
#include "response/solver.h"
#include "textio/number_format.h"

namespace response {

namespace {

constexpr int K = kMaxConductors;
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Substeps tried beyond the others' need in search of whole delays.
constexpr double kMostWholeSearch = 4096;

// The smallest count of internal steps per time step dt that makes the
// step at most `length` / `per`.
double steps_for(double dt, double length, double per) {
  if (!(length > 0) || !std::isfinite(length)) return 1;
  return std::max(1.0, std::ceil(dt * per / length * (1 - 1e-12)));
}

// The work of one internal step per time step over the run: the steps
// weighted by the cost of one, which grows with the square of the
// conductors.
double work_per_substep(const Problem& p) {
  const double n = p.line.n;
  return std::max(static_cast<double>(p.time.steps), 1.0) * (10 + n * n);
}

bool history_fits(const Problem& p, const ModalLine& m, double substeps, const PlanRules& rules) {
  const double steps = std::max(static_cast<double>(p.time.steps), 1.0);
  return history_bytes(m, p.time.step / substeps, substeps * steps) <= rules.most_history_bytes;
}

}  // namespace

bool plan_steps(const Problem& p, const ModalLine& m, StepPlan& plan, std::string& error, const PlanRules& rules) {
  const int n = m.n;
  const double dt = p.time.step;
  const double steps = std::max(static_cast<double>(p.time.steps), 1.0);
  double tau_min = m.delay[0];
  for (int k = 0; k < n; ++k) tau_min = std::min(tau_min, m.delay[k]);
  // The delay condition: h <= the shortest modal delay.
  const double need = steps_for(dt, tau_min, 1);

  Matrix line[2];
  Groups groups[2];
  for (int e = 0; e < 2; ++e) {
    groups[e] = make_groups(&p.elements[e * n], n);
    line[e] = group_admittance(m, groups[e]);
  }
  double time_constant = kInfinity;
  bool reactive = false;
  for (int slot = 0; slot < 2 * n; ++slot) {
    const Element& e = p.elements[slot];
    const Groups& g = groups[slot / n];
    const int group = g.of_node[slot % n];
    // Thevenin resistance of the line alone seen from the element's node.
    const double zline = 1 / line[slot / n][group * K + group];
    if (e.kind == CAPACITOR && e.c > 0) {
      reactive = true;
      double r = e.r + zline;
      if (e.g > 0) r = r / (1 + r * e.g);
      time_constant = std::min(time_constant, e.c * r);
    } else if (e.kind == INDUCTOR && e.l > 0) {
      reactive = true;
      double z = zline;
      if (e.g > 0) z = z / (1 + z * e.g);
      time_constant = std::min(time_constant, e.l / (e.r + z));
    }
  }
  // The fronts of the EMFs (their jumps and changes of slope) and their
  // echoes are carried exactly between the steps: the step serves the
  // smooth parts, the time constants.
  const double base = std::max(need, steps_for(dt, time_constant, rules.per_time_constant));
  double wanted = base;
  // A step near it that makes every delay that arrives within the run a
  // whole number of steps needs no interpolation.
  bool whole = false;
  for (double s = base; s <= rules.most_whole_search * base && s < base + kMostWholeSearch; ++s) {
    bool all = true;
    for (int k = 0; k < n && all; ++k) {
      const double d = delay_in_steps(m.delay[k], dt / s);
      all = d > s * steps || d == std::round(d);
    }
    if (all) {
      wanted = s;
      whole = true;
      break;
    }
  }

  // Budgets.
  const double cost = work_per_substep(p);
  auto memory_allows = [&](double s) { return history_fits(p, m, s, rules); };
  if (need * cost > rules.most_work || !memory_allows(need)) {
    double fits = std::max(1.0, std::floor(rules.most_work / cost));
    while (fits > 1 && !memory_allows(fits)) fits = std::floor(fits / 2);
    error = "THE SHORTEST MODAL DELAY (" + textio::format_e4_plain(tau_min) + " s) NEEDS " +
            std::to_string(static_cast<long long>(std::min(need, 1e15))) +
            " INTERNAL STEPS PER TIME STEP;\nTHAT IS MORE WORK THAN THIS PROGRAM TAKES ON. USE A "
            "TIME STEP OF AT MOST " +
            textio::format_e4_plain(tau_min * fits) + " s OR FEWER STEPS";
    return false;
  }
  double substeps = std::min(wanted, std::max(need, std::floor(rules.accuracy_work / cost)));
  if (!memory_allows(substeps)) {
    // The largest count that the memory allows, by bisection: the history
    // grows with the substeps.
    double lo = need, hi = substeps;
    while (hi - lo > 1) {
      const double mid = std::floor((lo + hi) / 2);
      (memory_allows(mid) ? lo : hi) = mid;
    }
    substeps = lo;
  }
  plan.substeps = static_cast<long>(substeps);
  plan.least = static_cast<long>(need);
  plan.wanted = static_cast<long>(std::min(wanted, 1e15));
  plan.limited = substeps < wanted;
  plan.whole = whole && substeps == wanted;
  plan.exact = plan.whole && !reactive;
  plan.h = dt / substeps;
  plan.front_h = plan.h;
  plan.estimate = plan.exact ? 0 : -1;
  return true;
}

double wave_memory(const ModalLine& m, double h, double total) { return history_bytes(m, h, total); }

bool affordable(const Problem& p, const ModalLine& m, double substeps, const PlanRules& rules) {
  return substeps * work_per_substep(p) <= rules.accuracy_work && history_fits(p, m, substeps, rules);
}

}  // namespace response
