/*
 * Works out which part of a loaded plot to show and reads values and peaks from its curves.
 * Zooming and panning start from the scale as drawn, whose limits may lie outside the file's, move
 * the time window within the file's range and then fit the value range to what the curves do
 * there. The resulting limits are only proposed through the output argument, which is left
 * untouched when a request is refused.
 */
#include "plotter/view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plotter {

namespace {

// The points of one curve, by point number from 0.
class CurvePoints {
 public:
  CurvePoints(const PointStore& store, int curve)
      : store_(store), base_(curve >= 1 && curve <= store.curves() ? store.index(curve, 1) : 0) {
    // The count stays 0 for a curve number out of range or a store not fully loaded, so loops over
    // the points do nothing and base_ is not used.
    if (curve >= 1 && curve <= store.curves() && store.loaded()) count_ = store.points();
  }
  int count() const { return count_; }
  double t(int j) const { return store_.time(base_ + static_cast<std::size_t>(j)); }
  double v(int j) const { return store_.value(base_ + static_cast<std::size_t>(j)); }

 private:
  const PointStore& store_;
  std::size_t base_;
  int count_ = 0;
};

bool holds(AxisLimits window, double t) { return t >= window.lower && t <= window.upper; }

// [a, b] moved back inside [lo, hi] where it sticks out, its width kept.
void keep_inside(double& a, double& b, double lo, double hi) {
  // Both ends fit only if the width is at most hi - lo. With limits 0 and 10, the range 8.5 to
  // 10.5 becomes 8 to 10.
  if (a < lo) {
    b += lo - a;
    a = lo;
  }
  if (b > hi) {
    a -= b - hi;
    b = hi;
  }
}

}  // namespace

bool value_at(const PointStore& store, int curve, double t, double& v) {
  const CurvePoints c(store, curve);
  const int n = c.count();
  if (n < 1) return false;
  // A time a hair beyond an end (the window's end on a grid line, computed
  // in single precision) reads the end's value.
  const double slack = 1e-6 * (c.t(n - 1) - c.t(0));
  if (!(t >= c.t(0) - slack && t <= c.t(n - 1) + slack)) return false;
  t = std::clamp(t, c.t(0), c.t(n - 1));
  // The last point at or before t.
  int lo = 0, hi = n - 1;
  // The midpoint is rounded up so that lo = mid always advances; with lo 3 and hi 4, rounding down
  // would repeat forever. The times must not decrease along the curve. Of several points at the
  // same time, the last is found.
  while (lo < hi) {
    const int mid = lo + (hi - lo + 1) / 2;
    if (c.t(mid) <= t)
      lo = mid;
    else
      hi = mid - 1;
  }
  // An exact hit, the last point and a gap without positive width take the stored value, since the
  // interpolation below divides by that gap.
  if (c.t(lo) == t || lo == n - 1 || !(c.t(lo + 1) > c.t(lo))) {
    v = c.v(lo);
    return true;
  }
  v = c.v(lo) + (c.v(lo + 1) - c.v(lo)) * (t - c.t(lo)) / (c.t(lo + 1) - c.t(lo));
  return true;
}

AxisLimits fitted_values(const PointStore& store, AxisLimits window, AxisLimits file_values) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  const auto take = [&](double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  };
  for (int k = 1; k <= store.curves(); ++k) {
    const CurvePoints c(store, k);
    for (int j = 0; j < c.count(); ++j)
      if (holds(window, c.t(j))) take(c.v(j));
    // The curves are also read at the window's ends, because a line can cross the window with no
    // point inside. Points (0, 0) and (10, 10) have none between 4 and 6, yet give the values 4
    // and 6.
    for (const double end : {static_cast<double>(window.lower), static_cast<double>(window.upper)})
      if (double v; value_at(store, k, end, v)) take(v);
  }
  // With nothing taken, lo is still plus infinity and hi minus infinity, so the first test catches
  // it.
  if (!(lo <= hi) || (lo == 0 && hi == 0)) return file_values;
  // A constant curve is shown against zero: a value of 5 throughout gives 0 to 5 before the
  // headroom is added.
  if (lo == hi) {
    lo = std::min(lo, 0.0);
    hi = std::max(hi, 0.0);
  }
  // A spread too small for its magnitude is widened evenly about its middle.
  if (const double least = kNarrowestValues * std::max(std::fabs(lo), std::fabs(hi)); hi - lo < least) {
    const double mid = lo / 2 + hi / 2;
    lo = mid - least / 2;
    hi = mid + least / 2;
  }
  const double pad = kHeadroom * (hi - lo);
  return AxisLimits{static_cast<float>(lo - pad), static_cast<float>(hi + pad)};
}

PlotLimits view_of_window(const PointStore& store, AxisLimits window, const PlotLimits& file) {
  // A window covering the whole file time brings back the file's own value limits too, not fitted
  // ones.
  if (window.lower <= file.time.lower && window.upper >= file.time.upper) return file;
  return PlotLimits{window, fitted_values(store, window, file.value)};
}

