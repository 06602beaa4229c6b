// The mean of two mutual terms of a matrix, as the symmetrisations take it.
#pragma once

#include <cmath>

namespace modan {

// (a + b) / 2 in single precision; when the sum overflows the single
// range the mean (which always fits) is taken in double.
inline float mean(float a, float b) {
  const float t = (a + b) / 2.0f;
  if (std::isfinite(t)) return t;
  return static_cast<float>((static_cast<double>(a) + static_cast<double>(b)) / 2.0);
}

}  // namespace modan
