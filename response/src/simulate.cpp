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

// Fronts of a modal wave: the jumps J and changes of slope (times the
// internal step) k of the wave that left an end at times x, in internal
// steps from t = 0, between lo and hi, gathered as the moments
// j[i] = sum J (x - lo)^i and k[i] = sum k (x - lo)^i.  A front alone has
// lo = hi; fronts that reach the other end between the same two of its
// steps and are read there between the same two steps of theirs do the
// same there, and are gathered: every use of them there takes these
// moments exactly.
struct Front {
  double lo = 0, hi = 0;
  double j[3] = {}, k[3] = {};
};

// The moments of f about lo + shift (shift <= 0 to take them about a
// point before lo).
void shift_moments(Front& f, double shift) {
  const double d = -shift;
  for (double* m : {f.j, f.k}) {
    m[2] += 2 * d * m[1] + d * d * m[0];
    m[1] += d * m[0];
  }
  f.lo += shift;
}

// A change of slope of an EMF, at a time in internal steps.
struct EmfFront {
  double at = 0;
  int generator = 0;
  double kink = 0;
};

// Fronts weaker than this share of the strongest are let go: their
// smear over one internal step is far below any printed digit.
constexpr double kWeakestFront = 1e-7;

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

  // Fronts: those that left t = 0 and the EMFs' changes of slope, then
  // for the steps [q, q + steps): the arriving waves' values corrected
  // where a front lies between the two steps they are interpolated from
  // (rows[e], mode k at [k * stride + j]), and the fronts that reach each
  // end there, whose part of the states goes to kick(e, j, m) and whose
  // outgoing fronts join the others.
  void start_fronts();
  void correct_arrivals(long long q, int steps, double* const rows[2], std::ptrdiff_t stride);
  template <typename Kick>
  void meet_fronts(long long q, int steps, const Kick& kick);
  // The fronts that leave end e for the arriving ones: each mode's jumps
  // (waves) and kinks per unit, from the moments of the arriving jumps j
  // and kinks k, moved to lo.
  void leave(double lo, double hi, const double* waves, const double* kinks, const double* j, const double* k);
  void join(int e, int mode, Front f);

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
  int recurrence_of_[2] = {-1, -1};  // by end

  std::vector<Front> fronts_[2][K];  // by the end the waves left, and the mode
  std::size_t corrected_[2][K] = {}, met_[2][K] = {};
  std::vector<EmfFront> emf_fronts_[2];
  std::size_t emf_met_[2] = {};
  std::vector<std::pair<int, Front>> leaving_;  // (mode, fronts) of one end, to be sorted
  double strongest_front_ = 0;
  // The unit responses of each end to a front of each input, where they
  // do not hang on nonlinear resistors' segments.
  struct UnitFront {
    bool known = false;
    double waves[K], rates[K], kinks[K];
  };
  UnitFront unit_fronts_[2][4 * K];
  const UnitFront& unit_front(int e, int column) {
    UnitFront& u = unit_fronts_[e][column];
    if (!u.known || ends_[e].nonlinear() > 0) {
      ends_[e].front(column, u_[e], u.waves, u.rates, u.kinks);
      u.known = true;
    }
    return u;
  }
  // Fronts closer than this (in internal steps) go on as one: the echoes
  // of modes of equal delays.
  static constexpr double kGathered = 1e-9;
  long long fronts_left_ = 0;  // fronts that may still be made
};

void Simulation::leave(double lo, double hi, const double* waves, const double* kinks, const double* j,
                       const double* k) {
  for (int mode = 0; mode < n_; ++mode) {
    Front f;
    f.lo = lo;
    f.hi = hi;
    for (int i = 0; i < 3; ++i) {
      f.j[i] = waves[mode] * j[i];
      f.k[i] = waves[mode] * k[i] + kinks[mode] * j[i];
    }
    const double size = std::fabs(f.j[0]) + std::fabs(f.k[0]) + std::fabs(f.j[1]) + std::fabs(f.k[1]);
    strongest_front_ = std::max(strongest_front_, size);
    if (!(size > kWeakestFront * strongest_front_) || fronts_left_ <= 0 || !history_.arrives(mode)) continue;
    --fronts_left_;
    leaving_.push_back({mode, f});
  }
}

