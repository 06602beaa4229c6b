// The problem that the solver is given: the line from the modal report,
// the time parameters and both terminal networks, and the readers of the
// three problem files (modan.tmp, time.tmp, network.tmp).
//
// Matrices are stored by rows: element (i, j), counted from 0, at
// [i * kMaxConductors + j].  All values are in SI units.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "formats/element_kind.h"
#include "formats/limits.h"

namespace response {

// The limits and kind codes of the problem files.
using formats::ElementKind;
using formats::kMaxConductors;
using formats::kMaxCount;
using formats::kMaxPoints;
using formats::kMinPoints;
using enum formats::ElementKind;

using Matrix = std::array<double, kMaxConductors * kMaxConductors>;

struct LineData {
  int n = 0;             // signal conductors, 1..9
  Matrix l{};            // [L], H/m
  Matrix c{};            // [C], F/m
  double length = 0;     // m
  bool refined = false;  // [L] and [C] taken from matrix.tmp
};

struct TimeData {
  double step = 0;    // s
  long steps = 0;     // number of time steps S
  long interval = 1;  // printout after every p steps
};

struct Element {
  int kind = 0;
  double r = 0;    // ohm: RESISTOR_R, GENERATOR, INDUCTOR (series), CAPACITOR (series)
  double g = 0;    // S: RESISTOR_G, INDUCTOR (across the branch), CAPACITOR (parallel to C)
  double l = 0;    // H: INDUCTOR
  double c = 0;    // F: CAPACITOR
  int target = 0;  // INTERCONNECTION: node 1..N of the same network
  // GENERATOR: times (s) and EMF (V); NONLINEAR_RESISTOR: voltages (V)
  // and currents (A).
  std::vector<double> x, y;
};

struct Problem {
  LineData line;
  TimeData time;
  // 2N elements: network #1 nodes 1..N, then network #2 nodes 1..N.
  std::vector<Element> elements;
};

// Each reader fills its record and returns true, or returns false with a
// message of one or more lines (separated by '\n', without the leading
// blank of a report line) that says what is wrong and where.

// The input section of the modal report written by modan: N, [L], [C] and
// the line length.  A report that carries the verdict "RESPONSE CANNOT BE
// EVALUATED", or lacks one of its sections, is refused.
bool read_modal_report(std::string_view text, LineData& line, std::string& error);

// Replaces the values of `line` by those of matrix.tmp when that file
// describes the same line to the report's five digits (why and when:
// formats/modal_report.h); true when it did.
bool refine_from_matrix_file(std::string_view text, LineData& line);

// time.tmp: the time step (s), the number of steps and the printout
// interval, in free form.
bool read_time_file(std::string_view text, TimeData& time, std::string& error);

// network.tmp: 2n element records, checked for values the solver cannot use.
bool read_network_file(std::string_view text, int n, std::vector<Element>& elements, std::string& error);

// "NETWORK #e NODE k" for element index `slot` (0-based) of an n-conductor line.
std::string node_name(int slot, int n);

}  // namespace response
