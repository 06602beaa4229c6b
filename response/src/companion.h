// Companion models of the terminal elements for one internal step h, in
// the form that the nodal equations take: a conductance from the node to
// ground with a source current into the node in parallel, or a voltage
// that the element fixes at its node.
//
// The sources are a generator's EMF e (the current e / R, or the voltage e
// of an ideal source) and the state s of an inductor or a capacitor: the
// current that its trapezoidal history drives into the node.  After each
// step the state follows from the node voltage v as s' = alpha v + beta s.
// At t = 0 the reactive elements are at rest: an inductor carries no
// current (its branch is open, G alone) and a capacitor holds no charge
// (its series R alone, or 0 V without one); the state for the first step
// after t = 0 is s = begin_v v + begin_taken i, where i is the current
// that the element draws from its node at t = 0.
//
// Between two steps an inductor's state is its branch current, a
// capacitor's the voltage of C, and the node sees them as at t = 0 (the
// inductor's branch a current source, the capacitor's series R to a
// voltage source, or the voltage itself without R): the instantaneous
// response to a front between two steps (line_end.h).
#pragma once

#include "response/problem.h"

namespace response {

struct Companion {
  int kind = 0;
  // The steps after t = 0, and the step at t = 0.
  double g = 0, g_start = 0;
  bool fixed = false, fixed_start = false;  // the node voltage is 0 V or the EMF
  double emf_gain = 0;                      // generator behind R: the source current is e * emf_gain
  bool reactive = false;
  double alpha = 0, beta = 0;
  double begin_v = 0, begin_taken = 0;
  // The change of the state for a change dx of the element's own state
  // (an inductor's current, a capacitor's voltage) that the step's
  // trapezoidal history has not seen: s += kick dx.
  double kick = 0;

  double conductance(bool start) const { return start ? g_start : g; }
  bool fixes(bool start) const { return start ? fixed_start : fixed; }
};

Companion make_companion(const Element& e, double h);

}  // namespace response
