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

constexpr int kSlots = std::max(3 * K, kMostPaddedRows);

// One run of the transient: both line ends, the history of the waves
// between them, and what the steps carry from one to the next.
class Simulation {
 public:
  Simulation(const Problem& p, const ModalLine& m, const StepPlan& plan, const std::function<void(const Sample&)>& sink,
             std::string& error, SimulationMemory* memory)
      : n_(m.n),
        substeps_(plan.substeps),
        h_(plan.h),
        dt_(p.time.step),
        total_(static_cast<long long>(p.time.steps) * plan.substeps),
        print_every_(static_cast<long long>(p.time.interval) * plan.substeps),
        next_print_(print_every_),
        sink_(sink),
        error_(error),
        history_(m, plan.h, total_, memory) {}

  // The line ends for the internal step; false with a message when their
  // equations cannot be solved.
  bool build(const Problem& p, const ModalLine& m) {
    for (int e = 0; e < 2; ++e)
      if (!ends_[e].build(p, m, e, h_, error_)) return false;
    for (int e = 0; e < 2; ++e)
      for (int k = 0; k < ends_[e].generators(); ++k) emf_[e][k].c = &ends_[e].emf(k);
    for (int e = 0; e < 2; ++e)
      clear_read_rows(block_[e], ends_[e].block().inputs, ends_[e].block().states, ends_[e].block().nonlinear);
    return true;
  }

  // The step at t = 0 takes the start map alone.  The steps after it go
  // one at a time where the delays are a few steps, else in blocks.
  bool run() {
    if (!start()) return false;
    if (std::min<long long>(kBlockSteps, history_.block_limit()) < kShortestBlock) return run_steps();
    return run_blocks();
  }

 private:
  bool start();
  bool run_steps();
  bool run_blocks();
  void read_block(long long q, int steps);
  void step_linear_states(int steps);
  bool step_states_and_currents(long long q, int steps);
  void add_state_parts(int steps);
  bool print_block(long long q, int steps);
  bool print(long long q);
  bool unsolved(int e, long long q);

  // The ends whose states or nonlinear currents go one step after the
  // other, with what their recurrence takes.
  struct Recurrence {
    GatherProduct step;
    const double* a;
    int states;
    const double* part;  // the states' part of the block: next = part + A from
    double* record;      // the states each step starts from
    double* from;        // the states a step starts from and those it ends
    double* to;          // with, in turn
  };
  void set_recurrences();

  const int n_;
  const long substeps_;
  const double h_, dt_;
  const long long total_, print_every_;
  long long next_print_;
  const std::function<void(const Sample&)>& sink_;
  std::string& error_;
  LineEnd ends_[2];
  History history_;
  EmfCursor emf_[2][K];
  const ColumnProducts& products_ = column_products();

  double u_[2][K] = {}, current_[2][K + 1] = {};  // nonlinear resistors: voltages, currents
  double state_[2][K] = {};                       // the states the next step starts from
  double seen_[2][kMostPaddedRows] = {};          // node voltages and currents into the line
  EndBlock block_[2];
  int sequential_[2] = {}, sequential_count_ = 0;
  Recurrence recurrence_[2] = {};
  alignas(32) double state_buffers_[2][2][kMostPaddedRows] = {};
};

bool Simulation::print(long long q) {
  for (int e = 0; e < 2; ++e)
    for (int i = 0; i < 2 * n_; ++i)
      if (!std::isfinite(seen_[e][i])) {
        error_ =
            "THE SOLUTION IS NOT A FINITE NUMBER AT t = " + textio::format_e4_plain(static_cast<double>(q) * h_) + " s";
        return false;
      }
  Sample s;
  s.time = static_cast<double>(q / substeps_) * dt_;  // exactly k p dt
  s.v1 = seen_[0];
  s.v2 = seen_[1];
  s.i1 = seen_[0] + n_;
  s.i2 = seen_[1] + n_;
  sink_(s);
  return true;
}

bool Simulation::unsolved(int e, long long q) {
  error_ = "THE NONLINEAR RESISTORS OF NETWORK #" + std::to_string(e + 1) +
           " COULD NOT BE SOLVED AT t = " + textio::format_e4_plain(static_cast<double>(q) * h_) + " s";
  return false;
}

