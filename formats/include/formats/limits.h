// The fixed sizes of the package: what every program's tables hold and
// what its files may carry.
#pragma once

namespace formats {

// Signal conductors of a line, 1..9.
inline constexpr int kMaxConductors = 9;

// Network slots: node k of network #1 is slot k, node k of network #2 is
// slot N + k, so both networks of the widest line fill 18.
inline constexpr int kSlots = 2 * kMaxConductors;

// Values of one network slot: a generator with 18 points reaches index 38.
inline constexpr int kRowValues = 38;

// Points of a generator waveform or a nonlinear-resistor curve.
inline constexpr int kMinPoints = 2;
inline constexpr int kMaxPoints = 18;

// The time form's four-digit fields: steps 0..9999, printout interval 1..9999.
inline constexpr int kMaxTypedCount = 9999;

// The counts of time.tmp and lresout.dat are 16-bit integers: the largest
// number of steps or printout interval any program accepts.
inline constexpr long kMaxCount = 32767;

// Result points per line end that the plot-data program keeps
// (conductors x points stays within this).
inline constexpr int kMaxPlotPoints = 8000;

// Points the interactive plotter holds in memory (curves x points).
inline constexpr int kMaxStoredPoints = 16384;

// The sizes a value of the problem files may have beside 0: the entries
// of [L] and [C], the line length and the network values.  Beyond them a
// value cannot come from the package's forms and would overflow the
// companion models (a capacitance of 1e38 F/m drives currents of 1e21 A),
// so the solver refuses it.
inline constexpr double kSmallestValue = 1e-30;
inline constexpr double kLargestValue = 1e20;
// The longest time step the solver takes, s.
inline constexpr double kLongestStep = 1e6;

}  // namespace formats
