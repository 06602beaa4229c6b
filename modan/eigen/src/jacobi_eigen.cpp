// Cyclic Jacobi eigen-solver for a real symmetric matrix.
// ap: upper packed storage, double: element (i, j), i <= j, counting from
// 1, at position i + j (j - 1) / 2 (index one less).  r: dense n x n by
// columns, leading dimension n.
#include <cmath>

#include "modan/eigen.h"

namespace modan {

namespace {

// The single-precision constants of the threshold, used in double.
constexpr double kRootTwo = static_cast<double>(1.414f);  // 1.4140000343322754
constexpr double kRange = static_cast<double>(1.0e-12f);  // 9.999999960041972E-13

// Sweeps at one threshold settle within a handful; beyond this many the
// rotations are going round in circles (overflowing or denormal data).
constexpr int kMaxSweepsPerThreshold = 100;

}  // namespace

Status jacobi_eigen(double* ap, double* r, int n, JacobiMode mode) {
  if (n < 1) return Status::kInvalidInput;
  // 1-based views of the two arrays.
  auto p = [ap](int pos) -> double& { return ap[pos - 1]; };
  auto rr = [r](int pos) -> double& { return r[pos - 1]; };
  const bool vectors = mode == JacobiMode::kEigenvectors;

  if (vectors) {
    for (int j = 1; j <= n; ++j)
      for (int i = 1; i <= n; ++i) rr((j - 1) * n + i) = i == j ? 1.0 : 0.0;
  }

  double anorm = 0.0;
  for (int j = 2; j <= n; ++j)
    for (int i = 1; i < j; ++i) anorm += p(i + (j * j - j) / 2) * p(i + (j * j - j) / 2);

  if (anorm > 0.0) {
    anorm = kRootTwo * std::sqrt(anorm);
    const double anrmx = anorm * kRange / n;
    int ind = 0;
    double thr = anorm;
    bool lower = true;
    int sweeps = 0;
    for (;;) {
      if (lower) {
        thr = thr / n;
        sweeps = 0;
      }
      if (++sweeps > kMaxSweepsPerThreshold) return Status::kNoConvergence;
      for (int l = 1; l <= n - 1; ++l) {
        for (int m = l + 1; m <= n; ++m) {
          const int lq = (l * l - l) / 2;
          const int mq = (m * m - m) / 2;
          const int lm = l + mq;
          if (std::fabs(p(lm)) < thr) continue;
          ind = 1;
          const int ll = l + lq;
          const int mm = m + mq;
          const double x = 0.5 * (p(ll) - p(mm));
          const double q = x * x + p(lm) * p(lm);
          if (!(q > 0.0)) return Status::kNumericalIssue;
          double y = -p(lm) / std::sqrt(q);
          if (x < 0.0) y = -y;
          const double sinx = y / std::sqrt(2.0 * (1.0 + std::sqrt(std::fabs(1.0 - y * y))));
          const double sinx2 = sinx * sinx;
          const double cosx2 = 1.0 - sinx2;
          const double cosx = std::sqrt(std::fabs(cosx2));
          const double sincs = sinx * cosx;

          for (int i = 1; i <= n; ++i) {
            if (i != l && i != m) {
              const int iq = (i * i - i) / 2;
              const int im = i < m ? i + mq : m + iq;
              const int il = i < l ? i + lq : l + iq;
              const double t = p(il) * cosx - p(im) * sinx;
              p(im) = p(il) * sinx + p(im) * cosx;
              p(il) = t;
            }
            if (vectors) {
              const int ilr = n * (l - 1) + i;
              const int imr = n * (m - 1) + i;
              const double t = rr(ilr) * cosx - rr(imr) * sinx;
              rr(imr) = rr(ilr) * sinx + rr(imr) * cosx;
              rr(ilr) = t;
            }
          }

          const double t = 2.0 * p(lm) * sincs;
          const double all = p(ll), amm = p(mm), alm = p(lm);
          const double y2 = all * cosx2 + amm * sinx2 - t;
          const double x2 = all * sinx2 + amm * cosx2 + t;
          p(lm) = (all - amm) * sincs + alm * (cosx2 - sinx2);
          p(ll) = y2;
          p(mm) = x2;
        }
      }
      if (ind == 1) {
        ind = 0;
        lower = false;  // sweep again at the same threshold
      } else if (thr - anrmx > 0.0) {
        lower = true;
      } else {
        break;
      }
    }
  }

  // Descending sort; equal values are never exchanged.
  for (int i = 1; i <= n; ++i) {
    const int ll = i + (i * i - i) / 2;
    for (int j = i; j <= n; ++j) {
      const int mm = j + (j * j - j) / 2;
      if (p(ll) < p(mm)) {
        const double t = p(ll);
        p(ll) = p(mm);
        p(mm) = t;
        if (vectors) {
          for (int k = 1; k <= n; ++k) {
            const int ilr = n * (i - 1) + k;
            const int imr = n * (j - 1) + k;
            const double s = rr(ilr);
            rr(ilr) = rr(imr);
            rr(imr) = s;
          }
        }
      }
    }
  }
  return Status::kSuccess;
}

}  // namespace modan
