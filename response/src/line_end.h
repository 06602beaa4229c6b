// One line end as the simulation steps it.  For a given internal step the
// chain arriving waves -> nodal solve -> outgoing waves is affine: with
// the inputs z of a step (the modal waves arriving from the other end,
// the states of the inductors and capacitors, the EMFs of the generators)
// and the currents i of the nonlinear resistors,
//
//     [outgoing waves; next states] = M z + Mi i
//     node voltages = V z + Vi i,   currents into the line = C z + Ci i
//
// and the nonlinear resistors' voltages u solve S u + I(u) = R z, the
// nodal equations condensed onto their nodes (S the Schur complement of
// the linear part, PiecewiseLinearSolver).  The matrices are folded once
// from the nodal equations of the network (node groups, companion models)
// and the modal transforms, for the step at t = 0 and for the steps after.
//
// Matrices are held by columns: entry (r, c) of a matrix of `rows` rows
// at [c * rows + r].
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "companion.h"
#include "node_groups.h"
#include "response/column_product.h"
#include "response/curve.h"
#include "response/modal.h"
#include "response/piecewise_linear.h"
#include "response/problem.h"

namespace response {

// A matrix held by columns, its row count padded to a multiple of 4 with
// zero rows, with the product for that row count (column_product.h).  The
// result vector receives all padded rows.
class ColumnMatrix {
 public:
  // The `rows` x `cols` matrix whose entry (r, c) is src[c * rows + r].
  void set(const double* src, int rows, int cols);

  int rows() const { return rows_; }
  // y = A x, and y += A x.
  void multiply(const double* x, double* y) const { multiply_(a_.data(), cols_, x, y); }
  void add(const double* x, double* y) const { add_(a_.data(), cols_, x, y); }
  // y = p + A x, p a column of a block, x recorded in another
  // (column_product.h).
  void add_to_column(const double* x, const double* p, double* y, double* record) const {
    add_to_column_(a_.data(), rows_, cols_, x, p, y, record);
  }
  GatherProduct gather_product() const { return add_to_column_; }
  const double* data() const { return a_.data(); }

 private:
  int rows_ = 0, padded_ = 0, cols_ = 0;
  std::vector<double> a_;
  void (*multiply_)(const double*, int, const double*, double*) = nullptr;
  void (*add_)(const double*, int, const double*, double*) = nullptr;
  GatherProduct add_to_column_ = nullptr;
};

// The map of the steps after t = 0 split by its inputs and outputs, for
// a block of steps at once: the arriving waves and the EMFs of every step
// of a block are known before it starts, the states and the nonlinear
// currents only one step after the other.  Rows: the outgoing waves
// (n), then the next states (m); the inputs: the arriving waves, then the
// EMFs.  Matrices by rows: entry (r, c) of a matrix of `cols` columns at
// [r * cols + c].
struct BlockMap {
  int rows = 0, inputs = 0, states = 0, nonlinear = 0;
  std::vector<double> by_input;      // rows x inputs
  std::vector<double> by_state;      // rows x states
  std::vector<double> by_current;    // rows x nonlinear
  std::vector<double> rhs_by_input;  // nonlinear x inputs: R
  // What one step after the other takes: the next states from the states
  // and the currents, the right sides from the states.
  ColumnMatrix next_by_state, next_by_current, rhs_by_state;
};

// The map of one kind of step.
struct EndMap {
  ColumnMatrix step, step_i;        // [outgoing waves; next states]
  ColumnMatrix observe, observe_i;  // [node voltages; currents into the line]
  ColumnMatrix rhs;                 // R
  PiecewiseLinearSolver nonlinear;
};

// The response of a line end to a front: a jump or a kink of an input
// (an arriving wave, an EMF) between two internal steps.  Between steps
// the trapezoidal rule sees the inputs as straight lines from one step to
// the next; a front makes them differ from that by a known function, whose
// part the reactive elements integrate is added to the states of the step
// after it, and the front goes on in the outgoing waves (their jumps and
// kinks follow from the end's instantaneous response, the states held).
// Matrices by columns over the inputs [arriving waves (n); states (m);
// EMFs (g); nonlinear currents (nn)], the states here the elements' own
// (an inductor's current, a capacitor's voltage).
struct FrontMap {
  int columns = 0;
  std::vector<double> waves;         // n rows: the outgoing waves
  std::vector<double> rates;         // m rows: the states' rates of change, times h
  std::vector<double> at_nonlinear;  // nn rows: the nonlinear resistors' voltages
  double kick[kMaxConductors] = {};  // by state: the step's state for a change of the element's
  // The nonlinear resistors between the steps: their voltages are
  // u = p - X i, p the voltages that the other inputs give them (P z, the
  // columns of at_nonlinear over the inputs) and X = -(its columns over
  // the nonlinear currents), symmetric positive definite.  by_open solves
  // X^-1 u + I(u) = X^-1 p.
  Matrix x{};
  PiecewiseLinearSolver by_open;
};

// A front that meets a line end with nonlinear resistors within an
// internal step: at theta of the step (0 < theta <= 1 from the step
// before) a jump and a change of slope (times the step) of input `column`
// of FrontMap's layout.
struct FrontEvent {
  double theta = 0;
  int column = 0;
  double jump = 0, kink = 0;
};

// A front that leaves a line end: at theta of an internal step, the jumps
// and the changes of slope (times the step) of the outgoing waves.
struct Outgoing {
  double theta = 0;
  double jump[kMaxConductors] = {}, kink[kMaxConductors] = {};
};

class LineEnd {
 public:
  // Network `end` (0 or 1) of the problem for the internal step h.  False
  // with a message when its equations cannot be solved.
  bool build(const Problem& p, const ModalLine& modes, int end, double h, std::string& error);

