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

// A front of a modal wave: a jump and a change of slope (times the
// internal step) of the wave that left an end at x, in internal steps
// from t = 0.
struct Front {
  double x = 0;
  double jump = 0, kink = 0;
};

// A change of slope of an EMF, at a time in internal steps.
struct EmfFront {
  double at = 0;
  int generator = 0;
  double kink = 0;
};

// A front that reaches an end in the step `at` (absolute), and where it
// goes on from there (x, internal steps from t = 0).
struct Meeting {
  long long at = 0;
  double x = 0;
  FrontEvent event;
};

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
        front_h_(plan.front_h > 0 ? plan.front_h : plan.h),
        weakest_(plan.weakest_front),
        fronts_per_step_(plan.fronts_per_step),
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
  // end there.  At an end without nonlinear resistors their part of the
  // states goes to kick(e, j, m) and their outgoing fronts join the
  // others at once; at one with them, they wait for the steps
  // (before_step, after_step), which follow the resistors through them.
  void start_fronts();
  void correct_arrivals(long long q, int steps, double* const rows[2], std::ptrdiff_t stride);
  template <typename Kick>
  void meet_fronts(long long q, int steps, const Kick& kick);
  void gather_meetings(int e, long long q, int steps);
  // The fronts that leave end e at x: each mode's jump and kink.
  void leave(int e, double x, const double* jumps, const double* kinks);
  // An end with nonlinear resistors, around its step q: the states' part
  // of the fronts that meet it there (added to state), and after the
  // step's solution u, i, the fronts that leave it.
  void before_step(int e, long long q, double* state);
  bool after_step(int e, long long q, const double* u, const double* i);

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
  const double front_h_, weakest_, fronts_per_step_;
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
  std::vector<Meeting> meetings_[2];  // by end, in the order of their steps
  std::size_t meeting_at_[2] = {};
  double weakest_jump_ = 0, weakest_kink_ = 0;
  // The unit responses of an end without nonlinear resistors to a front
  // of each input.
  struct UnitFront {
    bool known = false;
    double waves[K], rates[K], kinks[K];
  };
  UnitFront unit_fronts_[2][4 * K];
  const UnitFront& unit_front(int e, int column) {
    UnitFront& u = unit_fronts_[e][column];
    if (!u.known) {
      ends_[e].front(column, u_[e], u.waves, u.rates, u.kinks);
      u.known = true;
    }
    return u;
  }
  // The nonlinear resistors of an end at the steps before the current one
  // ([0] the last, [1] the one before), the segments of the last, and the
  // solver's combination there.
  struct Resistors {
    double u[2][K] = {}, i[2][K] = {};
    double slope[K] = {};  // of p, per step, as it left the last step
    int segment[K] = {};
    std::uint64_t key = 0;
    long long steps = 0;  // steps known
  };
  Resistors resistors_[2];
  std::vector<Outgoing> outgoing_;
  std::vector<FrontEvent> events_;
  // Fronts closer than this (in internal steps) go on as one: the echoes
  // of modes of equal delays.
  static constexpr double kGathered = 1e-9;
  // Fronts may be made at fronts_per_step a step, beyond a start, both for
  // 9 conductors: a front goes on in every mode and a step costs the
  // square of the modes, so fewer modes take fewer fronts a step.
  static constexpr double kFirstFronts = 2000;
  double front_share() const { return (n_ + 1) / 10.0; }
  void hold_fronts(long long q);
  double raised_at_ = 0;
  long long fronts_made_ = 0;
};