// t = 0: the line and the reactive elements at rest, the EMFs switched on.
bool Simulation::start() {
  const int n = n_;
  double z[2][kSlots] = {}, out[2][kSlots] = {};
  for (int e = 0; e < 2; ++e) {
    LineEnd& end = ends_[e];
    double* emf_in = z[e] + n + end.states();
    for (int k = 0; k < end.generators(); ++k) emf_in[k] = emf_[e][k].at(0);
    if (!end.step(true, z[e], out[e], u_[e], current_[e])) return unsolved(e, 0);
    end.observe(true, z[e], current_[e], seen_[e]);
    for (int k = 0; k < end.states(); ++k) state_[e][k] = out[e][n + k];
    for (int k = 0; k < n; ++k) block_[e].out[k][0] = out[e][k];
  }
  if (!print(0)) return false;
  history_.push(1, &block_[0].out[0][0], &block_[1].out[0][0]);
  return true;
}

// Delays of a few steps: one step at a time.  The outputs of a step, its
// arriving waves and EMFs written over theirs, are the inputs of the next,
// the states standing at the same place in both.
bool Simulation::run_steps() {
  const int n = n_;
  alignas(32) double buffers[2][2][kSlots] = {};
  double* z[2] = {buffers[0][0], buffers[1][0]};
  double* out[2] = {buffers[0][1], buffers[1][1]};
  for (int e = 0; e < 2; ++e) std::copy(state_[e], state_[e] + ends_[e].states(), z[e] + n);
  for (long long q = 1; q <= total_; ++q) {
    const double t = static_cast<double>(q) * h_;
    history_.arriving(q, z[0], z[1]);
    for (int e = 0; e < 2; ++e) {
      LineEnd& end = ends_[e];
      double* emf_in = z[e] + n + end.states();
      for (int k = 0; k < end.generators(); ++k) emf_in[k] = emf_[e][k].at(t);
      if (!end.step(false, z[e], out[e], u_[e], current_[e])) return unsolved(e, q);
    }
    history_.push(out[0], out[1]);
    if (q == next_print_) {
      next_print_ += print_every_;
      for (int e = 0; e < 2; ++e) ends_[e].observe(false, z[e], current_[e], seen_[e]);
      if (!print(q)) return false;
    }
    for (int e = 0; e < 2; ++e) std::swap(z[e], out[e]);
  }
  return true;
}

void Simulation::set_recurrences() {
  sequential_count_ = 0;
  for (int e = 0; e < 2; ++e)
    if (ends_[e].block().states > 0 || ends_[e].block().nonlinear > 0) sequential_[sequential_count_++] = e;
  for (int c = 0; c < sequential_count_; ++c) {
    const int e = sequential_[c];
    const BlockMap& map = ends_[e].block();
    Recurrence& r = recurrence_[c];
    r.step = map.next_by_state.gather_product();
    r.a = map.next_by_state.data();
    r.states = map.states;
    r.part = &block_[e].out[n_][0];
    r.record = &block_[e].state[0][0];
    r.from = state_buffers_[c][0];
    r.to = state_buffers_[c][1];
    std::copy(state_[e], state_[e] + K, r.from);
  }
}

// The steps after t = 0 in blocks no longer than the shortest delay, so
// that every wave arriving in a block left before it: a block reads its
// arriving waves and EMFs first, takes the part of each step's outputs
// that they give for all its steps at once (block products), then steps
// the states and the nonlinear currents one step after the other, adds
// their part to the outgoing waves, and writes those to the history.
bool Simulation::run_blocks() {
  set_recurrences();
  const bool linear = ends_[0].block().nonlinear == 0 && ends_[1].block().nonlinear == 0;
  const long long longest = std::min<long long>(kBlockSteps, history_.block_limit());
  for (long long q = 1; q <= total_;) {
    const int steps = static_cast<int>(std::min(longest, total_ - q + 1));
    read_block(q, steps);
    if (linear)
      step_linear_states(steps);
    else if (!step_states_and_currents(q, steps))
      return false;
    add_state_parts(steps);
    history_.push(steps, &block_[0].out[0][0], &block_[1].out[0][0]);
    if (!print_block(q, steps)) return false;
    q += steps;
  }
  return true;
}

