// Automatic axis scaling: from the working limits of both axes to rounded
// limits on grid lines, a grid step of 1, 2 or 5 times a power of ten, an
// engineering unit prefix and a number format for the axis values.
//
//   plotter::PlotScale scale;
//   if (!plotter::scale_step(working, file_limits, store.loaded(), scale))
//     ...  // the first drawing cannot be scaled: the out-of-range box
//   draw_text(..., plotter::format_axis_value(scale.time, scale.time.upper));
//
// Everything is computed in single precision, as the limits are held.
#pragma once

#include <cstdint>
#include <string>

#include "plotter/plot_model.h"

namespace plotter {

// The axis labels as they start; the character at kPrefixPosition is the
// unit prefix of the axis, written by every scaling ("t [ns]").
inline constexpr const char* kTimeLabel = "t [ s]";
inline constexpr const char* kValueLabel = "v [ V]";
inline constexpr int kPrefixPosition = 3;

// Width of every axis value as shown.
inline constexpr int kValueWidth = 7;

struct AxisScale {
  float lower = 0;  // the limits rounded onto grid lines
  float upper = 0;
  float span = 0;     // upper - lower (rounded)
  int e = 0;          // decade exponent E of the larger magnitude
  int e3 = 0;         // engineering exponent: 3 x floor(E / 3)
  float unit = 1;     // 10^E3: axis values are shown divided by it
  float f = 1;        // 10^(E - E3): 1, 10 or 100
  float s = 1;        // 10^floor(log10 span) before rounding
  float step = 0;     // grid step
  int divisions = 0;  // whole steps from lower to upper
  std::uint8_t prefix = ' ';
  int decimals = 3;  // of the 7-character number format
  friend bool operator==(const AxisScale&, const AxisScale&) = default;
};

struct PlotScale {
  AxisScale time;
  AxisScale value;
  std::string time_label = kTimeLabel;    // with the prefix of the time axis
  std::string value_label = kValueLabel;  // and of the value axis
  friend bool operator==(const PlotScale&, const PlotScale&) = default;
};

// The rounded limits that `scale` draws, as the scale step leaves them in
// the working limits.
PlotLimits drawn_limits(const PlotScale& scale);

// The prefix of an engineering exponent (-15 f .. 12 T, 0 a blank, -6 the
// micro sign: formats/units.h); false for an exponent without one.
bool prefix_for(int e3, std::uint8_t& prefix);

// The decimals of the format chosen by F: "#####.#" above 99.9,
// "####.##" above 9.99, "###.###" above 0.99, else "##.####".
int decimals_for(float f);

// One scaling of both axes: orders the limits, widens a range narrower
// than 1 % of its magnitude, picks E, E3, F, S, the prefix and the step,
// and rounds the limits outward onto grid lines (a limit within 2 % of a
// step of a grid line moves onto it).  `limits` become the rounded ones.
// False when the limits cannot be scaled (a span of 0, a magnitude of
// 1e15 or more or below 1e-15, a number that is not finite); `limits` may
// then be half done.
bool scale_axes(PlotLimits& limits, PlotScale& scale);

// The scale step of every drawing: scale_axes on the working limits; when
// they cannot be scaled, the first drawing (not yet `loaded`) fails, and a
// later one takes the file limits again and scales those.
bool scale_step(PlotLimits& working, const PlotLimits& file_limits, bool loaded, PlotScale& scale);

// `value` divided by the axis unit, in the axis format: 7 characters,
// blanks in front, the sign in a digit position, rounded to the format's
// decimals ("   0.00", "  40.00", " -1.500").  A value too wide for the
// format loses decimals; one too wide for 7 characters is "*******".
std::string format_axis_value(const AxisScale& axis, float value);

}  // namespace plotter