// The fronts of an end leave in the order of their times (those that meet
// it are taken in that order), so each joins the end of its mode's list;
// fronts closer than kGathered go on as one.
void Simulation::leave(int e, double x, const double* jumps, const double* kinks) {
  for (int mode = 0; mode < n_; ++mode) {
    if (!(std::fabs(jumps[mode]) > weakest_jump_ || std::fabs(kinks[mode]) > weakest_kink_) || !history_.arrives(mode))
      continue;
    ++fronts_made_;
    std::vector<Front>& list = fronts_[e][mode];
    if (!list.empty() && x - list.back().x <= kGathered) {
      list.back().jump += jumps[mode];
      list.back().kink += kinks[mode];
    } else {
      list.push_back(Front{x, jumps[mode], kinks[mode]});
    }
  }
}

void Simulation::hold_fronts(long long q) {
  // Once raised, the weakest followed stays until the fronts made since
  // reach another share of the start.
  const double made = static_cast<double>(fronts_made_);
  const double share = front_share();
  if (fronts_per_step_ > 0 && made > share * (kFirstFronts + fronts_per_step_ * static_cast<double>(q)) &&
      made > raised_at_ + share * kFirstFronts / 8) {
    weakest_jump_ *= 2;
    weakest_kink_ *= 2;
    raised_at_ = made;
  }
}

void Simulation::start_fronts() {
  // Fronts split into every mode at each end they reach, and those of
  // lines of many unequal modes grow in number with every echo: past this
  // many, the weaker echoes that are left are interpolated as the rest of
  // the waves are (the check of the run against one of half its steps
  // sees to them).
  double scale = 0;
  for (int e = 0; e < 2; ++e)
    for (int k = 0; k < ends_[e].generators(); ++k) {
      const Curve& c = ends_[e].emf(k);
      double largest = 0;
      for (int j = 0; j < c.n; ++j) largest = std::max(largest, std::fabs(c.y[j]));
      scale = std::max(scale, largest * ends_[e].launched_by(k));
    }
  // A jump's share of a step does not change with the step; a kink's
  // does, and the same kinks are followed at any step.
  weakest_jump_ = weakest_ * scale;
  weakest_kink_ = weakest_ * scale * h_ / front_h_;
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
    leave(e, 0, waves, kinks);
    if (end.nonlinear() > 0) {
      Resistors& r = resistors_[e];
      const PiecewiseLinearSolver& solver = end.solver(true);
      std::copy(solver.last_segments(), solver.last_segments() + end.nonlinear(), r.segment);
      r.key = ~std::uint64_t{0};  // the step map's combinations are its own
      std::copy(u_[e], u_[e] + end.nonlinear(), r.u[0]);
      std::copy(current_[e], current_[e] + end.nonlinear(), r.i[0]);
      r.steps = 1;
    }
  }
}

void Simulation::correct_arrivals(long long q, int steps, double* const rows[2], std::ptrdiff_t stride) {
  const long long end_step = q + steps;
  for (int e = 0; e < 2; ++e)  // the end they arrive at
    for (int k = 0; k < n_; ++k) {
      if (!history_.arrives(k) || history_.frac(k) == 0) continue;  // read from a step exactly: nothing between
      const std::vector<Front>& list = fronts_[1 - e][k];
      std::size_t& next = corrected_[1 - e][k];
      double* row = rows[e] + k * stride;
      const long long first = history_.first_read(k, 0), last = history_.last_read(k, 0);
      // A front changes the reads of a few steps, which may fall in two
      // blocks: those of this block are taken here, and the front is done
      // with once its last read is.
      for (std::size_t i = next; i < list.size(); ++i) {
        const Front& f = list[i];
        const long long c = static_cast<long long>(std::ceil(f.x));
        if (c + first >= end_step) break;
        history_.front_reads(k, f.x, f.jump, f.kink, [&](long long step, double dv) {
          if (step >= q && step < end_step) row[step - q] += dv;
        });
        if (c + last < end_step && i == next) ++next;
      }
    }
}