// The arriving waves and the EMFs of the block, and the part of the
// outgoing waves, next states and nonlinear right sides that they give.
void Simulation::read_block(long long q, int steps) {
  const int n = n_;
  history_.arriving(q, steps, &block_[0].in[0][0], &block_[1].in[0][0]);
  for (int e = 0; e < 2; ++e) {
    const LineEnd& end = ends_[e];
    EndBlock& b = block_[e];
    const BlockMap& map = end.block();
    for (int k = 0; k < end.generators(); ++k)
      for (int j = 0; j < steps; ++j) b.in[n + k][j] = emf_[e][k].at(static_cast<double>(q + j) * h_);
    products_.block_multiply(map.by_input.data(), map.rows, map.inputs, map.inputs, &b.in[0][0], &b.out[0][0], steps);
    if (map.nonlinear > 0)
      products_.block_multiply(map.rhs_by_input.data(), map.nonlinear, map.inputs, map.inputs, &b.in[0][0],
                               &b.rhs[0][0], steps);
  }
}

// The states, one step after the other, the ends side by side.
void Simulation::step_linear_states(int steps) {
  for (int j = 0; j < steps; ++j)
    for (int c = 0; c < sequential_count_; ++c) {
      Recurrence& r = recurrence_[c];
      r.step(r.a, r.states, r.states, r.from, r.part + j, r.to, r.record + j);
      std::swap(r.from, r.to);
    }
}

// The states and the nonlinear currents, one step after the other, the
// ends side by side.
bool Simulation::step_states_and_currents(long long q, int steps) {
  const int n = n_, count = sequential_count_;
  for (int j = 0; j < steps; ++j)
    for (int c = 0; c < count; ++c) {
      const int e = sequential_[c];
      LineEnd& end = ends_[e];
      EndBlock& b = block_[e];
      const BlockMap& map = end.block();
      const int states = map.states, nonlinear = map.nonlinear;
      double* const u = u_[e];
      double* const current = current_[e];
      Recurrence& rec = recurrence_[c];
      const double* s = rec.from;
      double* next = rec.to;
      if (states > 0) map.next_by_state.add_to_column(s, &b.out[n][j], next, &b.state[0][j]);
      if (nonlinear > 0) {
        double r[kMostPaddedRows];
        if (states > 0)
          map.rhs_by_state.add_to_column(s, &b.rhs[0][j], r, &b.state[0][j]);
        else
          for (int i = 0; i < nonlinear; ++i) r[i] = b.rhs[i][j];
        if (!end.solve_nonlinear(r, u, current)) return unsolved(e, q + j);
        for (int i = 0; i < nonlinear; ++i) b.current[i][j] = current[i];
        if (states > 0) map.next_by_current.add(current, next);
      }
      std::swap(rec.from, rec.to);
    }
  return true;
}

// The part of the outgoing waves that the states and the nonlinear
// currents give.
void Simulation::add_state_parts(int steps) {
  for (int c = 0; c < sequential_count_; ++c) {
    const int e = sequential_[c];
    EndBlock& b = block_[e];
    const BlockMap& map = ends_[e].block();
    if (map.states > 0)
      products_.block_add(map.by_state.data(), n_, map.states, map.states, &b.state[0][0], &b.out[0][0], steps);
    if (map.nonlinear > 0)
      products_.block_add(map.by_current.data(), n_, map.nonlinear, map.nonlinear, &b.current[0][0], &b.out[0][0],
                          steps);
  }
}

// The printed steps of the block from q: every print_every steps.
bool Simulation::print_block(long long q, int steps) {
  const int n = n_;
  for (; next_print_ < q + steps; next_print_ += print_every_) {
    const long long at = next_print_;
    const int j = static_cast<int>(at - q);
    for (int e = 0; e < 2; ++e) {
      const LineEnd& end = ends_[e];
      const EndBlock& b = block_[e];
      const int states = end.states(), g = end.generators(), nonlinear = end.nonlinear();
      double z[3 * K], i[K];
      for (int k = 0; k < n; ++k) z[k] = b.in[k][j];
      for (int k = 0; k < states; ++k) z[n + k] = b.state[k][j];
      for (int k = 0; k < g; ++k) z[n + states + k] = b.in[n + k][j];
      for (int k = 0; k < nonlinear; ++k) i[k] = b.current[k][j];
      end.observe(false, z, i, seen_[e]);
    }
    if (!print(at)) return false;
  }
  return true;
}

}  // namespace

bool simulate(const Problem& p, const ModalLine& m, const StepPlan& plan,
              const std::function<void(const Sample&)>& sink, std::string& error, SimulationMemory* memory) {
  Simulation run(p, m, plan, sink, error, memory);
  return run.build(p, m) && run.run();
}

}  // namespace response
