// The configured decimal units of the quantities that forms show and take.
#pragma once

#include <cstdint>

namespace menu {

// Typed value * scale = SI value; SI value / scale = shown value.  The
// scale is the exact decimal factor (double), so that a typed 0.5 ns is
// written as 5.00000000e-010 and 1500 mm as 1.5 m; the values themselves
// stay single precision where the data model says so.
struct UnitChoice {
  std::uint8_t prefix = ' ';  // code page 437: ' ', 'm', 'k', 0xE6 (micro), 'n', 'p'
  double scale = 1.0;
};

struct UnitConfig {
  UnitChoice inductance;
  UnitChoice capacitance;
  UnitChoice time;
  UnitChoice length;
  UnitChoice current;
  UnitChoice voltage;
  UnitChoice resistance;
  UnitChoice conductance;
};

// Reads config.dat (found without regard to case); defaults where it is
// missing, short or holds a selector outside its listed values.
UnitConfig read_unit_config();

}  // namespace menu
