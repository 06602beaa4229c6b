/*
 * Picks round tick positions for an axis and formats their labels. Both ways of making ticks set a
 * range and a step from round_step, then share a last stage that derives exponent, prefix,
 * decimals and positions from those two, so they must be set first. Labels reuse the stored
 * exponent and decimals and so agree along the axis.
 */
#include "axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "formats/si_number.h"

namespace report {

namespace {

void finish(Ticks& t) {
  t.exponent = formats::engineering_exponent(std::max(std::fabs(t.range.lower), std::fabs(t.range.upper)));
  t.prefix = formats::si_prefix_text(t.exponent);
  const double shown_step = t.step / std::pow(10.0, t.exponent);
  // Just enough decimals to show the step: a shown step of 0.5 gives 1, 20 gives 0. The 1e-9 keeps
  // rounding noise at an exact power of ten from adding a digit.
  t.decimals = std::max(0, static_cast<int>(std::ceil(-std::log10(shown_step) - 1e-9)));
  t.at.clear();
  // Whole multiples of the step within the range (a hair's breadth
  // outside it counts as on it).
  const double slack = t.step * 1e-6;
  const double first = std::ceil((t.range.lower - slack) / t.step);
  for (double k = first; k * t.step <= t.range.upper + slack && t.at.size() < 1000; ++k)
    t.at.push_back(std::fabs(k) < 0.5 ? 0.0 : k * t.step);
}

}  // namespace

std::string Ticks::label(double value) const {
  char buf[64];
  const double shown = value / std::pow(10.0, exponent);
  std::snprintf(buf, sizeof buf, "%.*f", decimals, shown);
  std::string s = buf;
  if (s.find_first_not_of("-0.") == std::string::npos) return s.substr(s[0] == '-' ? 1 : 0);  // no "-0"
  if (s[0] == '-') s.replace(0, 1, "\u2212");
  return s;
}

double round_step(double span, int count) {
  count = std::max(count, 1);
  const double raw = span / count;
  const double decade = std::pow(10.0, std::floor(std::log10(raw)));
  for (const double m : {1.0, 2.0, 5.0})
    if (m * decade >= raw * (1 - 1e-9)) return m * decade;
  return 10 * decade;
}

Ticks ticks_within(Range range, int count) {
  Ticks t;
  t.range = range;
  t.step = round_step(range.upper - range.lower, count);
  finish(t);
  return t;
}

Ticks ticks_around(double lo, double hi, int count) {
  if (hi - lo <= std::max(std::fabs(hi), std::fabs(lo)) * 1e-12) {
    const double half = lo != 0 ? std::fabs(lo) * 0.1 : 1.0;
    lo -= half;
    hi += half;
  }
  const double pad = (hi - lo) / 30;
  lo -= pad;
  hi += pad;
  Ticks t;
  t.step = round_step(hi - lo, count);
  // Values 0 to 2 with count 5 are padded to about -0.067 to 2.067, get step 0.5 and end as -0.5
  // to 2.5, so rounding outwards can give more steps than count.
  t.range = {std::floor(lo / t.step) * t.step, std::ceil(hi / t.step) * t.step};
  finish(t);
  return t;
}

}  // namespace report