// The fronts that reach end e in the steps [q, q + steps), by step and
// within a step by time: those arriving from the other end and the EMFs'
// changes of slope.
void Simulation::gather_meetings(int e, long long q, int steps) {
  const LineEnd& end = ends_[e];
  const int n = n_, m = end.states();
  std::vector<Meeting>& list = meetings_[e];
  list.clear();
  meeting_at_[e] = 0;
  // Each source (a mode's fronts, the EMFs' changes of slope) is in the
  // order of its times already: the sources are merged, a source at a time.
  auto before = [](const Meeting& a, const Meeting& b) {
    return a.at != b.at ? a.at < b.at : a.event.theta < b.event.theta;
  };
  std::size_t sorted = 0;
  for (int k = 0; k < n; ++k) {
    if (!history_.arrives(k)) continue;
    const std::vector<Front>& fronts = fronts_[1 - e][k];
    std::size_t& next = met_[1 - e][k];
    const long long whole = history_.whole(k);
    const double frac = history_.frac(k);
    for (; next < fronts.size(); ++next) {
      const Front& f = fronts[next];
      const double c = std::ceil(f.x);
      const bool after = f.x + frac <= c;
      const long long at = static_cast<long long>(c) + whole + (after ? 0 : 1);
      if (at >= q + steps) break;
      if (at > total_ || at < q) continue;
      Meeting g;
      g.at = at;
      g.x = f.x + (static_cast<double>(whole) + frac);
      g.event.theta = f.x + frac - (after ? c - 1 : c);
      g.event.column = k;
      g.event.jump = f.jump;
      g.event.kink = f.kink;
      list.push_back(g);
    }
    if (sorted > 0 && list.size() > sorted)
      std::inplace_merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(sorted), list.end(), before);
    sorted = list.size();
  }
  for (std::size_t& next = emf_met_[e]; next < emf_fronts_[e].size(); ++next) {
    const EmfFront& f = emf_fronts_[e][next];
    const double c = std::ceil(f.at);
    const long long at = static_cast<long long>(c);
    if (at >= q + steps) break;
    Meeting g;
    g.at = at;
    g.x = f.at;
    g.event.theta = f.at - (c - 1);
    g.event.column = n + m + f.generator;
    g.event.kink = f.kink;
    list.push_back(g);
  }
  if (sorted > 0 && list.size() > sorted)
    std::inplace_merge(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(sorted), list.end(), before);
}

