// The kind codes of the lumped elements of a terminal network, as
// network.tmp carries them.  The order is that of the element palette.
#pragma once

#include <cstdint>

namespace formats {

enum ElementKind : std::int16_t {
  NOT_DEFINED = 0,  // a slot not yet given an element; never in a file
  SHORT_CIRCUIT = 1,
  RESISTOR_R = 2,
  GENERATOR = 3,
  INDUCTOR = 4,
  OPEN_CIRCUIT = 5,
  RESISTOR_G = 6,
  CAPACITOR = 7,
  NONLINEAR_RESISTOR = 8,
  INTERCONNECTION = 9,
};

// True for the codes 1..9.
constexpr bool is_element_kind(int kind) { return kind >= SHORT_CIRCUIT && kind <= INTERCONNECTION; }

}  // namespace formats
