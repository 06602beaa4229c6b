// The terminal-network dialogue of the F3 computation.
#pragma once

#include "menu/units.h"

namespace networks {

// Defines both terminal networks of an n-conductor line and writes
// network.tmp.  1 when done, 0 when the user abandoned with Esc.
int define_networks(int n, menu::UnitChoice capacitance, menu::UnitChoice inductance,
                    menu::UnitChoice time, menu::UnitChoice current, menu::UnitChoice voltage,
                    menu::UnitChoice resistance, menu::UnitChoice conductance);

}  // namespace networks
