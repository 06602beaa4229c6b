// config.dat: ten integers, one per line, written by the configuration
// program and read in free form by menu and the plotters:
//
//   1  display-adapter type of the plotters (trcmono: 1 or 2 two-colour
//      640 x 200, 3 Hercules)
//   2  pen-plotter flag (2: a pen plotter is connected)
//   3..10  the unit selectors of eight quantities, 1 for the first column
//      of kUnitTables (units.h), 2 for the second, 3 for the third
//
// Each reader takes only what it needs and decides for itself what a
// missing file or a short one means, so the record says how many values
// the file held.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/units.h"

namespace formats {

inline constexpr int kConfigValues = 10;
// The display type and plotter flag a record starts with.
inline constexpr long kDefaultDisplay = 1;
inline constexpr long kDefaultPlotter = 1;

struct ConfigRecord {
  bool found = false;  // config.dat could be read at all
  int count = 0;       // values read from the start of the file (0..10)
  // The ten values in file order; those the file did not hold keep their
  // defaults.
  std::array<long, kConfigValues> values{kDefaultDisplay, kDefaultPlotter, 2, 2, 2, 2, 2, 2, 1, 1};

  long display() const { return values[0]; }
  long plotter() const { return values[1]; }
  // The selector of `q` (1..count of its table): the quantity's default
  // when the file did not give one or gave one outside its columns.
  int selector(Quantity q) const;
  UnitPrefix unit(Quantity q) const;
  // The prefix of every quantity.
  Units units() const;
};

// The values of `text` read one after the other as free-form integers;
// reading stops at the first item that is not an integer, or after ten.
ConfigRecord parse_config(std::string_view text);

// config.dat of the current directory, found whatever the case of its name.
ConfigRecord read_config();

// The ten values one per line with CR LF line ends, as the configuration
// program writes them.
std::string config_text(const ConfigRecord& record);

}  // namespace formats
