// The time-domain solution of a lossless multiconductor line between two
// lumped terminal networks.
//
// Each mode is an ideal delay line treated by the method of
// characteristics: at either end the mode is a conductance 1/z in parallel
// with the wave that left the other end one delay earlier, taken from a
// history of samples by linear interpolation.  At every internal step both
// networks are solved as nodal equations (trapezoidal companion models for
// inductors and capacitors, Newton iteration with an exact line search for
// nonlinear resistors, interconnections as merged nodes, shorts and ideal
// generators as known node voltages).  The line starts at rest at t = 0.
#pragma once

#include <functional>
#include <string>

#include "response/modal.h"
#include "response/problem.h"

namespace response {

struct StepPlan {
  long substeps = 1;   // internal steps per time step
  double h = 0;        // internal step, s
  long wanted = 1;     // substeps that accuracy alone would ask for
  bool limited = false;  // substeps held below `wanted` by the work budget
};

// Chooses the internal step: never longer than the shortest modal delay,
// short enough to follow the EMF segments and the time constants of the
// reactive elements, within a work and memory budget.  False with a message
// when even the delay condition cannot be met within the budget.
bool plan_steps(const Problem& problem, const ModalLine& modes, StepPlan& plan, std::string& error);

// The results at one printed time: line-end voltages (V) and the currents
// flowing from the networks into the conductors (A), conductor j at [j].
struct Sample {
  double time = 0;
  const double* v1 = nullptr;
  const double* v2 = nullptr;
  const double* i1 = nullptr;
  const double* i2 = nullptr;
};

// Runs the transient and calls `sink` at t = 0 and after every printout
// interval.  False with a message when the computation cannot go on.
bool simulate(const Problem& problem, const ModalLine& modes, const StepPlan& plan,
              const std::function<void(const Sample&)>& sink, std::string& error);

}  // namespace response
