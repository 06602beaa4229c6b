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

  // Inputs of each end: arriving waves, states, EMFs.
  double z[2][3 * K] = {}, out[2][kMostPaddedRows] = {};
  double u[2][K] = {}, inl[2][K + 1] = {};  // nonlinear resistors: voltages, currents
  double seen[2][kMostPaddedRows] = {};  // node voltages and currents into the line
  long long until_print = 1;
  for (long long q = 0; q <= total; ++q) {
    const bool start = q == 0;
    const double t = static_cast<double>(q) * h;
    for (int e = 0; e < 2; ++e) {
      LineEnd& end = ends[e];
      double* ze = z[e];
      // At t = 0 the line and the reactive elements are at rest.
      if (!start) {
        hist.arriving(e, ze);
        for (int k = 0; k < end.states(); ++k) ze[n + k] = out[e][n + k];
      }
      double* emf_in = ze + n + end.states();
      for (int k = 0; k < end.generators(); ++k) emf_in[k] = emf[e][k].at(t);
    }
    if (!start) hist.rest_before_start(q, z[0], z[1]);
    for (int e = 0; e < 2; ++e)
      if (!ends[e].step(start, z[e], out[e], u[e], inl[e])) {
        error = "THE NONLINEAR RESISTORS OF NETWORK #" + std::to_string(e + 1) +
                " COULD NOT BE SOLVED AT t = " + textio::format_e4_plain(t) + " s";
        return false;
      }
    for (int e = 0; e < 2; ++e) hist.push(e, out[e]);
    // The step at t = 0 is printed, then every print_every steps.
    if (--until_print != 0) continue;
    until_print = print_every;
    for (int e = 0; e < 2; ++e) {
      ends[e].observe(start, z[e], inl[e], seen[e]);
      for (int i = 0; i < 2 * n; ++i)
        if (!std::isfinite(seen[e][i])) {
          error = "THE SOLUTION IS NOT A FINITE NUMBER AT t = " + textio::format_e4_plain(t) + " s";
          return false;
        }
    }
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
