// The nonlinear resistors of one terminal network, condensed onto their
// own nodes: S u + I(u) = r for the node voltages u, where S is the Schur
// complement of the linear part of the nodal equations (symmetric positive
// definite) and each I_k is the strictly increasing piecewise-linear
// current of resistor k at its own voltage u_k.
//
// On each combination of curve segments the equations are linear; the
// solver finds the combination that holds the solution and solves it
// exactly.  It tries the combination of the last solution first (the usual
// case: one product with a cached factor), then takes Newton steps, each
// the exact solve of the combination at the current point, with an exact
// line search on the convex potential whose gradient is the residual, so
// that each step lowers the potential and the search cannot cycle.  The
// factors of the combinations met are kept.
//
// Matrices are n x n in a Matrix, stored by rows with row length
// kMaxConductors.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "response/curve.h"
#include "response/problem.h"

namespace response {

class PiecewiseLinearSolver {
 public:
  PiecewiseLinearSolver() = default;
  // S and the curve of each unknown (the curves must outlive the solver).
  // False when S is not positive definite to working precision.
  bool init(const Matrix& s, int n, const std::vector<const Curve*>& curves);

  int size() const { return n_; }

  // Solves for the right side r.  On entry u holds the guess (the last
  // solution); on return it holds the solution and `current` the currents
  // I(u).  False, with u and current unspecified, when no solution was
  // found: r not finite, or rounding beyond what the tolerances allow.
  bool solve(const double* r, double* u, double* current);

  // Segment combinations met so far (for tests and measurements).
  std::size_t combinations() const { return factors_.size(); }
  // The combination of the last solution: a key that differs from one
  // combination to another, and each unknown's segment.
  std::uint64_t last_key() const { return have_last_ ? factors_[last_].key : ~std::uint64_t{0}; }
  const int* last_segments() const { return factors_[last_].segment; }

 private:
  struct Factor {
    std::uint64_t key = 0;
    int segment[kMaxConductors] = {};
    double inverse[kMaxConductors * kMaxConductors] = {};  // (S + D)^-1, by rows
    double intercept[kMaxConductors] = {};                 // I_k = slope u_k + intercept
  };

  const Factor& factor(const int* segment);
  // The solution of the combination f for r, and whether it lies in the
  // combination's segments (within rounding).
  bool solve_combination(const Factor& f, const double* r, double* u) const;
  // F(x) = S x + I(x) - r.
  void residual(const double* x, const double* r, double* f) const;
  bool residual_is_rounding(const double* x, const double* r) const;

  int n_ = 0;
  Matrix s_{};
  const Curve* curves_[kMaxConductors] = {};
  std::vector<Factor> factors_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
  std::size_t last_ = 0;  // the factor of the last solution
  bool have_last_ = false;
};

}  // namespace response
