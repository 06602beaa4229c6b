// The ticks of an axis: round steps (1, 2 or 5 times a power of ten), an
// SI prefix for the values, and their labels.
#pragma once

#include <string>
#include <vector>

#include "report/picture.h"

namespace report {

struct Ticks {
  Range range;             // the axis runs from lower to upper
  double step = 1;         // between ticks
  std::vector<double> at;  // the ticks within the range
  int exponent = 0;        // of the prefix: values are shown divided by 10^exponent
  std::string prefix;      // "n", "µ", "m", "" ... (UTF-8)
  int decimals = 0;        // of the shown values
  // The value as shown: divided by the prefix's power, with the axis's
  // decimals and a real minus sign ("−2.5", "0", "15").
  std::string label(double value) const;
};

// The round step that divides `span` into at most `count` steps (at least
// one).
double round_step(double span, int count);

// Ticks within a range that is kept as it is (a view to draw as given).
Ticks ticks_within(Range range, int count);

// An axis for values from lo to hi: widened by a thirtieth of their span
// on both sides (so that a plateau never lies on the frame; a single
// value gets a span of its own), then rounded out to ticks.
Ticks ticks_around(double lo, double hi, int count);

}  // namespace report