template <typename Kick>
void Simulation::meet_fronts(long long q, int steps, const Kick& kick) {
  const int n = n_;
  for (int e = 0; e < 2; ++e) {
    gather_meetings(e, q, steps);
    LineEnd& end = ends_[e];
    if (end.nonlinear() > 0) continue;  // in the steps
    const int m = end.states();
    double dk[K], jumps[K], kinks[K];
    // Between the steps the trapezoidal rule takes an input for a straight
    // line from one step to the next: a jump J at theta of the step for a
    // ramp over all of it, a change of slope k for a ramp from the step
    // before; the states miss J (1/2 - theta) - k theta (1 - theta) / 2 of
    // the input's integral.
    for (const Meeting& g : meetings_[e]) {
      const FrontEvent& ev = g.event;
      const double t = ev.theta;
      const UnitFront& r = unit_front(e, ev.column);
      const double missed = ev.jump * (0.5 - t) - ev.kink * t * (1 - t) / 2;
      for (int i = 0; i < m; ++i) dk[i] = r.rates[i] * missed;
      kick(e, static_cast<int>(g.at - q), dk);
      for (int k = 0; k < n; ++k) {
        jumps[k] = r.waves[k] * ev.jump;
        kinks[k] = r.waves[k] * ev.kink + r.kinks[k] * ev.jump;
      }
      leave(e, g.x, jumps, kinks);
    }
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

// The states' part of the fronts that meet the end in the step q: the
// resistors followed through the step ahead of its solution, along p
// taken on as it left the step before.
void Simulation::before_step(int e, long long q, double* state) {
  std::vector<Meeting>& list = meetings_[e];
  std::size_t& at = meeting_at_[e];
  while (at < list.size() && list[at].at < q) ++at;
  LineEnd& end = ends_[e];
  const int m = end.states(), nn = end.nonlinear();
  if (m == 0 || at >= list.size() || list[at].at != q) return;
  const Resistors& r = resistors_[e];
  events_.clear();
  for (std::size_t g = at; g < list.size() && list[g].at == q; ++g) events_.push_back(list[g].event);
  double p0[K], slope[K], missed[K];
  int segment[K];
  end.open_voltages(r.u[0], r.i[0], p0);
  std::copy(r.slope, r.slope + nn, slope);
  std::copy(r.segment, r.segment + nn, segment);
  if (!end.follow(p0, slope, segment, nullptr, events_.data(), static_cast<int>(events_.size()), nullptr, missed))
    return;  // the step's own solve says so
  const FrontMap& f = end.front_map();
  for (int s = 0; s < m; ++s) state[s] += f.kick[s] * missed[s];
}

// The resistors through the step q just solved: the fronts that met the
// end there and every change of segment go on as fronts of their own.
bool Simulation::after_step(int e, long long q, const double* u, const double* i) {
  LineEnd& end = ends_[e];
  const int nn = end.nonlinear();
  Resistors& r = resistors_[e];
  std::vector<Meeting>& list = meetings_[e];
  std::size_t& at = meeting_at_[e];
  while (at < list.size() && list[at].at < q) ++at;
  std::size_t last = at;
  while (last < list.size() && list[last].at == q) ++last;
  const PiecewiseLinearSolver& solver = end.solver(false);
  const std::uint64_t key = solver.last_key();
  if (last > at || key != r.key) {
    events_.clear();
    for (std::size_t g = at; g < last; ++g) events_.push_back(list[g].event);
    double p0[K], p1[K];
    end.open_voltages(r.u[0], r.i[0], p0);
    end.open_voltages(u, i, p1);
    outgoing_.clear();
    const int count = static_cast<int>(events_.size());
    end.straight_slope(p0, p1, events_.data(), count, r.slope);
    if (!end.follow(p0, r.slope, r.segment, solver.last_segments(), events_.data(), count, &outgoing_, nullptr))
      return unsolved(e, q);
    for (const Outgoing& o : outgoing_) leave(e, static_cast<double>(q - 1) + o.theta, o.jump, o.kink);
    std::copy(solver.last_segments(), solver.last_segments() + nn, r.segment);
    r.key = key;
  } else {
    // A step without fronts or changes of segment: p is straight in it.
    double p0[K], p1[K];
    end.open_voltages(r.u[0], r.i[0], p0);
    end.open_voltages(u, i, p1);
    for (int k = 0; k < nn; ++k) r.slope[k] = p1[k] - p0[k];
  }
  at = last;
  std::copy(r.u[0], r.u[0] + nn, r.u[1]);
  std::copy(r.i[0], r.i[0] + nn, r.i[1]);
  std::copy(u, u + nn, r.u[0]);
  std::copy(i, i + nn, r.i[0]);
  ++r.steps;
  return true;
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
      if (end.nonlinear() > 0) before_step(e, q, z[e] + n);
      if (!end.step(false, z[e], out[e], u_[e], current_[e])) return unsolved(e, q);
      if (end.nonlinear() > 0 && !after_step(e, q, u_[e], current_[e])) return false;
    }
    history_.push(out[0], out[1]);
    if (q == next_print_) {
      next_print_ += print_every_;
      for (int e = 0; e < 2; ++e) ends_[e].observe(false, z[e], current_[e], seen_[e]);
      if (!print(q)) return false;
    }
    for (int e = 0; e < 2; ++e) std::swap(z[e], out[e]);
    if (q % kBlockSteps == 0) hold_fronts(q);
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
    hold_fronts(q);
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
      double* s = rec.from;
      double* next = rec.to;
      if (nonlinear > 0) before_step(e, q + j, s);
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
        if (!after_step(e, q + j, u, current)) return false;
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