// Fronts that reach the other end between the same two of its steps and
// are read there between the same two steps of theirs (for mode k with a
// delay of whole + frac steps, the steps c - 1 and c, and the point
// c - frac that divides them) do the same there.
void Simulation::join(int e, int mode, Front f) {
  const double frac = history_.frac(mode);
  auto place = [&](double x) {
    const double c = std::ceil(x);
    return 2 * c + (x + frac <= c ? 1 : 0);
  };
  if (place(f.lo) != place(f.hi)) {
    // Fronts gathered at one end fall apart at the other: taken at their
    // centre, of their jumps or else of their kinks.
    const double spread = f.hi - f.lo;
    double centre = f.j[0] != 0 ? f.j[1] / f.j[0] : f.k[0] != 0 ? f.k[1] / f.k[0] : 0;
    centre = std::clamp(centre, 0.0, spread);
    shift_moments(f, centre);
    f.hi = f.lo;
  }
  std::vector<Front>& list = fronts_[e][mode];
  if (!list.empty() && place(list.back().lo) == place(f.lo) && f.hi - list.back().lo <= kGathered) {
    Front& g = list.back();
    shift_moments(f, g.lo - f.lo);
    for (int i = 0; i < 3; ++i) {
      g.j[i] += f.j[i];
      g.k[i] += f.k[i];
    }
    g.hi = std::max(g.hi, f.hi);
    return;
  }
  list.push_back(f);
}

void Simulation::start_fronts() {
  // Fronts split into every mode at each end they reach, and those of
  // lines of many unequal modes grow in number with every echo: past this
  // many, the weaker echoes that are left are interpolated as the rest of
  // the waves are (the check of the run against one of half its steps
  // sees to them).
  fronts_left_ = total_ + 100000;
  for (int e = 0; e < 2; ++e) {
    const LineEnd& end = ends_[e];
    double emf[K], slope[K], waves[K], kinks[K];
    for (int k = 0; k < end.generators(); ++k) {
      const Curve& c = end.emf(k);
      emf[k] = emf_[e][k].at(0);
      slope[k] = 0 >= c.x[0] && 0 < c.x[c.n - 1] ? c.s[c.segment(0)] * h_ : 0;
      for (int j = 0; j < c.n; ++j) {
        const double at = c.x[j] / h_;
        if (!(at > 0) || at > static_cast<double>(total_)) continue;
        const double before = j == 0 ? 0 : c.s[j - 1], after = j == c.n - 1 ? 0 : c.s[j];
        if (after != before) emf_fronts_[e].push_back({at, k, (after - before) * h_});
      }
    }
    std::sort(emf_fronts_[e].begin(), emf_fronts_[e].end(),
              [](const EmfFront& a, const EmfFront& b) { return a.at < b.at; });
    // The waves that left at t = 0 jump from the rest before it.
    end.start_kinks(emf, slope, current_[e], u_[e], kinks);
    for (int k = 0; k < n_; ++k) waves[k] = block_[e].out[k][0];
    const double unit[3] = {1, 0, 0}, none[3] = {};
    leaving_.clear();
    leave(0, 0, waves, kinks, unit, none);
    for (const auto& [k, f] : leaving_) join(e, k, f);
  }
}

void Simulation::correct_arrivals(long long q, int steps, double* const rows[2], std::ptrdiff_t stride) {
  for (int e = 0; e < 2; ++e)  // the end they arrive at
    for (int k = 0; k < n_; ++k) {
      const double frac = history_.arrives(k) ? history_.frac(k) : 0;
      if (frac == 0) continue;  // read from a step exactly: nothing between
      const std::vector<Front>& list = fronts_[1 - e][k];
      std::size_t& next = corrected_[1 - e][k];
      const long long whole = history_.whole(k);
      for (; next < list.size(); ++next) {
        const Front& f = list[next];
        const double c = std::ceil(f.lo);
        const long long at = static_cast<long long>(c) + whole;  // the step whose value they change
        if (at >= q + steps) break;
        if (c == 0 || at < q) continue;  // t = 0: the history holds the rest before it
        // The wave is read at c - frac, between the steps c - 1 and c,
        // where the fronts lie too: the interpolation takes their values
        // at c along the step.
        const bool after = f.lo + frac <= c;
        const double end = f.j[0] + f.k[0] * (c - f.lo) - f.k[1];
        const double read = after ? f.j[0] + f.k[0] * (c - frac - f.lo) - f.k[1] : 0;
        rows[e][k * stride + (at - q)] += read - end * (1 - frac);
      }
    }
}

