// The time parameters of the simulation: time step, number of steps and
// printout interval, typed or imported from a saved *.tim file.
#pragma once

#include <cstdint>
#include <string>

#include "formats/units.h"

namespace menu {

// 1 when time.tmp is written, 0 when the user abandoned the step with Esc.
int define_time(const formats::UnitPrefix& time_unit);

}  // namespace menu
