/*
 * Holds the input limits of the element forms. form_fields lists the fields of a single-value
 * element in the order value first, then any companion fields, and point_range describes the two
 * columns of a points form. Both return references into static tables, so a caller may keep the
 * result.
 */
#include "networks/form_ranges.h"

namespace networks {

using formats::Quantity;

std::span<const FieldRange> form_fields(int kind) {
  static constexpr FieldRange kResistorR[] = {{Quantity::kResistance, 0.000001, kFieldUpper}};
  static constexpr FieldRange kResistorG[] = {{Quantity::kConductance, 0.000001, kFieldUpper}};
  // The main value has a small positive lower limit, so 0 is refused; the two companion fields
  // accept 0.
  static constexpr FieldRange kInductor[] = {{Quantity::kInductance, 0.000001, kFieldUpper},
                                             {Quantity::kResistance, 0.0, kFieldUpper},
                                             {Quantity::kConductance, 0.0, kFieldUpper}};
  static constexpr FieldRange kCapacitor[] = {{Quantity::kCapacitance, 0.000001, kFieldUpper},
                                              {Quantity::kConductance, 0.0, kFieldUpper},
                                              {Quantity::kResistance, 0.0, kFieldUpper}};
  switch (kind) {
    case formats::RESISTOR_R:
      return kResistorR;
    case formats::RESISTOR_G:
      return kResistorG;
    case formats::INDUCTOR:
      return kInductor;
    case formats::CAPACITOR:
      return kCapacitor;
    default:
      return {};
  }
}

// Kinds other than NONLINEAR_RESISTOR get the generator's range, so callers should pass one of the
// two points kinds.
const PointRange& point_range(int kind) {
  static constexpr PointRange kGenerator{Quantity::kTime, Quantity::kVoltage, -kFieldUpper,
                                         -0.0000001,      -kFieldUpper,       false};
  static constexpr PointRange kNonlinear{Quantity::kVoltage, Quantity::kCurrent, -kFieldUpper,
                                         -kFieldUpper,       -kFieldUpper,       true};
  return kind == formats::NONLINEAR_RESISTOR ? kNonlinear : kGenerator;
}

}  // namespace networks
