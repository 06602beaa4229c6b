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

// Blocks shorter than this go one step at a time: each block costs a few
// calls beside its steps.
constexpr long long kShortestBlock = 8;

// The rows of one end for a block of steps, kBlockSteps apart.
struct EndBlock {
  alignas(32) double in[2 * K][kBlockSteps];   // arriving waves (n), then EMFs (g)
  alignas(32) double out[2 * K][kBlockSteps];  // outgoing waves (n), then next states (m)
  alignas(32) double state[K][kBlockSteps];    // the states each step starts from
  alignas(32) double rhs[K][kBlockSteps];      // nonlinear resistors: right sides from the inputs
  alignas(32) double current[K][kBlockSteps];  // and their currents
};

// The rows that a block reads before it writes them (beyond its steps, up
// to the next multiple of 8, where a short block leaves them as they
// were) start as 0; the others are left untouched, as are the pages they
// lie in.
void clear_read_rows(EndBlock& b, int inputs, int states, int nonlinear) {
  std::fill(&b.in[0][0], &b.in[0][0] + inputs * kBlockSteps, 0.0);
  std::fill(&b.state[0][0], &b.state[0][0] + states * kBlockSteps, 0.0);
  std::fill(&b.current[0][0], &b.current[0][0] + nonlinear * kBlockSteps, 0.0);
}

}  // namespace

