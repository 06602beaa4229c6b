// The ranges of the element forms' fields, in the units the forms show
// (each quantity's prefix of the units in use).  A field takes a typed
// value within its bounds, both included, checked before the value is
// rounded to single precision; the form stores it times the unit's scale.
// A problem file's values are held to the same ranges.
#pragma once

#include <span>

#include "formats/element_kind.h"
#include "formats/units.h"

namespace networks {

struct FieldRange {
  formats::Quantity quantity;
  double lower;
  double upper;
};

// Every field's upper bound.
inline constexpr double kFieldUpper = 10000000.0;

// The fields of the fixed-field forms (RESISTOR_R, RESISTOR_G, INDUCTOR,
// CAPACITOR) in the order of the slot's row, value 1 first; empty for any
// other kind.  R, G, L and C are above 0; the series and parallel R and G
// of the inductor and capacitor may be 0.
std::span<const FieldRange> form_fields(int kind);

// The internal resistance of the generator.
inline constexpr FieldRange kGeneratorResistance{formats::Quantity::kResistance, 0.0, kFieldUpper};

// The points of the generator (t, e) and the nonlinear resistor (V, I).
struct PointRange {
  formats::Quantity x;
  formats::Quantity y;
  double x_lower;         // a typed x
  double x_lower_edited;  // an x of an imported waveform that is edited
  double y_lower;
  bool y_increasing;  // y increases from point to point as x does
};
// Every x, and y where it must increase, is greater than the point's
// before it; the first point's are greater than this sentinel.
inline constexpr float kPointSentinel = -1000000.0f;

// GENERATOR or NONLINEAR_RESISTOR.
const PointRange& point_range(int kind);

}  // namespace networks
