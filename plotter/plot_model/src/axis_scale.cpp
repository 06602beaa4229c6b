#include "plotter/axis_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#include "formats/units.h"

namespace plotter {

namespace {

// floor(log10 x) for a positive finite x, the logarithm rounded to single
// precision first as the limits are held: 1e-8 read into a float is a hair
// below 1e-8, and its decade is still -8.
int decade(float x) { return static_cast<int>(std::floor(static_cast<float>(std::log10(static_cast<double>(x))))); }

float power_of_ten(int n) { return static_cast<float>(std::pow(10.0, n)); }

int floor_div3(int e) { return e >= 0 ? e / 3 : -((-e + 2) / 3); }

// A whole number of steps as the scale keeps it, a 16-bit integer; false
// beyond that (which the widening of narrow ranges rules out).
bool whole_steps(float x, float& out) {
  const float n = std::floor(x);
  if (!(n >= -32768.0f && n <= 32767.0f)) return false;
  out = n;
  return true;
}

// The decades of one axis: a range narrower than 1 % of its magnitude
// widened to 1 % of its outer limit, then E, E3, the unit, F, S and the
// prefix.
bool decades(AxisLimits& a, AxisScale& s) {
  float span = a.upper - a.lower;
  float m = std::max(std::fabs(a.upper), std::fabs(a.lower));
  if (m > 100.0f * span) {
    if (a.upper > 0)
      a.lower = 0.99f * a.upper;
    else
      a.upper = 0.99f * a.lower;
    span = a.upper - a.lower;
  }
  // A range so near the smallest floats that widening cannot open it.
  if (!(span > 0)) return false;
  if (span > m) m = span;
  s.e = decade(m);
  s.e3 = 3 * floor_div3(s.e);
  if (!prefix_for(s.e3, s.prefix)) return false;
  s.unit = power_of_ten(s.e3);
  s.f = power_of_ten(s.e - s.e3);
  s.s = power_of_ten(decade(span));
  s.span = span;
  return true;
}

// The grid step, the limits moved out onto grid lines and the whole
// divisions between them.
bool round_onto_grid(AxisLimits& a, AxisScale& s) {
  const float r = s.span / s.s;
  const float factor = r < 1.55f ? 0.1f : r < 2.55f ? 0.2f : r < 6.1f ? 0.5f : 1.0f;
  s.step = s.s * factor;
  float n;
  if (a.lower >= 0) {
    if (!whole_steps(a.lower / s.step + 0.02f, n)) return false;
  } else {
    if (!whole_steps(-a.lower / s.step + 0.98f, n)) return false;
    n = -n;
  }
  a.lower = n * s.step;
  if (a.upper >= 0) {
    if (!whole_steps(a.upper / s.step + 0.98f, n)) return false;
  } else {
    if (!whole_steps(-a.upper / s.step + 0.02f, n)) return false;
    n = -n;
  }
  a.upper = n * s.step;
  s.lower = a.lower;
  s.upper = a.upper;
  s.span = a.upper - a.lower;
  s.divisions = static_cast<int>(std::floor(s.span / s.step + 0.001f));
  s.decimals = decimals_for(s.f);
  return true;
}

bool finite_limits(const AxisLimits& a) {
  return std::isfinite(a.lower) && std::isfinite(a.upper) && std::isfinite(a.upper - a.lower);
}

}  // namespace

bool prefix_for(int e3, std::uint8_t& prefix) {
  const formats::UnitPrefix* p = formats::si_prefix(e3);
  if (!p) return false;
  prefix = p->character;
  return true;
}

int decimals_for(float f) {
  if (f > 99.9f) return 1;
  if (f > 9.99f) return 2;
  if (f > 0.99f) return 3;
  return 4;
}

bool scale_axes(PlotLimits& limits, PlotScale& scale) {
  for (AxisLimits* a : {&limits.time, &limits.value}) {
    if (a->lower > a->upper) std::swap(a->lower, a->upper);
    if (!finite_limits(*a) || a->upper - a->lower == 0) return false;
  }
  if (!decades(limits.time, scale.time) || !decades(limits.value, scale.value)) return false;
  if (!round_onto_grid(limits.time, scale.time) || !round_onto_grid(limits.value, scale.value)) return false;
  scale.time_label[kPrefixPosition] = static_cast<char>(scale.time.prefix);
  scale.value_label[kPrefixPosition] = static_cast<char>(scale.value.prefix);
  return true;
}

PlotLimits drawn_limits(const PlotScale& scale) {
  return PlotLimits{{scale.time.lower, scale.time.upper}, {scale.value.lower, scale.value.upper}};
}

bool scale_step(PlotLimits& working, const PlotLimits& file_limits, bool loaded, PlotScale& scale) {
  if (scale_axes(working, scale)) return true;
  if (!loaded) return false;
  // The file limits scaled at the first drawing, so they scale again.
  working = file_limits;
  return scale_axes(working, scale);
}

std::string format_axis_value(const AxisScale& axis, float value) {
  const float shown = value / axis.unit;
  if (std::isfinite(shown)) {
    for (int d = axis.decimals; d >= 1; --d) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%*.*f", kValueWidth, d, static_cast<double>(shown));
      if (std::strlen(buf) > static_cast<std::size_t>(kValueWidth)) continue;
      // A value that rounds to zero is shown without a sign.
      if (char* minus = std::strchr(buf, '-'); minus && std::strpbrk(buf, "123456789") == nullptr) *minus = ' ';
      return buf;
    }
  }
  return std::string(static_cast<std::size_t>(kValueWidth), '*');
}

}  // namespace plotter
