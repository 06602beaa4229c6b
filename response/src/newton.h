// The nonlinear resistors of one terminal network: A u + I(u) = rhs for
// the free node voltages u, with A symmetric positive definite and each
// I_k a strictly increasing piecewise-linear current of one unknown.
#pragma once

#include "curve.h"
#include "response/problem.h"

namespace response {

// Unknown `free` carries the current `curve` (a nonlinear resistor).
struct NonlinearUnknown {
  int free = 0;
  const Curve* curve = nullptr;
};

// Newton steps with an exact line search on the convex potential whose
// gradient is the residual, from the guess in u.  Each step lowers the
// potential; inside one linear region the step lands on the solution.
// False when the residual stays above the tolerance.
bool solve_nonlinear(const Matrix& a, int nf, const NonlinearUnknown* nodes, int count, const double* rhs,
                     double* u);

}  // namespace response