template <typename Kick>
void Simulation::meet_fronts(long long q, int steps, const Kick& kick) {
  const int n = n_;
  for (int e = 0; e < 2; ++e) {
    LineEnd& end = ends_[e];
    const int m = end.states();
    leaving_.clear();
    double dk[K];
    // The arriving fronts, mode by mode.  Between the steps the trapezoidal
    // rule takes an input for a straight line from one step to the next: a
    // jump J at theta of the step for a ramp over all of it, a change of
    // slope k for a ramp from the step before; the states miss
    // J (1/2 - theta) - k theta (1 - theta) / 2 of the input's integral.
    for (int k = 0; k < n; ++k) {
      if (!history_.arrives(k)) continue;
      const std::vector<Front>& list = fronts_[1 - e][k];
      std::size_t& next = met_[1 - e][k];
      const long long whole = history_.whole(k);
      const double frac = history_.frac(k);
      for (; next < list.size(); ++next) {
        const Front& f = list[next];
        const double c = std::ceil(f.lo);
        const bool after = f.lo + frac <= c;
        const long long at = static_cast<long long>(c) + whole + (after ? 0 : 1);
        if (at >= q + steps) break;
        if (at > total_ || at < q) continue;
        const double t = f.lo + frac - (after ? c - 1 : c);  // theta of the first
        const double missed = f.j[0] * (0.5 - t) - f.j[1] - (f.k[0] * t * (1 - t) + f.k[1] * (1 - 2 * t) - f.k[2]) / 2;
        const UnitFront& r = unit_front(e, k);
        for (int i = 0; i < m; ++i) dk[i] = r.rates[i] * missed;
        kick(e, static_cast<int>(at - q), dk);
        const double shift = static_cast<double>(whole) + frac;
        leave(f.lo + shift, f.hi + shift, r.waves, r.kinks, f.j, f.k);
      }
    }
    // The EMFs' changes of slope.
    for (std::size_t& next = emf_met_[e]; next < emf_fronts_[e].size(); ++next) {
      const EmfFront& f = emf_fronts_[e][next];
      const double c = std::ceil(f.at);
      const long long at = static_cast<long long>(c);
      if (at >= q + steps) break;
      const double t = f.at - (c - 1);
      const UnitFront& r = unit_front(e, n + m + f.generator);
      for (int i = 0; i < m; ++i) dk[i] = -r.rates[i] * f.kink * t * (1 - t) / 2;
      kick(e, static_cast<int>(at - q), dk);
      const double none[3] = {}, kink[3] = {f.kink, 0, 0};
      leave(f.at, f.at, r.waves, r.kinks, none, kink);
    }
    std::stable_sort(
        leaving_.begin(), leaving_.end(),
        [](const std::pair<int, Front>& a, const std::pair<int, Front>& b) { return a.second.lo < b.second.lo; });
    for (const auto& [k, f] : leaving_) join(e, k, f);
  }
  // The fronts both ends are done with go.
  for (int e = 0; e < 2; ++e)
    for (int k = 0; k < n; ++k) {
      std::vector<Front>& list = fronts_[e][k];
      const bool read = history_.arrives(k) && history_.frac(k) != 0;  // corrected_ moves only then
      const std::size_t done = read ? std::min(corrected_[e][k], met_[e][k]) : met_[e][k];
      if (done < 4096 || 2 * done < list.size()) continue;
      list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(done));
      if (read) corrected_[e][k] -= done;
      met_[e][k] -= done;
    }
}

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
  start_fronts();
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
    correct_arrivals(q, 1, z, 0);
    meet_fronts(q, 1, [&](int e, int, const double* kick) {
      for (int k = 0; k < ends_[e].states(); ++k) z[e][n + k] += kick[k];
    });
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
    recurrence_of_[e] = c;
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
    meet_fronts(q, steps, [&](int e, int j, const double* kick) {
      const int states = ends_[e].states();
      if (states == 0) return;
      if (j == 0) {
        double* from = recurrence_[recurrence_of_[e]].from;
        for (int k = 0; k < states; ++k) from[k] += kick[k];
      } else {
        for (int k = 0; k < states; ++k) block_[e].out[n_ + k][j - 1] += kick[k];
      }
    });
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
  double* const rows[2] = {&block_[0].in[0][0], &block_[1].in[0][0]};
  correct_arrivals(q, steps, rows, kBlockSteps);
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
