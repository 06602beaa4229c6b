#include "newton.h"

#include <algorithm>
#include <cmath>

#include "response/dense.h"

namespace response {

namespace {
constexpr int K = kMaxConductors;
constexpr int kMostIterations = 100;
}  // namespace

bool solve_nonlinear(const Matrix& a, int nf, const NonlinearUnknown* nodes, int count, const double* rhs,
                     double* u) {
  double res[K], d[K];
  // scale is the largest sum of term magnitudes in a row or single resistor current, so the
  // tolerance follows the size of the terms that cancel.
  auto residual = [&](const double* x, double* r, double& scale) {
    scale = 0;
    for (int i = 0; i < nf; ++i) {
      double s = -rhs[i], mag = std::fabs(rhs[i]);
      for (int k = 0; k < nf; ++k) {
        s += a[i * K + k] * x[k];
        mag += std::fabs(a[i * K + k] * x[k]);
      }
      r[i] = s;
      scale = std::max(scale, mag);
    }
    for (int c = 0; c < count; ++c) {
      const int f = nodes[c].free;
      const double i = nodes[c].curve->at(x[f]);
      r[f] += i;
      scale = std::max(scale, std::fabs(i));
    }
  };
  for (int iter = 0; iter < kMostIterations; ++iter) {
    double scale;
    residual(u, res, scale);
    double worst = 0;
    for (int i = 0; i < nf; ++i) worst = std::max(worst, std::fabs(res[i]));
    if (worst <= 1e-12 * scale || worst == 0) return true;
    Matrix jac = a, l;
    for (int c = 0; c < count; ++c) {
      const Curve& cv = *nodes[c].curve;
      const int f = nodes[c].free;
      // A resistor depends only on its own node voltage, so its slope touches just the diagonal.
      jac[f * K + f] += cv.s[cv.segment(u[f])];
    }
    if (!cholesky(jac, nf, l, 0)) return false;  // not a number
    for (int i = 0; i < nf; ++i) d[i] = -res[i];
    cholesky_solve(l, nf, d);
    // phi'(alpha) = d . F(u + alpha d), piecewise linear and increasing.
    double d_res = 0, d_ad = 0;
    for (int i = 0; i < nf; ++i) {
      double s = 0;
      for (int k = 0; k < nf; ++k) s += a[i * K + k] * d[k];
      d_res += d[i] * res[i];
      d_ad += d[i] * s;
    }
    if (!(d_res < 0)) break;  // no descent left: rounding level reached
    auto slope_at = [&](double alpha) {
      double v = d_res + alpha * d_ad;
      for (int c = 0; c < count; ++c) {
        const int f = nodes[c].free;
        v += d[f] * (nodes[c].curve->at(u[f] + alpha * d[f]) - nodes[c].curve->at(u[f]));
      }
      return v;
    };
    double cross[K * kMaxPoints];
    int nc = 0;
    for (int c = 0; c < count; ++c) {
      const int f = nodes[c].free;
      if (d[f] == 0) continue;
      const Curve& cv = *nodes[c].curve;
      for (int b = 1; b + 1 < cv.n; ++b) {
        // The step at which this unknown reaches breakpoint b: from u = 1 with d = 2, x = 4 is met
        // at 1.5. Breakpoints behind the start are dropped.
        const double alpha = (cv.x[b] - u[f]) / d[f];
        if (alpha > 0) cross[nc++] = alpha;
      }
    }
    std::sort(cross, cross + nc);
    double a0 = 0, p0 = d_res, alpha = -1;
    for (int c = 0; c < nc && alpha < 0; ++c) {
      const double p1 = slope_at(cross[c]);
      // The slope is linear between crossings, so interpolation finds its zero. Slopes of -4 at 0
      // and 4 at 2 give alpha = 1.
      if (p1 >= 0)
        alpha = p1 == p0 ? cross[c] : a0 - p0 * (cross[c] - a0) / (p1 - p0);
      else
        a0 = cross[c], p0 = p1;
    }
    if (alpha < 0) {
      // Past the last crossing one unit step measures the rate. With a0 = 1, p0 = -3 and a rise of
      // 2, alpha is 2.5.
      const double rise = slope_at(a0 + 1) - p0;
      alpha = rise > 0 ? a0 - p0 / rise : a0 + 1;
    }
    for (int i = 0; i < nf; ++i) u[i] += alpha * d[i];
  }
  double scale;
  // Reached when descent stalls or the iterations run out; the looser 1e-9 still accepts a
  // solution held up by rounding.
  residual(u, res, scale);
  double worst = 0;
  for (int i = 0; i < nf; ++i) worst = std::max(worst, std::fabs(res[i]));
  return worst <= 1e-9 * scale;
}

}  // namespace response
