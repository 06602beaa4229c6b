// config.dat: ten integers, one per line, written by the configuration
// program and read in free form by menu and the plotters:
//
//   1  display-adapter type of the plotters (trcmono: 1 or 2 two-colour
//      640 x 200, 3 Hercules)
//   2  pen-plotter flag (2: a pen plotter is connected)
//   3..10  the unit selectors of eight quantities, 1 for the first column
//      of kUnitTables, 2 for the second, 3 for the third
//
// Each reader takes only what it needs and decides for itself what a
// missing file or a short one means, so the record says how many values
// the file held.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

// The quantities of the unit selectors, in file order (values 3..10).
enum class Quantity {
  kInductance,   // a lumped inductor: uH, nH, pH
  kCapacitance,  // a lumped capacitor: nF, pF
  kTime,         // time step, generator times: us, ns, ps
  kLength,       // line length: m, mm, um
  kCurrent,      // nonlinear-resistor currents: A, mA, uA
  kVoltage,      // generator and nonlinear-resistor voltages: V, mV
  kResistance,   // ohm, kohm
  kConductance,  // S, mS
};
inline constexpr int kQuantities = 8;

// A decimal unit prefix: the character the forms write in front of the
// unit symbol (code page 437: ' ', 'm', 'k', 0xE6 micro, 'n', 'p') and the
// exact factor from a typed value to SI units.
struct UnitPrefix {
  std::uint8_t character;
  double scale;
};

// The prefixes a quantity offers (selectors 1..count) and the selector
// taken when the file gives none or one outside them.
struct UnitTable {
  std::array<UnitPrefix, 3> columns;
  int count;
  int default_selector;
};

inline constexpr std::uint8_t kMicroSign = 0xE6;
inline constexpr UnitPrefix kNoPrefix{' ', 1.0};
inline constexpr UnitPrefix kMilli{'m', 1e-3};
inline constexpr UnitPrefix kKilo{'k', 1e3};
inline constexpr UnitPrefix kMicro{kMicroSign, 1e-6};
inline constexpr UnitPrefix kNano{'n', 1e-9};
inline constexpr UnitPrefix kPico{'p', 1e-12};

inline constexpr std::array<UnitTable, kQuantities> kUnitTables = {{
    {{kMicro, kNano, kPico}, 3, 2},          // inductance
    {{kNano, kPico, kNoPrefix}, 2, 2},       // capacitance
    {{kMicro, kNano, kPico}, 3, 2},          // time
    {{kNoPrefix, kMilli, kMicro}, 3, 2},     // line length
    {{kNoPrefix, kMilli, kMicro}, 3, 2},     // current
    {{kNoPrefix, kMilli, kNoPrefix}, 2, 2},  // voltage
    {{kNoPrefix, kKilo, kNoPrefix}, 2, 1},   // resistance
    {{kNoPrefix, kMilli, kNoPrefix}, 2, 1},  // conductance
}};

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
