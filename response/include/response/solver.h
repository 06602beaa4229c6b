// The time-domain solution of a lossless multiconductor line between two
// lumped terminal networks.
//
// Each mode is an ideal delay line treated by the method of
// characteristics: at either end the mode is a conductance 1/z in parallel
// with the wave that left the other end one delay earlier, taken from the
// history of internal steps by linear interpolation.  The networks are
// nodal equations (trapezoidal companion models for inductors and
// capacitors, interconnections as merged nodes, shorts and ideal
// generators as known node voltages), folded once into an affine map per
// line end; nonlinear resistors are solved exactly on their own nodes.
// The line starts at rest at t = 0.
//
// The internal step is planned from the problem (plan_steps) and then
// checked: the run is repeated with half as many internal steps and, while
// the two differ by more than half the printed resolution, the step is
// halved again (solve_to_resolution).
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/memory.h"
#include "response/modal.h"
#include "response/problem.h"

namespace response {

struct StepPlan {
  long substeps = 1;     // internal steps per time step
  double h = 0;          // internal step, s
  long least = 1;        // substeps that the delay condition needs
  long wanted = 1;       // substeps that accuracy alone would ask for
  bool limited = false;  // substeps held below `wanted` by the work or memory budget
  bool whole = false;    // every modal delay is a whole number of internal steps
  bool exact = false;    // ... and no inductors or capacitors: the results are exact
  // The weakest front followed, as a share of the largest wave that an
  // EMF launches, for a change of slope over the internal step front_h
  // (0: this plan's own step): at a finer step the same fronts are
  // followed.  Fronts multiply with every echo on lines of many modes and
  // strong reflections, and past one in a few internal steps they cost
  // more than finer steps: where a run has made more than fronts_per_step
  // per step so far (and a start; both for 9 conductors, fewer for fewer),
  // the weakest followed from there on doubles.
  double weakest_front = 1e-8;
  double front_h = 0;
  double fronts_per_step = 0.5;
  // After solve_to_resolution: the largest difference from the run with
  // half as many internal steps, as a share of the peak (0 where exact,
  // -1 where no such run was possible), and the slowest order of
  // convergence that the runs showed (2 where they were too few to show
  // one).
  double estimate = 0;
  double order = 2;
  // The same differences by kind, voltages (V) then currents (A), and the
  // peaks of the finer run's voltages and currents.
  double differences[2] = {};
  double peaks[2] = {};
};

// What the planned internal step resolves.  The fronts of the EMFs (their
// jumps and changes of slope) and of their echoes are carried exactly
// between the steps; the delayed waves are interpolated linearly between
// steps, which is exact where they are straight and second order in the
// step over their curvature, and the trapezoidal rule of the inductors and
// capacitors is second order in the step over their time constants.
struct PlanRules {
  // Internal steps per time constant of an inductor or capacitor with the
  // line.
  double per_time_constant = 40;
  // How far beyond that the plan looks for a step that makes every delay
  // a whole number of steps (as a multiple of it).
  double most_whole_search = 4;
  // Budgets: what accuracy may ask for and the most that the delay
  // condition may need, in internal steps weighted by the cost of one
  // (10 + N^2 for N conductors), and the bytes of the delay history.
  double accuracy_work = 4e8;
  double most_work = 4e9;
  double most_history_bytes = 48e6;
  // The difference between two runs, as a share of the peak of what they
  // print, below which the finer one is kept: half the printed resolution
  // (five digits, about 3e-5 of the peak).  Measured on random problems,
  // the difference was never below 0.58 of the finer run's own error.
  double resolution = 1.5e-5;
};

// Chooses the internal step: never longer than the shortest modal delay,
// short enough for the corners of the EMFs and the time constants of the
// reactive elements, within the budgets.  Where a step on the way makes
// every modal delay a whole number of internal steps the waves need no
// interpolation and the corners set no bound: the results are then exact
// for networks without inductors and capacitors.  False with a message
// when even the delay condition cannot be met within the budgets.
bool plan_steps(const Problem& problem, const ModalLine& modes, StepPlan& plan, std::string& error,
                const PlanRules& rules = {});

// The bytes that the waves in flight take in a run of `total` internal
// steps h.
double wave_memory(const ModalLine& modes, double h, double total);

// Whether a run with `substeps` internal steps per time step fits the
// accuracy budgets of work and memory.
bool affordable(const Problem& problem, const ModalLine& modes, double substeps, const PlanRules& rules = {});

// The results at one printed time: line-end voltages (V) and the currents
// flowing from the networks into the conductors (A), conductor j at [j].
struct Sample {
  double time = 0;
  const double* v1 = nullptr;
  const double* v2 = nullptr;
  const double* i1 = nullptr;
  const double* i2 = nullptr;
};

// The memory of the delay history, kept from one run to the next: a run
// that fits in what an earlier one took touches no fresh pages (which
// cost a short run more than its steps).
struct SimulationMemory {
  platform::LargeArray waves;
};

// Runs the transient and calls `sink` at t = 0 and after every printout
// interval.  False with a message when the computation cannot go on.
bool simulate(const Problem& problem, const ModalLine& modes, const StepPlan& plan,
              const std::function<void(const Sample&)>& sink, std::string& error, SimulationMemory* memory = nullptr);

// What a run prints, block by block: the voltages of ends 1 and 2, then
// the currents of ends 1 and 2, 4 n values a block.
struct Printed {
  int n = 0;
  std::vector<double> values;
  std::size_t blocks() const { return n > 0 ? values.size() / (4 * static_cast<std::size_t>(n)) : 0; }
  Sample sample(std::size_t block, double time) const;
  // Sets to 0 every value within kRoundingNoise of the peak of its kind
  // (voltages, currents) over the whole run.  A value that is 0 in the
  // physics, such as the far end of a conductor after its wave has gone
  // by on a line of equal velocities, comes out of the sums as a few
  // units in the last place of the values that cancel (-5.5511E-17
  // beside 1 V); printed, that noise reads as a result.
  void clear_rounding_noise();
};

// 256 units in the last place of the peak: far above the rounding of a
// step's sums, far below the printed resolution of the peak (1e-5), so
// that any voltage or current the solver resolves keeps its digits.
inline constexpr double kRoundingNoise = 256 * std::numeric_limits<double>::epsilon();

// What a run's error may be at most after solve_to_resolution, for its
// difference d from the run with half as many internal steps (plan.estimate,
// or one of plan.differences): with convergence of order p the error of
// the finer run is d / (2^p - 1); twice that, and never below 2 d (the
// slowest order the runs showed stands for p).
double error_bound(const StepPlan& plan, double difference);

// Runs the transient with the planned internal step (exactly once where
// the plan is exact) and with half as many internal steps (or, where the
// delay condition forbids that, twice as many, which is then kept), and
// halves the step while the two differ by more than rules.resolution of
// the peak of the voltages or of the currents and the budgets allow.  The
// plan ends as the one whose results `out` holds, with the last estimate.
bool solve_to_resolution(const Problem& problem, const ModalLine& modes, StepPlan& plan, Printed& out,
                         std::string& error, const PlanRules& rules = {});

}  // namespace response
