// network.tmp and the saved *.nw<n>: both terminal networks of a line,
// written by menu, read back by menu's import and by the solver.
//
// One record per slot 1..2N (network #1 nodes 1..N, then network #2 nodes
// 1..N): the kind code ("%1d"), the numbers of its kind, one empty line.
//
//   SHORT_CIRCUIT, OPEN_CIRCUIT   nothing
//   RESISTOR_R                    R
//   RESISTOR_G                    G
//   INDUCTOR                      L, R, G  (R in series with L, G across both)
//   CAPACITOR                     C, G, R  (G parallel to C, R in series)
//   GENERATOR                     n ("%2d"), R, then n lines "t e"
//   NONLINEAR_RESISTOR            n ("%2d"), then n lines "V I"
//   INTERCONNECTION               m ("%1d"), the joined node of the same network
//
// Values are "%12.8e" with a three-digit exponent, one per line; a point
// line is two of them separated by one blank.  All values in SI units.
// The numbers after the code, in file order, are the values 1, 2, 3, ...
// of the slot's row in menu's network table (a generator's t_j is value
// 2j+1, a nonlinear resistor's V_j value 2j).  A code outside 1..9 writes
// no record at all.
//
// The two readers differ on purpose.  menu's import takes the package's
// own saved files back as they stand, like the table it fills: it checks
// no value, order or node number, holds every number in single precision,
// keeps at most 18 points of a longer count (reading the rest so that the
// next record starts where it should) and reads nothing more for a code
// outside 1..9; the element forms check the values when the user modifies
// them.  The solver computes with the values, so it refuses what it cannot
// use and names the node and the value: codes, counts and node numbers are
// integers in range, values are 0 or within kSmallestValue..kLargestValue
// (limits.h) and not negative,
// the points increase, a node is not joined to itself, and no record
// follows the 2N of the line.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "formats/element_kind.h"

namespace formats {

// What a plain value of a record is.
enum class ValueKind : std::uint8_t { kResistance, kConductance, kInductance, kCapacitance };

// The numbers a record of one kind holds after its code, in file order.
struct RecordShape {
  bool counted = false;  // a point count comes first
  int values = 0;        // then this many plain values
  std::array<ValueKind, 3> value_kinds{};
  bool points = false;  // then `count` points of two numbers
  bool node = false;    // the joined node number of an interconnection
};

// The shape of kind 1..9; an empty shape for any other code.
RecordShape record_shape(int kind);

// Where the numbers of a record sit in the row of a network slot (1-based).
constexpr int first_value_index(const RecordShape& s) { return s.counted ? 2 : 1; }
constexpr int first_point_index(const RecordShape& s) { return first_value_index(s) + s.values; }

// One record as the writer takes it.
struct NetworkRecord {
  int kind = NOT_DEFINED;
  std::array<double, 3> values{};  // the plain values in file order
  std::vector<double> x, y;        // the points; their count is x.size()
  int node = 0;
};

// The record with "\n" line ends, ending in its empty line; nothing for
// a code outside 1..9.
std::string record_text(const NetworkRecord& record);

// The count and point lines that network.tmp shares with the point files
// (*.emf, *.nlr): "%2d\n" and "%12.8e %12.8e\n".
std::string count_line(int count);
std::string point_line(double x, double y);

}  // namespace formats
