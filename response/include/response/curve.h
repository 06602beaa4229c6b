// Piecewise-linear functions of the terminal elements: the EMF of a
// generator and the current of a nonlinear resistor.
#pragma once

#include <cmath>
#include <vector>

#include "response/problem.h"

namespace response {

// Piecewise-linear function through strictly increasing abscissae,
// continued beyond the ends with the slopes of the end segments.
struct Curve {
  int n = 0;
  double x[kMaxPoints] = {}, y[kMaxPoints] = {}, s[kMaxPoints] = {};

  void set(const std::vector<double>& xs, const std::vector<double>& ys) {
    n = static_cast<int>(xs.size());
    for (int j = 0; j < n; ++j) x[j] = xs[j], y[j] = ys[j];
    for (int j = 0; j + 1 < n; ++j) s[j] = (y[j + 1] - y[j]) / (x[j + 1] - x[j]);
  }
  // Segment 0..n-2 that holds v, the end segments reaching to infinity;
  // a breakpoint belongs to the segment on its right.
  int segment(double v) const {
    int j = 0;
    while (j < n - 2 && v >= x[j + 1]) ++j;
    return j;
  }
  // Taken from the nearer end of the segment, so that a point far out
  // (a curve continued to large voltages) costs no digits near the others.
  double at(double v) const {
    const int j = segment(v);
    return std::fabs(v - x[j]) <= std::fabs(v - x[j + 1]) ? y[j] + s[j] * (v - x[j]) : y[j + 1] + s[j] * (v - x[j + 1]);
  }
  // EMF form: held at the first and last values outside the points.
  double held(double t) const {
    if (t <= x[0]) return y[0];
    if (t >= x[n - 1]) return y[n - 1];
    return at(t);
  }
};

}  // namespace response
