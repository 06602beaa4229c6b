// The numerical kernel of the modal analysis: in-place inversion, matrix
// product, Jacobi eigen-solver and the generalized symmetric eigenproblem.
//
// Storage:
// - Dense matrices are stored by columns: element (i, j), counting from 1,
//   of an array with leading dimension ld is at index (j - 1) ld + (i - 1).
//   invert_matrix and multiply_matrices work on single precision (float)
//   arrays; solve_generalized_eigen on double arrays whose leading
//   dimension is the order n.
// - Upper packed storage (double) for jacobi_eigen: element (i, j) with
//   i <= j, counting from 1, is at index i + j (j - 1) / 2 - 1; the
//   diagonal element (i, i) at i (i + 1) / 2 - 1.
//
// Every routine returns a Status, as Eigen's ComputationInfo does; after a
// failure the arrays are left part-way and must be discarded.
#pragma once

namespace modan {

// Largest order solve_generalized_eigen takes.
inline constexpr int kMaxOrder = 9;

enum class Status {
  kSuccess,
  kInvalidInput,    // an order out of range
  kNumericalIssue,  // a singular matrix, a degenerate rotation, a matrix not positive definite
  kNoConvergence,   // the Jacobi rotations did not settle
};

// Gauss-Jordan inversion in place with row interchanges.  a: n x n block
// of an array with leading dimension lda; pivots: n integers of work
// space.  kNumericalIssue when a pivot is zero or no larger in magnitude
// than `tolerance` (the matrix is singular to that precision),
// kInvalidInput when n is not within 1..lda.
Status invert_matrix(float* a, int n, int lda, int* pivots, float tolerance = 0.0f);

// c = a b, with a rows x inner, b inner x cols, c rows x cols; c must not
// share storage with a or b.  Sums are accumulated in double precision
// and stored once.
void multiply_matrices(const float* a, const float* b, float* c, int rows, int inner, int cols, int lda, int ldb,
                       int ldc);

// What jacobi_eigen computes.
enum class JacobiMode { kEigenvectors, kEigenvaluesOnly };

// Cyclic Jacobi rotations with a falling threshold on the symmetric matrix
// ap (upper packed, order n).  On return the diagonal of ap holds the
// eigenvalues in descending order (equal values keep their order) and, in
// mode kEigenvectors, column k of r (n x n, leading dimension n) is the
// eigenvector of the k-th eigenvalue.  kNumericalIssue on a degenerate
// rotation, kNoConvergence when the rotations at one threshold do not
// settle, kInvalidInput when n < 1.
Status jacobi_eigen(double* ap, double* r, int n, JacobiMode mode);

// Solves B x = lambda A x for symmetric b and symmetric positive definite
// a (dense, leading dimension n, both overwritten).  w: the n eigenvalues,
// largest first; v (n x n, leading dimension n): column k is the
// eigenvector of w[k] with Euclidean length 1.  kInvalidInput when n is
// not within 1..kMaxOrder; the status of a Jacobi call that fails;
// kNumericalIssue when A is not positive definite (an eigenvalue of A not
// above zero) or an eigenvector has length zero.
Status solve_generalized_eigen(int n, double* b, double* a, double* w, double* v);

}  // namespace modan
