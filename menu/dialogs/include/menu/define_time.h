// The time parameters of the simulation: time step, number of steps and
// printout interval, typed or imported from a saved *.tim file.
#pragma once

#include <cstdint>
#include <string>

#include "formats/units.h"

namespace menu {

// The fields of the time form.
struct TimeParameters {
  float step = 1.0f;  // in the displayed unit
  std::int16_t steps = 100;
  std::int16_t interval = 1;
};

// The ranges of the typed fields: the step in the displayed unit; the
// counts' from formats/limits.h.
inline constexpr double kStepLower = 1e-6;
inline constexpr double kStepUpper = 1e7;

// Reads a saved time file into the fields as the import does: the step
// from seconds to the displayed unit, the counts as 16-bit integers.  The
// values read from the start of the file (0 to 3); those it does not
// hold keep what the fields held.
int read_time_file(const std::string& name, TimeParameters& t, const formats::UnitPrefix& time_unit);

// time.tmp as the step writes it from the fields: the step back in
// seconds, the shortest decimal of the field times the unit's scale (a
// typed 0.5 ns is 5.00000000e-010).
std::string time_file_text(const TimeParameters& t, const formats::UnitPrefix& time_unit);

// 1 when time.tmp is written, 0 when the user abandoned the step with Esc.
int define_time(const formats::UnitPrefix& time_unit);

}  // namespace menu
