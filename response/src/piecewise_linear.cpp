#include "response/piecewise_linear.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "response/dense.h"

namespace response {

namespace {

constexpr int K = kMaxConductors;
constexpr double kEps = std::numeric_limits<double>::epsilon();
// Newton steps after the first guesses.  Each lowers the potential and
// crosses into another combination; a handful is the most that the
// package's problems take.
constexpr int kMostSteps = 64;
// Combinations whose factors are kept; beyond that the cache starts anew.
constexpr std::size_t kMostFactors = 1024;
// A solution may stray this far beyond a breakpoint of its segment and
// still count as in it: relative to the breakpoint and itself, and an
// absolute share of the segment's width for a breakpoint at 0.  The
// rounding of the solve, far below what changes a printed digit.
constexpr double kSegmentSlack = 1e-9;
constexpr double kWidthSlack = 1e-12;

// The width of segment j of c, or of its neighbour for an end segment
// that reaches to infinity (a curve of two points has no breakpoint to
// test against).
double segment_width(const Curve& c, int j) {
  if (c.n <= 2) return 0;
  if (j == 0) return c.x[2] - c.x[1];
  if (j == c.n - 2) return c.x[c.n - 2] - c.x[c.n - 3];
  return c.x[j + 1] - c.x[j];
}

std::uint64_t key_of(const int* segment, int n) {
  std::uint64_t key = 0;
  for (int k = 0; k < n; ++k) key |= static_cast<std::uint64_t>(segment[k]) << (5 * k);
  return key;
}

}  // namespace

bool PiecewiseLinearSolver::init(const Matrix& s, int n, const std::vector<const Curve*>& curves) {
  n_ = n;
  s_ = s;
  factors_.clear();
  index_.clear();
  have_last_ = false;
  for (int k = 0; k < n; ++k) {
    curves_[k] = curves[k];
  }
  Matrix u;
  return cholesky(s, n, u, 0);
}

const PiecewiseLinearSolver::Factor& PiecewiseLinearSolver::factor(const int* segment) {
  const std::uint64_t key = key_of(segment, n_);
  if (auto it = index_.find(key); it != index_.end()) return factors_[it->second];
  if (factors_.size() >= kMostFactors) {
    factors_.clear();
    index_.clear();
    have_last_ = false;
  }
  Factor f;
  f.key = key;
  Matrix a = s_;
  for (int k = 0; k < n_; ++k) {
    const Curve& c = *curves_[k];
    const int j = segment[k];
    f.segment[k] = j;
    a[k * K + k] += c.s[j];
    // I = s u + intercept, taken at the end of the segment nearer to 0.
    const int end = std::fabs(c.x[j]) <= std::fabs(c.x[j + 1]) ? j : j + 1;
    f.intercept[k] = c.y[end] - c.s[j] * c.x[end];
  }
  Matrix l;
  // S positive definite and every slope positive: the sum is too.
  if (cholesky(a, n_, l, 0)) {
    for (int col = 0; col < n_; ++col) {
      double e[K] = {};
      e[col] = 1;
      cholesky_solve(l, n_, e);
      for (int r = 0; r < n_; ++r) f.inverse[r * K + col] = e[r];
    }
  } else {
    for (double& x : f.inverse) x = std::numeric_limits<double>::quiet_NaN();
  }
  index_[key] = factors_.size();
  factors_.push_back(f);
  return factors_.back();
}

bool PiecewiseLinearSolver::solve_combination(const Factor& f, const double* r, double* u) const {
  double b[K];
  for (int k = 0; k < n_; ++k) b[k] = r[k] - f.intercept[k];
  bool inside = true;
  for (int k = 0; k < n_; ++k) {
    double x = 0;
    for (int j = 0; j < n_; ++j) x += f.inverse[k * K + j] * b[j];
    u[k] = x;
    const Curve& c = *curves_[k];
    const int seg = f.segment[k];
    const double width = kWidthSlack * segment_width(c, seg);
    if (seg > 0 && !(x >= c.x[seg] - kSegmentSlack * (std::fabs(c.x[seg]) + std::fabs(x)) - width)) inside = false;
    if (seg < c.n - 2 && !(x <= c.x[seg + 1] + kSegmentSlack * (std::fabs(c.x[seg + 1]) + std::fabs(x)) + width))
      inside = false;
    if (!std::isfinite(x)) inside = false;
  }
  return inside;
}

void PiecewiseLinearSolver::residual(const double* x, const double* r, double* f) const {
  for (int k = 0; k < n_; ++k) {
    double s = curves_[k]->at(x[k]) - r[k];
    for (int j = 0; j < n_; ++j) s += s_[k * K + j] * x[j];
    f[k] = s;
  }
}

// The residual below what rounding leaves: 1e-12 of the size of the terms
// without the curve, plus the rounding floor of the curve's evaluation (a
// few eps times the currents of its segment) and an absolute floor (a tiny
// share of the largest current at the segment's ends), so that a node at
// rest, where every term is near 0, is not held to a relative test it
// cannot pass.
bool PiecewiseLinearSolver::residual_is_rounding(const double* x, const double* r) const {
  for (int k = 0; k < n_; ++k) {
    const Curve& c = *curves_[k];
    const int seg = c.segment(x[k]);
    const double i = c.at(x[k]);
    double f = i - r[k], scale = std::fabs(r[k]);
    for (int j = 0; j < n_; ++j) {
      f += s_[k * K + j] * x[j];
      scale += std::fabs(s_[k * K + j] * x[j]);
    }
    const double curve_floor = 8 * kEps * (std::fabs(c.y[seg]) + std::fabs(c.s[seg] * (x[k] - c.x[seg])));
    const double largest = std::max(std::fabs(c.y[seg]), std::fabs(c.y[seg + 1]));
    if (!(std::fabs(f) <= 1e-12 * scale + curve_floor + 1e-15 * largest)) return false;
  }
  return true;
}

bool PiecewiseLinearSolver::solve(const double* r, double* u, double* current) {
  auto finish = [&](const Factor& f, const double* x) {
    for (int k = 0; k < n_; ++k) {
      u[k] = x[k];
      current[k] = curves_[k]->s[f.segment[k]] * x[k] + f.intercept[k];
    }
    last_ = static_cast<std::size_t>(&f - factors_.data());  // f is one of factors_
    have_last_ = true;
    return true;
  };
  double trial[K];
  int segment[K];
  // The combination of the last solution, then the one where its solution
  // for this r lies.
  if (have_last_) {
    const Factor& f = factors_[last_];
    if (solve_combination(f, r, trial)) return finish(f, trial);
    for (int k = 0; k < n_; ++k) segment[k] = curves_[k]->segment(trial[k]);
    if (std::all_of(trial, trial + n_, [](double x) { return std::isfinite(x); })) {
      const Factor& g = factor(segment);
      if (solve_combination(g, r, trial)) return finish(g, trial);
    }
  }
  // Newton from the guess: the direction is the solution of the
  // combination at the point, minus the point.
  double x[K], d[K], f0[K], fa[K];
  for (int k = 0; k < n_; ++k) x[k] = u[k];
  if (!std::all_of(x, x + n_, [](double v) { return std::isfinite(v); }))
    for (int k = 0; k < n_; ++k) x[k] = 0;
  for (int step = 0; step < kMostSteps; ++step) {
    for (int k = 0; k < n_; ++k) segment[k] = curves_[k]->segment(x[k]);
    const Factor& f = factor(segment);
    const bool inside = solve_combination(f, r, trial);
    if (inside) return finish(f, trial);
    double slope0 = 0;
    residual(x, r, f0);
    for (int k = 0; k < n_; ++k) {
      d[k] = trial[k] - x[k];
      slope0 += d[k] * f0[k];
    }
    if (!(slope0 < 0)) break;  // no descent left: rounding level, or not a number
    // phi'(alpha) = d . F(x + alpha d) is piecewise linear and increasing,
    // with kinks where an unknown crosses a breakpoint.
    auto slope_at = [&](double alpha) {
      double y[K];
      for (int k = 0; k < n_; ++k) y[k] = x[k] + alpha * d[k];
      residual(y, r, fa);
      double p = 0;
      for (int k = 0; k < n_; ++k) p += d[k] * fa[k];
      return p;
    };
    double cross[K * kMaxPoints];
    int nc = 0;
    for (int k = 0; k < n_; ++k) {
      if (d[k] == 0) continue;
      const Curve& c = *curves_[k];
      for (int b = 1; b + 1 < c.n; ++b) {
        const double alpha = (c.x[b] - x[k]) / d[k];
        if (alpha > 0) cross[nc++] = alpha;
      }
    }
    std::sort(cross, cross + nc);
    double a0 = 0, p0 = slope0, alpha = -1;
    for (int c = 0; c < nc && alpha < 0; ++c) {
      const double p1 = slope_at(cross[c]);
      if (p1 >= 0)
        alpha = p1 == p0 ? cross[c] : a0 - p0 * (cross[c] - a0) / (p1 - p0);
      else
        a0 = cross[c], p0 = p1;
    }
    if (alpha < 0) {
      const double rise = slope_at(a0 + 1) - p0;
      alpha = rise > 0 ? a0 - p0 / rise : a0 + 1;
    }
    for (int k = 0; k < n_; ++k) x[k] += alpha * d[k];
  }
  // Rounding may leave the point on the wrong side of a breakpoint by a
  // hair: accept it when the residual is at rounding level.
  if (!residual_is_rounding(x, r)) return false;
  for (int k = 0; k < n_; ++k) segment[k] = curves_[k]->segment(x[k]);
  return finish(factor(segment), x);
}

}  // namespace response
