#include <algorithm>
#include <cmath>
#include <vector>

#include "delay_history.h"
#include "line_end.h"
#include "response/column_product.h"
#include "response/solver.h"
#include "textio/number_format.h"

namespace response {

namespace {

constexpr int K = kMaxConductors;

// The EMF of a generator at increasing times: the segment is found by
// walking on from the last one.
struct EmfCursor {
  const Curve* c = nullptr;
  int seg = 0;
  double at(double t) {
    if (t <= c->x[0]) return c->y[0];
    if (t >= c->x[c->n - 1]) return c->y[c->n - 1];
    while (seg < c->n - 2 && t >= c->x[seg + 1]) ++seg;
    return c->y[seg] + c->s[seg] * (t - c->x[seg]);
  }
};

}  // namespace

bool simulate(const Problem& p, const ModalLine& m, const StepPlan& plan,
              const std::function<void(const Sample&)>& sink, std::string& error, SimulationMemory* memory) {
  const int n = m.n;
  const long sub = plan.substeps;
  const double h = plan.h, dt = p.time.step;
  const long long total = static_cast<long long>(p.time.steps) * sub;
  const long long print_every = static_cast<long long>(p.time.interval) * sub;

  LineEnd ends[2];
  for (int e = 0; e < 2; ++e)
    if (!ends[e].build(p, m, e, h, error)) return false;
  History hist(m, h, total, memory);
  EmfCursor emf[2][K];
  for (int e = 0; e < 2; ++e)
    for (int k = 0; k < ends[e].generators(); ++k) emf[e][k].c = &ends[e].emf(k);

  // Inputs of each end: arriving waves, states, EMFs; outputs: outgoing
  // waves and next states, padded.  The states stand at the same place in
  // both, so that the outputs of a step, the arriving waves and EMFs
  // written over theirs, are the inputs of the next.
  constexpr int kSlots = std::max(3 * K, kMostPaddedRows);
  alignas(32) double buffers[2][2][kSlots] = {};
  double* z[2] = {buffers[0][0], buffers[1][0]};
  double* out[2] = {buffers[0][1], buffers[1][1]};
  double u[2][K] = {}, inl[2][K + 1] = {};  // nonlinear resistors: voltages, currents
  double seen[2][kMostPaddedRows] = {};  // node voltages and currents into the line
  long long until_print = 1;
  for (long long q = 0; q <= total; ++q) {
    const bool start = q == 0;
    const double t = static_cast<double>(q) * h;
    // At t = 0 the line and the reactive elements are at rest.
    if (!start) hist.arriving(q, z[0], z[1]);
    for (int e = 0; e < 2; ++e) {
      double* emf_in = z[e] + n + ends[e].states();
      for (int k = 0; k < ends[e].generators(); ++k) emf_in[k] = emf[e][k].at(t);
    }
    for (int e = 0; e < 2; ++e)
      if (!ends[e].step(start, z[e], out[e], u[e], inl[e])) {
        error = "THE NONLINEAR RESISTORS OF NETWORK #" + std::to_string(e + 1) +
                " COULD NOT BE SOLVED AT t = " + textio::format_e4_plain(t) + " s";
        return false;
      }
    hist.push(out[0], out[1]);
    // The step at t = 0 is printed, then every print_every steps.
    const bool print = --until_print == 0;
    if (print) {
      until_print = print_every;
      for (int e = 0; e < 2; ++e) {
        ends[e].observe(start, z[e], inl[e], seen[e]);
        for (int i = 0; i < 2 * n; ++i)
          if (!std::isfinite(seen[e][i])) {
            error = "THE SOLUTION IS NOT A FINITE NUMBER AT t = " + textio::format_e4_plain(t) + " s";
            return false;
          }
      }
    }
    for (int e = 0; e < 2; ++e) std::swap(z[e], out[e]);
    if (!print) continue;
    Sample s;
    s.time = static_cast<double>(q / sub) * dt;  // exactly k p dt
    s.v1 = seen[0];
    s.v2 = seen[1];
    s.i1 = seen[0] + n;
    s.i2 = seen[1] + n;
    sink(s);
  }
  return true;
}

}  // namespace response
