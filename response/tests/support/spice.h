// The same problem as an ngspice netlist, written by the package's SPICE
// writer (spice/netlist.h): one lossless line per mode of the solver's
// modal decomposition, linear controlled sources between the modal and
// the conductor voltages and currents, the terminal elements as ordinary
// circuit elements.
#pragma once

#include <string>
#include <vector>

#include "problem_files.h"

namespace response_test {

struct SpiceRun {
  bool ok = false;
  std::string log;
  std::vector<double> time;
  // curves[e * n + j][i]: line end e, conductor j, output point i.
  std::vector<std::vector<double>> curves;
  // Linear interpolation of a curve at time t.
  double at(std::size_t curve, double t) const;
};

// The netlist of a transient to `stop` with steps of at most `max_step`
// (trapezoidal rule), the line-end voltages written to `output` at the
// multiples of `print_step` (of `max_step` without one), interpolated by
// ngspice (as a solver that prints every p steps would).
std::string spice_netlist(const Line& line, const std::vector<NetworkElement>& elements, double stop, double max_step,
                          const std::string& output, double print_step = 0);

// The output file of the netlist: time and the 2n line-end voltages per row.
SpiceRun read_spice_output(const std::string& text, int n);

// Runs ngspice in batch mode in the current directory.
SpiceRun run_spice(const Line& line, const std::vector<NetworkElement>& elements, double stop, double max_step,
                   double print_step = 0);

}  // namespace response_test
