/*
 * Dense kernels for small symmetric matrices, stored by rows with stride K even when n is smaller.
 * A matrix is factored as a = u u^T, the factor then serves two triangular solves, and a separate
 * Jacobi iteration finds eigenvalues and eigenvectors. The solves divide by the factor's diagonal
 * unchecked, so factoring has to succeed first.
 */
#include "response/dense.h"

#include <algorithm>
#include <cmath>

namespace response {

namespace {
constexpr int K = kMaxConductors;
// Cyclic Jacobi converges quadratically: a handful of sweeps for n <= 9.
constexpr int kMostSweeps = 100;
}  // namespace

// Despite its name, u is lower triangular, and only the lower triangle of a is read. For [4 2; 2
// 5] it gives u00 = 2, u10 = 1 and u11 = sqrt(5 - 1) = 2.
bool cholesky(const Matrix& a, int n, Matrix& u, double relative_floor) {
  u = Matrix{};
  double scale = 0;
  for (int i = 0; i < n; ++i) scale = std::max(scale, std::fabs(a[i * K + i]));
  for (int j = 0; j < n; ++j) {
    double d = a[j * K + j];
    for (int k = 0; k < j; ++k) d -= u[j * K + k] * u[j * K + k];
    // The negated comparison also rejects a NaN pivot, which d <= floor would let through.
    if (!(d > relative_floor * scale)) return false;
    const double ujj = std::sqrt(d);
    u[j * K + j] = ujj;
    for (int i = j + 1; i < n; ++i) {
      double s = a[i * K + j];
      for (int k = 0; k < j; ++k) s -= u[i * K + k] * u[j * K + k];
      u[i * K + j] = s / ujj;
    }
  }
  return true;
}

void cholesky_solve(const Matrix& u, int n, double* b) {
  for (int i = 0; i < n; ++i) {
    double s = b[i];
    for (int k = 0; k < i; ++k) s -= u[i * K + k] * b[k];
    b[i] = s / u[i * K + i];
  }
  // Back substitution with u^T: column i of u below the diagonal serves as row i.
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int k = i + 1; k < n; ++k) s -= u[k * K + i] * b[k];
    b[i] = s / u[i * K + i];
  }
}

bool symmetric_eigen(const Matrix& a_in, int n, std::array<double, kMaxConductors>& w, Matrix& q) {
  Matrix a = a_in;
  q = Matrix{};
  for (int i = 0; i < n; ++i) q[i * K + i] = 1;
  w = {};
  bool converged = false;
  for (int sweep = 0; sweep <= kMostSweeps; ++sweep) {
    double off = 0, diag = 0;
    for (int i = 0; i < n; ++i) {
      diag += a[i * K + i] * a[i * K + i];
      for (int j = i + 1; j < n; ++j) off += a[i * K + j] * a[i * K + j];
    }
    // Both sums hold squares, so 1e-34 means a ratio of about 1e-17 in magnitude. An overflowed
    // diagonal ends the loop here too, but as a failure.
    if (off <= 1e-34 * diag || off == 0) {
      converged = std::isfinite(diag);
      break;
    }
    if (sweep == kMostSweeps) break;
    for (int p = 0; p < n; ++p)
      for (int r = p + 1; r < n; ++r) {
        const double apr = a[p * K + r];
        if (apr == 0) continue;
        // Rotation that annihilates a(p, r) (Golub and Van Loan, 8.4).
        const double theta = (a[r * K + r] - a[p * K + p]) / (2 * apr);
        // The smaller root of t^2 + 2 theta t - 1 = 0 keeps |t| <= 1; equal diagonals give theta =
        // 0 and t = 1, a 45 degree turn.
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1));
        const double c = 1 / std::sqrt(t * t + 1), s = t * c;
        for (int k = 0; k < n; ++k) {
          const double akp = a[k * K + p], akr = a[k * K + r];
          a[k * K + p] = c * akp - s * akr;
          a[k * K + r] = s * akp + c * akr;
        }
        for (int k = 0; k < n; ++k) {
          const double apk = a[p * K + k], ark = a[r * K + k];
          a[p * K + k] = c * apk - s * ark;
          a[r * K + k] = s * apk + c * ark;
        }
        // Accumulating the rotations makes column k of q the eigenvector of w[k]; the pairs come
        // out unsorted.
        for (int k = 0; k < n; ++k) {
          const double qkp = q[k * K + p], qkr = q[k * K + r];
          q[k * K + p] = c * qkp - s * qkr;
          q[k * K + r] = s * qkp + c * qkr;
        }
      }
  }
  for (int i = 0; i < n; ++i) w[i] = a[i * K + i];
  return converged;
}

}  // namespace response
