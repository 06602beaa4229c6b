// Generalized symmetric eigenproblem B x = lambda A x, A positive
// definite, by two Jacobi diagonalisations.  All arrays double; a, b and v
// dense n x n by columns with leading dimension n (element (i, j),
// counting from 1, at index (j - 1) n + i - 1); a and b are reused in
// upper packed storage (element (i, j), i <= j, at index
// i + j (j - 1) / 2 - 1) on the way.
#include <cmath>

#include "modan/eigen.h"

namespace modan {

Status solve_generalized_eigen(int n, double* b, double* a, double* w, double* v) {
  if (n < 1 || n > kMaxOrder) return Status::kInvalidInput;
  auto dense = [n](double* x, int i, int j) -> double& { return x[(j - 1) * n + (i - 1)]; };
  auto packed = [](double* x, int i, int j) -> double& { return x[i + j * (j - 1) / 2 - 1]; };

  // A into upper packed storage, in place; the destination never lies
  // behind the source.
  for (int j = 2; j <= n; ++j)
    for (int i = 1; i <= j; ++i) packed(a, i, j) = dense(a, i, j);

  // A = V D Vt, with D positive: a negative eigenvalue of A would make the
  // transformation below solve another problem.
  if (const Status s = jacobi_eigen(a, v, n, JacobiMode::kEigenvectors); s != Status::kSuccess) return s;
  for (int i = 1; i <= n; ++i) {
    const double d = packed(a, i, i);
    if (!(d > 0.0)) return Status::kNumericalIssue;
    w[i - 1] = 1.0 / std::sqrt(d);
  }

  // T = V D^(-1/2), dense over a.
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) dense(a, j, i) = dense(v, j, i) * w[i - 1];

  // v = Tt B.
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      for (int m = 1; m <= n; ++m) s += dense(a, m, j) * dense(b, m, i);
      dense(v, j, i) = s;
    }
  }

  // M = Tt B T, upper packed over b.
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= i; ++j) {
      double s = 0.0;
      for (int m = 1; m <= n; ++m) s += dense(v, j, m) * dense(a, m, i);
      packed(b, j, i) = s;
    }
  }

  // M = Y Lambda Yt, Lambda descending.
  if (const Status s = jacobi_eigen(b, v, n, JacobiMode::kEigenvectors); s != Status::kSuccess) return s;
  for (int i = 1; i <= n; ++i) w[i - 1] = packed(b, i, i);

  // X = T Y, dense over b.
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      double s = 0.0;
      for (int m = 1; m <= n; ++m) s += dense(a, j, m) * dense(v, m, i);
      dense(b, j, i) = s;
    }
  }

  // Columns of X scaled to unit length.
  for (int i = 1; i <= n; ++i) {
    double s2 = 0.0;
    for (int j = 1; j <= n; ++j) s2 += dense(b, j, i) * dense(b, j, i);
    if (s2 == 0.0) return Status::kNumericalIssue;
    const double len = std::sqrt(s2);
    for (int j = 1; j <= n; ++j) dense(v, j, i) = dense(b, j, i) / len;
  }
  return Status::kSuccess;
}

}  // namespace modan