bool zoomed_view(const PointStore& store, const PlotLimits& file, const PlotScale& scale, double centre, double factor,
                 PlotLimits& out, double anchor) {
  const double lo = scale.time.lower, hi = scale.time.upper;
  const double flo = file.time.lower, fhi = file.time.upper;
  const bool whole_time = lo <= flo && hi >= fhi;
  // Zooming out is refused only when both axes already show everything; with the full time but a
  // narrower value range, it still restores the file's limits.
  if (factor > 1 && whole_time && scale.value.lower <= file.value.lower && scale.value.upper >= file.value.upper)
    return false;
  const double span = (hi - lo) * factor;
  AxisLimits window = file.time;
  if (span < fhi - flo) {
    // The anchor is the share of the new window that lies before centre. With centre 7, span 2 and
    // anchor 0.5 the window is 6 to 8.
    double a = centre - anchor * span, b = a + span;
    keep_inside(a, b, flo, fhi);
    if (!(span >= kNarrowestWindow * std::max(std::fabs(a), std::fabs(b)))) return false;
    window = AxisLimits{static_cast<float>(a), static_cast<float>(b)};
    // Two different doubles can round to the same float, which would leave an empty window.
    if (!(window.lower < window.upper)) return false;
  }
  out = view_of_window(store, window, file);
  return true;
}

bool panned_view(const PointStore& store, const PlotLimits& file, const PlotScale& scale, double fraction,
                 PlotLimits& out) {
  const double lo = scale.time.lower, hi = scale.time.upper;
  const double flo = file.time.lower, fhi = file.time.upper;
  if (lo <= flo && hi >= fhi) return false;
  // A pan towards an end already in view is refused, while one that would overshoot is shortened
  // by keep_inside.
  if ((fraction < 0 && lo <= flo) || (fraction > 0 && hi >= fhi)) return false;
  const double span = hi - lo;
  double a = lo + fraction * span, b = hi + fraction * span;
  keep_inside(a, b, flo, fhi);
  const AxisLimits window{static_cast<float>(a), static_cast<float>(b)};
  if (!(window.lower < window.upper)) return false;
  out = view_of_window(store, window, file);
  return true;
}

bool boxed_view(double t1, double t2, double v1, double v2, PlotLimits& out) {
  if (t1 > t2) std::swap(t1, t2);
  if (v1 > v2) std::swap(v1, v2);
  const AxisLimits time{static_cast<float>(t1), static_cast<float>(t2)};
  const AxisLimits value{static_cast<float>(v1), static_cast<float>(v2)};
  if (!(time.lower < time.upper) || !(value.lower < value.upper)) return false;
  out = PlotLimits{time, value};
  return true;
}

void ViewHistory::push(const PlotScale& view) {
  // When full, the oldest view is dropped, so pop can still go back through the latest ones.
  if (views_.size() >= kMaxViews) views_.erase(views_.begin());
  views_.push_back(view);
}

bool ViewHistory::pop(PlotScale& view) {
  if (views_.empty()) return false;
  view = views_.back();
  views_.pop_back();
  return true;
}

// Returns point numbers counted from 1: the largest magnitude in the window first, then the other
// extrema by falling magnitude. The values 0, 3, 3, 1, -5, 0, all in the window, give 5 and 2.
std::vector<int> peak_order(const PointStore& store, int curve, AxisLimits window) {
  const CurvePoints c(store, curve);
  const int n = c.count();
  int largest = -1;
  for (int j = 0; j < n; ++j)
    if (holds(window, c.t(j)) && (largest < 0 || std::fabs(c.v(j)) > std::fabs(c.v(largest)))) largest = j;
  if (largest < 0) return {};
  // The local extrema of the whole curve that lie in the window, each run
  // of equal values taken as one point at its start.
  std::vector<int> extrema;
  int run = 0;
  while (run < n) {
    int next = run + 1;
    while (next < n && c.v(next) == c.v(run)) ++next;
    // A run at either end of the curve has a neighbour on one side only and is no extremum, though
    // its first point may still be the largest.
    if (run > 0 && next < n && holds(window, c.t(run))) {
      const double v = c.v(run), before = c.v(run - 1), after = c.v(next);
      if ((v > before && v > after) || (v < before && v < after)) extrema.push_back(run);
    }
    run = next;
  }
  // The stable sort keeps extrema of equal magnitude in curve order.
  std::stable_sort(extrema.begin(), extrema.end(), [&](int a, int b) { return std::fabs(c.v(a)) > std::fabs(c.v(b)); });
  std::vector<int> order{largest + 1};
  for (const int j : extrema)
    if (j != largest) order.push_back(j + 1);
  return order;
}

}  // namespace plotter
