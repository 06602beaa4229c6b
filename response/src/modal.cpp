/*
 * Splits a coupled multiconductor line into independent modes. Factoring C = U U^T turns the
 * product of L and C into the symmetric matrix U^T L U, whose eigenvectors Q give the voltage
 * transform U^-T Q and the current transform U Q. The square roots of the eigenvalues give the
 * modal impedances, velocities and delays. The caller's result is written only when every check
 * has passed.
 */
#include "response/modal.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "response/dense.h"

namespace response {

namespace {

constexpr int K = kMaxConductors;

Matrix multiply(const Matrix& a, const Matrix& b, int n) {
  Matrix c{};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) {
      const double aik = a[i * K + k];
      for (int j = 0; j < n; ++j) c[i * K + j] += aik * b[k * K + j];
    }
  return c;
}

Matrix transpose(const Matrix& a, int n) {
  Matrix t{};
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) t[j * K + i] = a[i * K + j];
  return t;
}

// Inverse of a lower triangular matrix.
Matrix invert_lower(const Matrix& u, int n) {
  // Forward substitution by columns; it needs a nonzero diagonal, which a successful cholesky()
  // provides. For [2 0; 1 4] the entry below the diagonal is -(1 * 0.5) / 4 = -0.125.
  Matrix x{};
  for (int j = 0; j < n; ++j) {
    x[j * K + j] = 1 / u[j * K + j];
    for (int i = j + 1; i < n; ++i) {
      double s = 0;
      for (int k = j; k < i; ++k) s += u[i * K + k] * x[k * K + j];
      x[i * K + j] = -s / u[i * K + i];
    }
  }
  return x;
}

}  // namespace

bool compute_modes(const LineData& line, ModalLine& modes, std::string& error) {
  const int n = line.n;
  Matrix u;
  if (!cholesky(line.c, n, u)) {
    error = "THE MATRIX [C] OF MODAN.TMP IS NOT POSITIVE DEFINITE: THE LINE IS NOT PHYSICAL";
    return false;
  }
  // M = U^T L U, symmetric.
  const Matrix m = multiply(multiply(transpose(u, n), line.l, n), u, n);
  // The eigenvalue iteration tests and annihilates entries above the diagonal, so both triangles
  // have to agree.
  Matrix ms = m;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j) ms[i * K + j] = ms[j * K + i] = (m[i * K + j] + m[j * K + i]) / 2;
  std::array<double, K> lambda;
  Matrix q;
  if (!symmetric_eigen(ms, n, lambda, q)) {
    error = "THE MODES OF THE LINE IN MODAN.TMP COULD NOT BE COMPUTED: THE EIGENVALUES OF [L][C] DO NOT CONVERGE";
    return false;
  }
  // Slowest mode (largest lambda) first.
  std::array<int, K> order;
  std::iota(order.begin(), order.begin() + n, 0);
  // Sorts indices rather than values, so each eigenvector can follow its eigenvalue. The values
  // are finite here because symmetric_eigen() has succeeded.
  std::sort(order.begin(), order.begin() + n, [&](int a, int b) { return lambda[a] > lambda[b]; });
  double largest = 0;
  for (int k = 0; k < n; ++k) largest = std::max(largest, std::fabs(lambda[k]));
  Matrix qs{};
  ModalLine out;
  out.n = n;
  for (int k = 0; k < n; ++k) {
    const int src = order[k];
    // The limit is relative: with a largest eigenvalue of 4, anything up to 4e-12 is rejected.
    if (!(lambda[src] > 1e-12 * largest) || !(lambda[src] > 0)) {
      error = "THE MATRIX [L] OF MODAN.TMP IS NOT POSITIVE DEFINITE: THE LINE IS NOT PHYSICAL";
      return false;
    }
    for (int i = 0; i < n; ++i) qs[i * K + k] = q[i * K + src];
    // An eigenvalue of 4 gives z = 2, velocity 0.5 and a delay of twice the length.
    out.z[k] = std::sqrt(lambda[src]);
    out.velocity[k] = 1 / out.z[k];
    out.delay[k] = line.length * out.z[k];
  }
  const Matrix u_inv = invert_lower(u, n);
  out.tv = multiply(transpose(u_inv, n), qs, n);
  out.tv_inv = multiply(transpose(qs, n), transpose(u, n), n);
  out.ti = multiply(u, qs, n);
  // Yc = Ti diag(1/z) Tv^-1 and Zc = Tv diag(z) Ti^-1 = Tv diag(z) Tv^T.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double y = 0, zz = 0;
      for (int k = 0; k < n; ++k) {
        // Tv^-1 is the transpose of Ti, so Ti appears twice and no inverse is needed.
        y += out.ti[i * K + k] * out.ti[j * K + k] / out.z[k];
        zz += out.tv[i * K + k] * out.tv[j * K + k] * out.z[k];
      }
      out.yc[i * K + j] = y;
      out.zc[i * K + j] = zz;
    }
  modes = out;
  return true;
}

}  // namespace response
