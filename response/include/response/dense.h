// Dense kernels on the leading n x n block of a Matrix (row storage, row
// length kMaxConductors, element (i, j) at [i * kMaxConductors + j]).
// Symmetric input is read in full; only what each routine names is
// written.
#pragma once

#include <array>

#include "response/problem.h"

namespace response {

// Cholesky factor of a symmetric positive definite matrix: a = u u^T with
// u lower triangular (the upper part of u is zero).  False when a pivot is
// not above relative_floor times the largest diagonal element: the default
// refuses what is singular to rounding; 0 refuses only a pivot that is not
// positive (or not a number).
[[nodiscard]] bool cholesky(const Matrix& a, int n, Matrix& u, double relative_floor = 1e-13);

// Solves u u^T x = b in place for a factor of cholesky().
void cholesky_solve(const Matrix& u, int n, double* b);

// Eigenvalues w and orthonormal eigenvectors (the columns of q) of a
// symmetric matrix, by cyclic Jacobi rotations, in no particular order.
// False when the rotations do not reduce the off-diagonal part to rounding
// level within the sweep limit (a matrix holding an infinity or NaN).
[[nodiscard]] bool symmetric_eigen(const Matrix& a, int n, std::array<double, kMaxConductors>& w, Matrix& q);

}  // namespace response
