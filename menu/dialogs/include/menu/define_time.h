// The time parameters of the simulation: time step, number of steps and
// printout interval, typed or imported from a saved *.tim file.
#pragma once

#include <cstdint>
#include <string>

#include "menu/units.h"

namespace menu {

// 1 when time.tmp is written, 0 when the user abandoned the step with Esc.
int define_time(UnitChoice time_unit);

// time.tmp: the step in seconds ("%12.8e"), then the two counts ("%7d").
std::string time_file_text(double step_seconds, int steps, int interval);

}  // namespace menu
