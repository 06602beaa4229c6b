/*
 * Turns the user's configuration into the prefix and scale that the dialogues show and calculate
 * with: the record is read once, then each quantity is looked up in it.
 */
#include "menu/units.h"

#include "formats/config_file.h"

namespace menu {

namespace {

// Prefix and scale come from one lookup, so the letter on the screen matches the factor applied.
UnitChoice choice(const formats::ConfigRecord& config, formats::Quantity q) {
  const formats::UnitPrefix p = config.unit(q);
  return UnitChoice{p.character, p.scale};
}

}  // namespace

UnitConfig read_unit_config() {
  // The display type and the plotter flag belong to the plotters.
  const formats::ConfigRecord config = formats::read_config();
  using formats::Quantity;
  UnitConfig c;
  c.inductance = choice(config, Quantity::kInductance);
  c.capacitance = choice(config, Quantity::kCapacitance);
  c.time = choice(config, Quantity::kTime);
  c.length = choice(config, Quantity::kLength);
  c.current = choice(config, Quantity::kCurrent);
  c.voltage = choice(config, Quantity::kVoltage);
  c.resistance = choice(config, Quantity::kResistance);
  c.conductance = choice(config, Quantity::kConductance);
  return c;
}

}  // namespace menu
