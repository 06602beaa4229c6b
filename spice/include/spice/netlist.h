// The line as a SPICE subcircuit, and a whole problem as a SPICE deck, for
// ngspice, Xyce and the other simulators of the SPICE family.
//
// The subcircuit is the solver's own model of the line: the modal
// decomposition of response/modal.h, in double precision.  Each mode is
// one lossless transmission line (a T element) between the two ends; at
// each end the modal voltages are sums of the conductor voltages, built by
// voltage-controlled current sources (G) into 1 ohm and put on the mode's
// line by a voltage-controlled voltage source (E), and each conductor
// draws the sum of the modal currents through current-controlled current
// sources (F) that sense them.  Only linear controlled sources,
// so any simulator takes it, at any of the package's 1 to 9 conductors.
// The modal voltages are scaled to the size of conductor voltages (each
// column of Tv of unit length), which keeps the modal impedances near the
// line's own.
//
// Pins, in this order: end 1 conductors 1..N, end 2 conductors 1..N, the
// reference conductor.  Every conductor pin is tied to the reference by
// 1e12 ohm, so that an open line end has a path for the simulator's
// operating point (a leak of 1e-12 of a 1 ohm load).
//
// The deck puts the subcircuit between the two terminal networks, each
// element as an ordinary circuit element with the topology of the solver:
// a generator is its EMF (PWL, held at its first value before its first
// time and at its last after its last) in series with R; an inductor is R
// in series with L, G across that branch; a capacitor is C parallel with
// G, R in series with the pair; a nonlinear resistor is the table of its
// curve, the current against the voltage, continued far beyond its end
// points with the end segments' slopes, written for ngspice as a B source
// with a pwl table, I=pwl(V(node), v1, i1, ...) (Xyce and LTspice spell the
// same table table(); ngspice's own G TABLE rounds the corners of a curve
// over a tenth of its segments); an interconnection joins two conductor
// ends through a 0 V source.  The transient starts with the line at rest, as the
// solver's does: from the simulator's operating point where that is rest
// (every EMF and every curve's current 0 at t = 0), else from the initial
// conditions (uic), when a simulator writes no point at t = 0.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "response/problem.h"

namespace spice {

// A name that every simulator takes as a subcircuit name: the letters,
// digits and underscores of `wanted`, the rest as underscores, starting
// with a letter ("line_" is put in front of anything else); "line" when
// nothing is left.
std::string subcircuit_name(std::string_view wanted);

// The subcircuit NAME of the line, from ".subckt" to ".ends", with a
// comment block of its pins and modes.  False with a message when the
// line's matrices are not positive definite.
bool write_subcircuit(const response::LineData& line, const std::string& name, std::string& out, std::string& error);

struct DeckOptions {
  std::string title = "surge problem";  // the deck's first line
  std::string name = "line";            // the subcircuit's name
  // The longest internal step of the simulator; 0: a tenth of the
  // problem's time step.
  double max_step = 0;
  // Times of the written results; 0: every printout interval of the
  // problem.
  double print_step = 0;
  // The simulator's accuracy options (an .options line).
  std::string options = "method=trap reltol=1e-6 abstol=1e-12 vntol=1e-9 chgtol=1e-18";
  // Empty: the results are asked for with .print tran, which every
  // simulator of the family reads.  Otherwise an ngspice .control block
  // runs the transient and writes the line-end voltages to this file as
  // columns (wrdata: time, then each voltage) at every point it computed.
  std::string ngspice_data;
  // With ngspice_data: the points at the multiples of the print step
  // instead (.options interp), as a solver that prints every p steps
  // would write them.  ngspice's interpolated values lag behind its own
  // points by up to one step, so that this costs accuracy where the
  // voltages change fast.
  bool interpolate = false;
};

// The whole problem: the subcircuit, an instance of it between the line
// ends end1_1..end1_N and end2_1..end2_N (reference: node 0), both
// networks, the transient to the problem's last step and the line-end
// voltages, end 1 conductors 1..N then end 2.  False with a message when
// the line is not physical or an element cannot be written.
bool write_deck(const response::Problem& problem, const DeckOptions& options, std::string& out, std::string& error);

// The node of line end e (1, 2), conductor j (1..N) in the deck.
std::string end_node(int e, int j);

// Results read back from a simulator: the times and one curve per
// variable.
struct Waveforms {
  std::vector<std::string> names;  // as the simulator writes them, lower case
  std::vector<double> time;
  std::vector<std::vector<double>> values;  // values[variable][point]

  // The variable of this name (lower case), -1 when there is none.
  int find(std::string_view name) const;
  // Variable `v` at time t, linear between the points, held beyond them.
  double at(int v, double t) const;
};

// The file an ngspice_data deck writes (wrdata with vector names): false
// when it holds no row.
bool read_wrdata(std::string_view text, Waveforms& out);

// The table that `.print tran` writes on the standard output of a
// simulator that prints it as gnucap does: a header "#Time v(x) ..." and
// one row a point, numbers with SPICE scale factors ("500.p", "2.5m").
// False when there is no such table.
bool read_print_table(std::string_view text, Waveforms& out);

// An ASCII raw file ("ngspice -b -r FILE" with SPICE_ASCIIRAWFILE=1, or
// another simulator's ASCII raw output) of a transient: false when it is
// not one.
bool read_ascii_raw(std::string_view text, Waveforms& out);

}  // namespace spice
