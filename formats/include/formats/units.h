// The decimal units of the package: the SI prefixes as the screens write
// them, the eight quantities whose prefix config.dat chooses (the columns
// each offers), and the record of the prefix chosen for each quantity,
// which the menu and the network forms take their units from:
//
//   const formats::Units units = formats::read_units();
//   const formats::UnitPrefix& t = units[formats::Quantity::kTime];
//   shown = si_value / t.scale;  // and t.character before the "s"
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace formats {

// The micro sign of code page 437.
inline constexpr std::uint8_t kMicroSign = 0xE6;

// A decimal unit prefix: its power of ten, the character written in front
// of the unit symbol (code page 437: a blank for none) and the exact factor
// from a value in the prefixed unit to SI units (1e-9 for nano), so that a
// typed 0.5 ns is written as 5.00000000e-010; the values themselves stay
// single precision where the data model says so.
struct UnitPrefix {
  int exponent;
  std::uint8_t character;
  double scale;
};

// Every prefix the package writes, femto to tera, in order.
inline constexpr std::array<UnitPrefix, 10> kSiPrefixes = {{
    {-15, 'f', 1e-15},
    {-12, 'p', 1e-12},
    {-9, 'n', 1e-9},
    {-6, kMicroSign, 1e-6},
    {-3, 'm', 1e-3},
    {0, ' ', 1.0},
    {3, 'k', 1e3},
    {6, 'M', 1e6},
    {9, 'G', 1e9},
    {12, 'T', 1e12},
}};

// The prefix of 10^exponent; null for a power that has none.
constexpr const UnitPrefix* si_prefix(int exponent) {
  for (const UnitPrefix& p : kSiPrefixes)
    if (p.exponent == exponent) return &p;
  return nullptr;
}

inline constexpr UnitPrefix kNoPrefix = *si_prefix(0);
inline constexpr UnitPrefix kMilli = *si_prefix(-3);
inline constexpr UnitPrefix kKilo = *si_prefix(3);
inline constexpr UnitPrefix kMicro = *si_prefix(-6);
inline constexpr UnitPrefix kNano = *si_prefix(-9);
inline constexpr UnitPrefix kPico = *si_prefix(-12);

// The quantities of the unit selectors, in the order of config.dat.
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

constexpr std::size_t index_of(Quantity q) { return static_cast<std::size_t>(q); }

// The unit symbols of the quantities as the forms write them after the
// prefix (0xEA the ohm sign).
inline constexpr std::array<char, kQuantities> kUnitSymbols = {'H', 'F', 's', 'm', 'A', 'V', '\xEA', 'S'};

// The prefixes a quantity offers (selectors 1..count) and the selector
// taken when config.dat gives none or one outside them.
struct UnitTable {
  std::array<UnitPrefix, 3> columns;
  int count;
  int default_selector;
};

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

// The prefix chosen for each quantity, indexed by the quantity; by default
// each quantity's default selector.
struct Units {
  std::array<UnitPrefix, kQuantities> prefixes = defaults();

  const UnitPrefix& operator[](Quantity q) const { return prefixes[index_of(q)]; }
  UnitPrefix& operator[](Quantity q) { return prefixes[index_of(q)]; }

  static constexpr std::array<UnitPrefix, kQuantities> defaults() {
    std::array<UnitPrefix, kQuantities> p{};
    for (std::size_t i = 0; i < p.size(); ++i)
      p[i] = kUnitTables[i].columns[static_cast<std::size_t>(kUnitTables[i].default_selector - 1)];
    return p;
  }
};

// A unit as a message names it: the prefix (none for a blank) and the
// symbol, "ns", "mm", "k\xEA", "s".
inline std::string unit_text(const UnitPrefix& prefix, char symbol) {
  std::string s;
  if (prefix.character != ' ') s += static_cast<char>(prefix.character);
  return s + symbol;
}
inline std::string unit_text(const Units& units, Quantity q) { return unit_text(units[q], kUnitSymbols[index_of(q)]); }

// The units of config.dat in the current directory (found without regard
// to case): each quantity's default where the file is missing, short or
// holds a selector outside the quantity's columns.
Units read_units();

}  // namespace formats
