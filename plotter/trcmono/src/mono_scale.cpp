/*
 * Turns the lower and upper limits of two axes into round grid steps, margins, a window in data
 * units and label texts. scale_axis runs first for each axis, screen_window lays the 80 x 25 text
 * grid over both results, and the label cells are then computed from that window. No state is kept
 * between calls.
 */
#include "plotter/mono_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plotter::mono {

namespace {

// Whole numbers beyond this cannot be told apart in a double; counts and
// cells are kept within it so that they convert to 64-bit integers.
constexpr double kLargestWhole = 9.0e15;

std::int64_t to_int64(double v) {
  return static_cast<std::int64_t>(std::clamp(std::trunc(v), -kLargestWhole, kLargestWhole));
}

}  // namespace

double round_down(double x) { return x >= 0 ? std::trunc(x) : std::trunc(x - 0.99999); }

MonoAxis scale_axis(double lower, double upper) {
  MonoAxis a;
  const double span = upper - lower;
  // For 0 to 37 ns the logarithm -7.43 gives e = -8 and e3 = -9, the ratio 3.7 picks 0.5, so ticks
  // are 5 ns apart.
  a.e = static_cast<int>(round_down(std::log10(span)));
  a.e3 = 3 * static_cast<int>(round_down(a.e / 3.0));
  const double s = std::pow(10.0, a.e);
  const double r = span / s;
  a.factor = r < 2 ? 0.2 : r < 5 ? 0.5 : 1.0;
  a.step = a.factor * s;
  a.display_step = a.factor * std::pow(10.0, a.e - a.e3);
  // The 0.1 still counts a tick that rounding puts just outside the limit. A lower limit above 0
  // makes this count negative, for which visible_ticks returns an empty range.
  a.below = lower == 0 ? 0 : round_down(0.1 - lower / a.step);
  a.above = upper == 0 ? 0 : round_down(upper / a.step + 0.1);
  a.lower = lower;
  a.upper = upper;
  if (-a.below * a.step * 1.05 < a.lower) a.lower = -a.below * a.step * 1.05;
  if (a.above * a.step * 1.05 > a.upper) a.upper = a.above * a.step * 1.05;
  return a;
}

MonoWindow screen_window(const MonoAxis& time, const MonoAxis& value) {
  MonoWindow w;
  w.wx = (time.upper - time.lower) * 80 / 66;
  w.cw = w.wx / 80;
  // -(left edge) / CW with left edge = L - 6 CW, written so that L = 0
  // gives exactly 6.
  w.icol = to_int64(6 - time.lower / w.cw);
  w.left = -(static_cast<double>(w.icol) + 0.5) * w.cw;
  w.right = w.left + w.wx;

  w.wy = (value.upper - value.lower) * 25 / 21;
  w.ch = w.wy / 25;
  // Values -1.05 to 1.05 give ch = 0.1 and irow = 12, hence edges at -1.25 and 1.25.
  w.irow = to_int64(2 - value.lower / w.ch);
  w.bottom = -(static_cast<double>(w.irow) + 0.5) * w.ch;
  w.top = w.bottom + w.wy;
  return w;
}

std::string tick_label(double value) {
  const double m = std::fabs(value);
  int width = 5, decimals = 2;
  // The thresholds sit just under 100, 10 and 1, so a product slightly short of 10 is still
  // formatted as 10.
  if (m > 99.9) {
    width = 5;
    decimals = 0;
  } else if (m > 9.99) {
    width = 4;
    decimals = 0;
  } else if (m > 0.99) {
    width = 4;
    decimals = 1;
  }
  char buf[64];
  const int n = std::snprintf(buf, sizeof buf, "%#*.*f", width, decimals, value);
  std::string s = n > 0 && n <= width ? std::string(buf, static_cast<std::size_t>(n))
                                      : std::string(static_cast<std::size_t>(width), '*');
  s.resize(5, ' ');
  return s;
}

std::string exponent_text(int e3) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "E%3d", e3);
  return buf;
}

std::int64_t time_label_col(const MonoWindow& w, double x) {
  return to_int64(1 + (x - 1.5 * w.cw - w.left) * 79 / w.wx) - 1;
}

std::int64_t value_label_row(const MonoWindow& w, double y) { return 25 - to_int64(1 + (y - w.bottom) * 25 / w.wy); }

TickRange visible_ticks(double count, double step, double from, double to) {
  TickRange r;
  if (count < 1) return r;
  // Starting at 1 leaves out the origin, which has no tick.
  const double first = std::max(1.0, std::ceil(from / step));
  const double last = std::min(count, std::floor(to / step));
  if (first > last) return r;
  r.first = to_int64(first);
  r.last = to_int64(last);
  return r;
}

}  // namespace plotter::mono