  int conductors() const { return conductors_; }
  int states() const { return states_; }
  int generators() const { return static_cast<int>(emf_.size()); }
  int inputs() const { return inputs_; }
  int nonlinear() const { return nonlinear_; }
  const Curve& emf(int k) const { return emf_[k]; }

  // One step: z holds the inputs; writes out = [outgoing waves; next
  // states] (padded: kMostPaddedRows values at most) and, with nonlinear resistors,
  // their voltages u (the guess on entry) and currents i.  False when the
  // resistors could not be solved.
  bool step(bool start, const double* z, double* out, double* u, double* i) {
    EndMap& map = start ? start_ : run_;
    map.step.multiply(z, out);
    if (nonlinear_ == 0) return true;
    double r[kMostPaddedRows];
    map.rhs.multiply(z, r);
    if (!map.nonlinear.solve(r, u, i)) return false;
    map.step_i.add(i, out);
    return true;
  }

  // The steps after t = 0 in blocks: the map, and the nonlinear
  // resistors' solve for the right side r (as in step()).
  const BlockMap& block() const { return block_; }
  bool solve_nonlinear(const double* r, double* u, double* i) { return run_.nonlinear.solve(r, u, i); }
  // The solver of the resistors in the steps at t = 0 and after, whose
  // last solution's segments stand for the step's.
  const PiecewiseLinearSolver& solver(bool start) const { return start ? start_.nonlinear : run_.nonlinear; }
  // Scale of the waves: the largest outgoing wave that a unit EMF of
  // generator k launches at once.
  double launched_by(int k) const;
  const FrontMap& front_map() const { return fronts_; }

  // The response to a unit front of input `column` (the layout of
  // FrontMap): the jumps of the outgoing waves (waves, n values), the
  // jumps of the states' rates times h, as changes of the steps' states
  // (rates, m values), and the kinks of the outgoing waves that those
  // rates bring (kinks, n values).  `u` holds the nonlinear resistors'
  // voltages, whose segments' slopes stand for them.
  void front(int column, const double* u, double* waves, double* rates, double* kinks) const;
  // The kinks of the outgoing waves right after t = 0, where the EMFs
  // (emf) switch on with the slopes `emf_kink` (times h) and the nonlinear
  // resistors carry `current` at the voltages u.
  void start_kinks(const double* emf, const double* emf_kink, const double* current, const double* u,
                   double* out_kink) const;

