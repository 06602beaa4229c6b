// The dialogue's fields as the problem loader and the sweeps fill them:
// a value typed in the form's unit, checked against the field's range
// before it is held in single precision, and stored times the unit's
// scale as the forms store it.
#pragma once

#include <string>
#include <string_view>

#include "formats/units.h"
#include "study/problem.h"

namespace study {

// "ns", "mV", "ohm", "kohm", "uH": a unit as a problem file names it.
std::string unit_name(const formats::UnitPrefix& u, formats::Quantity q);

// A number as messages and the summary write it: the shortest "%g" form
// that reads back as the same double.
std::string format_value(double v);

// What the field shows when `si` is typed in unit `u`: false with a
// message when the typed number is outside lo..hi (in the unit).
bool typed_shown(double si, const formats::UnitPrefix& u, double lo, double hi, formats::Quantity q, float& shown,
                 std::string& why);
// And what the field then stores, in SI units.
float stored_from_shown(float shown, const formats::UnitPrefix& u);
bool typed_field(double si, const formats::UnitPrefix& u, double lo, double hi, formats::Quantity q, float& stored,
                 std::string& why);

// The element kinds by the names of a problem file ("resistor", ...).
int kind_of(std::string_view name);
std::string_view kind_phrase(int kind);  // "a resistor", "an inductor"
std::string kind_names();
// "R", "G", "L", "C": the key of a fixed form's field of this quantity.
std::string_view field_letter(formats::Quantity q);

// The row of a slot stored from its form's shown values.
void store_slot(Problem& p, int slot);
// The form's checks of the points of a generator or nonlinear resistor
// slot (counts, ranges, increasing), on its shown values.
bool check_points(const Problem& p, int slot, std::string& why);

}  // namespace study