// The step at t = 0 takes the start map alone.  The steps after it go in
// blocks no longer than the shortest delay, so that every wave arriving in
// a block left before it: a block reads its arriving waves and EMFs first,
// takes the part of each step's outputs that they give for all its steps at
// once (block products), then steps the states and the nonlinear currents
// one step after the other, adds their part to the outgoing waves, and
// writes those to the history.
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
  const ColumnProducts& products = column_products();

  double u[2][K] = {}, current[2][K + 1] = {};  // nonlinear resistors: voltages, currents
  double state[2][K] = {};                      // the states the next step starts from
  double seen[2][kMostPaddedRows] = {};         // node voltages and currents into the line
  auto print = [&](long long q) {
    for (int e = 0; e < 2; ++e)
      for (int i = 0; i < 2 * n; ++i)
        if (!std::isfinite(seen[e][i])) {
          error = "THE SOLUTION IS NOT A FINITE NUMBER AT t = " + textio::format_e4_plain(static_cast<double>(q) * h) +
                  " s";
          return false;
        }
    Sample s;
    s.time = static_cast<double>(q / sub) * dt;  // exactly k p dt
    s.v1 = seen[0];
    s.v2 = seen[1];
    s.i1 = seen[0] + n;
    s.i2 = seen[1] + n;
    sink(s);
    return true;
  };
  auto unsolved = [&](int e, long long q) {
    error = "THE NONLINEAR RESISTORS OF NETWORK #" + std::to_string(e + 1) +
            " COULD NOT BE SOLVED AT t = " + textio::format_e4_plain(static_cast<double>(q) * h) + " s";
    return false;
  };

  EndBlock block[2];
  for (int e = 0; e < 2; ++e)
    clear_read_rows(block[e], ends[e].block().inputs, ends[e].block().states, ends[e].block().nonlinear);
  {
    // t = 0: the line and the reactive elements at rest, the EMFs switched on.
    constexpr int kSlots = std::max(3 * K, kMostPaddedRows);
    double z[2][kSlots] = {}, out[2][kSlots] = {};
    for (int e = 0; e < 2; ++e) {
      LineEnd& end = ends[e];
      double* emf_in = z[e] + n + end.states();
      for (int k = 0; k < end.generators(); ++k) emf_in[k] = emf[e][k].at(0);
      if (!end.step(true, z[e], out[e], u[e], current[e])) return unsolved(e, 0);
      end.observe(true, z[e], current[e], seen[e]);
      for (int k = 0; k < end.states(); ++k) state[e][k] = out[e][n + k];
      for (int k = 0; k < n; ++k) block[e].out[k][0] = out[e][k];
    }
    if (!print(0)) return false;
    hist.push(1, &block[0].out[0][0], &block[1].out[0][0]);
  }

  long long next_print = print_every;
  const long long longest = std::min<long long>(kBlockSteps, hist.block_limit());
  if (longest < kShortestBlock) {
    // Delays of a few steps: one step at a time.  The outputs of a step,
    // its arriving waves and EMFs written over theirs, are the inputs of
    // the next, the states standing at the same place in both.
    constexpr int kSlots = std::max(3 * K, kMostPaddedRows);
    alignas(32) double buffers[2][2][kSlots] = {};
    double* z[2] = {buffers[0][0], buffers[1][0]};
    double* out[2] = {buffers[0][1], buffers[1][1]};
    for (int e = 0; e < 2; ++e) std::copy(state[e], state[e] + ends[e].states(), z[e] + n);
    for (long long q = 1; q <= total; ++q) {
      const double t = static_cast<double>(q) * h;
      hist.arriving(q, z[0], z[1]);
      for (int e = 0; e < 2; ++e) {
        LineEnd& end = ends[e];
        double* emf_in = z[e] + n + end.states();
        for (int k = 0; k < end.generators(); ++k) emf_in[k] = emf[e][k].at(t);
        if (!end.step(false, z[e], out[e], u[e], current[e])) return unsolved(e, q);
      }
      hist.push(out[0], out[1]);
      if (q == next_print) {
        next_print += print_every;
        for (int e = 0; e < 2; ++e) ends[e].observe(false, z[e], current[e], seen[e]);
        if (!print(q)) return false;
      }
      for (int e = 0; e < 2; ++e) std::swap(z[e], out[e]);
    }
    return true;
  }
  // The ends whose states or nonlinear currents go one step after the other.
  int sequential[2], count = 0;
  for (int e = 0; e < 2; ++e)
    if (ends[e].block().states > 0 || ends[e].block().nonlinear > 0) sequential[count++] = e;
  // The states a step starts from and those it ends with, in turn.
  alignas(32) double state_buffers[2][2][kMostPaddedRows] = {};
  struct Recurrence {
    GatherProduct step;
    const double* a;
    int states;
    const double* part;  // the states' part of the block: next = part + A from
    double* record;      // the states each step starts from
    double* from;
    double* to;
  } recurrence[2];
  bool linear = true;
  for (int c = 0; c < count; ++c) {
    const int e = sequential[c];
    const BlockMap& map = ends[e].block();
    Recurrence& r = recurrence[c];
    r.step = map.next_by_state.gather_product();
    r.a = map.next_by_state.data();
    r.states = map.states;
    r.part = &block[e].out[n][0];
    r.record = &block[e].state[0][0];
    r.from = state_buffers[c][0];
    r.to = state_buffers[c][1];
    std::copy(state[e], state[e] + K, r.from);
    if (map.nonlinear > 0) linear = false;
  }
  for (long long q = 1; q <= total;) {
    const int steps = static_cast<int>(std::min(longest, total - q + 1));
    hist.arriving(q, steps, &block[0].in[0][0], &block[1].in[0][0]);
    for (int e = 0; e < 2; ++e) {
      const LineEnd& end = ends[e];
      EndBlock& b = block[e];
      const BlockMap& map = end.block();
      for (int k = 0; k < end.generators(); ++k)
        for (int j = 0; j < steps; ++j) b.in[n + k][j] = emf[e][k].at(static_cast<double>(q + j) * h);
      products.block_multiply(map.by_input.data(), map.rows, map.inputs, map.inputs, &b.in[0][0], &b.out[0][0], steps);
      if (map.nonlinear > 0)
        products.block_multiply(map.rhs_by_input.data(), map.nonlinear, map.inputs, map.inputs, &b.in[0][0],
                                &b.rhs[0][0], steps);
    }
    // The states and the nonlinear currents, one step after the other, the
    // ends side by side.
    if (linear) {
      for (int j = 0; j < steps; ++j)
        for (int c = 0; c < count; ++c) {
          Recurrence& r = recurrence[c];
          r.step(r.a, r.states, r.states, r.from, r.part + j, r.to, r.record + j);
          std::swap(r.from, r.to);
        }
    } else {
      for (int j = 0; j < steps; ++j)
        for (int c = 0; c < count; ++c) {
          const int e = sequential[c];
          LineEnd& end = ends[e];
          EndBlock& b = block[e];
          const BlockMap& map = end.block();
          const int ms = map.states, nn = map.nonlinear;
          Recurrence& rec = recurrence[c];
          const double* s = rec.from;
          double* next = rec.to;
          if (ms > 0) map.next_by_state.add_to_column(s, &b.out[n][j], next, &b.state[0][j]);
          if (nn > 0) {
            double r[kMostPaddedRows];
            if (ms > 0)
              map.rhs_by_state.add_to_column(s, &b.rhs[0][j], r, &b.state[0][j]);
            else
              for (int i = 0; i < nn; ++i) r[i] = b.rhs[i][j];
            if (!end.solve_nonlinear(r, u[e], current[e])) return unsolved(e, q + j);
            for (int i = 0; i < nn; ++i) b.current[i][j] = current[e][i];
            if (ms > 0) map.next_by_current.add(current[e], next);
          }
          std::swap(rec.from, rec.to);
        }
    }
    // Their part of the outgoing waves.
    for (int c = 0; c < count; ++c) {
      const int e = sequential[c];
      EndBlock& b = block[e];
      const BlockMap& map = ends[e].block();
      if (map.states > 0)
        products.block_add(map.by_state.data(), n, map.states, map.states, &b.state[0][0], &b.out[0][0], steps);
      if (map.nonlinear > 0)
        products.block_add(map.by_current.data(), n, map.nonlinear, map.nonlinear, &b.current[0][0], &b.out[0][0],
                           steps);
    }
    hist.push(steps, &block[0].out[0][0], &block[1].out[0][0]);
    // The printed steps of the block: every print_every steps.
    for (; next_print < q + steps; next_print += print_every) {
      const long long at = next_print;
      const int j = static_cast<int>(at - q);
      for (int e = 0; e < 2; ++e) {
        const LineEnd& end = ends[e];
        const EndBlock& b = block[e];
        const int ms = end.states(), g = end.generators(), nn = end.nonlinear();
        double z[3 * K], i[K];
        for (int k = 0; k < n; ++k) z[k] = b.in[k][j];
        for (int k = 0; k < ms; ++k) z[n + k] = b.state[k][j];
        for (int k = 0; k < g; ++k) z[n + ms + k] = b.in[n + k][j];
        for (int k = 0; k < nn; ++k) i[k] = b.current[k][j];
        end.observe(false, z, i, seen[e]);
      }
      if (!print(at)) return false;
    }
    q += steps;
  }
  return true;
}

}  // namespace response