  // Nonlinear resistors between the steps.  p: the voltages that the
  // other inputs give them (FrontMap), from their voltages u and currents i.
  void open_voltages(const double* u, const double* i, double* p) const;
  // The segment of each resistor's curve that holds its voltage in u.
  void segments_of(const double* u, int* segment) const;
  // The response to a change dz of the inputs [arriving waves; states;
  // EMFs] (the first inputs() columns of FrontMap's layout) with the
  // resistors on `segment`: the outgoing waves' change (n), the states'
  // rates' (times h, m) and the nonlinear currents' (nn).
  void respond(const double* dz, const int* segment, double* waves, double* rates, double* currents) const;
  // The nonlinear currents' change when p jumps from `before` by dp: u
  // holds their voltages at `before` on entry (and the segment they lie
  // on), those after on return.  False when the resistors cannot be solved.
  bool jump(const double* before, const double* dp, double* u, int* segment, double* currents);
  // The straight part of p in a step from p0 to p1 (per step): what the
  // difference leaves beside the fronts (events).
  void straight_slope(const double* p0, const double* p1, const FrontEvent* events, int count, double* slope) const;
  // Follows the resistors through one internal step along p, from p0
  // straight at `slope` between the fronts (events, by increasing theta),
  // which bend it; `slope` ends as it leaves the step.  Each front's
  // outgoing jumps and kinks, and each change of a resistor's segment
  // (whose kink the step would smear) as a kink of its own, go to `out`;
  // what the trapezoidal rule misses of the states' integral over the
  // step through the fronts and the changes of segment (times h, the
  // elements' own states) to `missed`; either may be null.  `segment`
  // holds the segments at the step before on entry; on return those at
  // its end, `segment_end` where given (the step's own solution).
  bool follow(const double* p0, double* slope, int* segment, const int* segment_end, const FrontEvent* events,
              int count, std::vector<Outgoing>* out, double* missed);

  // The node voltages (seen[0..n)) and the currents into the line
  // (seen[n..2n)) for the inputs and nonlinear currents of the step just
  // taken; seen holds kMostPaddedRows values.
  void observe(bool start, const double* z, const double* i, double* seen) const {
    const EndMap& map = start ? start_ : run_;
    map.observe.multiply(z, seen);
    if (nonlinear_ > 0) map.observe_i.add(i, seen);
  }

 private:
  // The responses of one kind of step to each unit input, by columns:
  // node voltages, currents into the line, [outgoing waves; next states]
  // and the voltages at the nonlinear resistors.
  struct UnitResponses {
    std::vector<double> volts, amps, out, at_nonlinear;
  };
  // The maps of one kind of step from its nodal equations.
  bool fold(const ModalLine& modes, bool start, EndMap& map, std::string& error);
  void open_nodes(bool start, bool* open) const;
  void unit_responses(const ModalLine& modes, const NodalSystem& sys, bool start, UnitResponses& r) const;
  int input_column(int c) const;
  void split_for_blocks(const std::vector<double>& out);
  bool condense_nonlinear(const NodalSystem& sys, bool start, const std::vector<double>& at_nonlinear, EndMap& map,
                          std::string& error);
  std::string network() const;
  bool fold_fronts(const ModalLine& modes, double h, std::string& error);
  // The inputs' change with the nonlinear currents' that it brings, their
  // segments' slopes standing for the curves: the columns of `in` over the
  // inputs, the nonlinear ones written.
  void with_nonlinear(double* in, const double* u) const;
  void with_nonlinear_segments(double* in, const int* segment) const;
  // The voltages and the currents' slopes of the resistors on `segment` at
  // the voltages p give them: u = (I + X D)^-1 (p - X c), D the slopes and
  // c the intercepts.
  void on_segments(const double* p, const int* segment, double* u) const;
  void slopes_on(const double* dp, const int* segment, double* du) const;

  int conductors_ = 0, end_ = 0, states_ = 0, inputs_ = 0, nonlinear_ = 0;
  Groups groups_;
  Matrix line_{};
  Companion elements_[kMaxConductors];
  int state_of_[kMaxConductors] = {};  // by node: index of its element's state, or -1
  int emf_of_[kMaxConductors] = {};    // by node: index of its generator, or -1
  std::vector<Curve> emf_;
  Curve curve_[kMaxConductors];  // by node: the nonlinear resistors' currents
  EndMap start_, run_;
  BlockMap block_;
  FrontMap fronts_;
  std::vector<const Curve*> nonlinear_curves_;
  Matrix open_s_{};  // X^-1 (FrontMap)
  // respond() to a unit of each input, by segment combination, as met.
  struct Responses {
    std::uint64_t key = 0;
    std::vector<char> known;                     // by column
    std::vector<double> waves, rates, currents;  // by column: n, m and nn values
  };
  mutable std::vector<Responses> responses_;
  Responses& responses_on(const int* segment) const;
  double element_r_[kMaxConductors] = {}, element_g_[kMaxConductors] = {};
  double element_l_[kMaxConductors] = {}, element_c_[kMaxConductors] = {};
};

}  // namespace response
