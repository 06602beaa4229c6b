/*
 * Runs a test problem through ngspice and brings the line-end voltages back as curves over time.
 * run_spice writes the deck from spice_netlist, starts ngspice and hands the output text to
 * read_spice_output; SpiceRun::at then reads the curves at the times of another solver. The file
 * names are fixed, so two runs at once need separate working folders.
 */
#include "spice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "response/problem.h"
#include "spice/netlist.h"
#include "testing/run_program.h"

namespace response_test {

namespace {

// The test problem as the solver holds it, for the package's one SPICE
// writer.
response::Problem solver_problem(const Line& ln, const std::vector<NetworkElement>& elements) {
  response::Problem p;
  p.line.n = ln.n;
  for (int i = 0; i < ln.n; ++i)
    for (int j = 0; j < ln.n; ++j) {
      // The test matrix is packed n to a row, the solver's kMaxConductors to a row: for n = 2,
      // entry (1,0) moves from index 2 to index kMaxConductors.
      p.line.l[static_cast<std::size_t>(i * response::kMaxConductors + j)] =
          ln.l[static_cast<std::size_t>(i * ln.n + j)];
      p.line.c[static_cast<std::size_t>(i * response::kMaxConductors + j)] =
          ln.c[static_cast<std::size_t>(i * ln.n + j)];
    }
  p.line.length = ln.length;
  for (const NetworkElement& e : elements) {
    response::Element s;
    s.kind = e.kind;
    switch (e.kind) {
      case response::RESISTOR_R:
      case response::GENERATOR:
        s.r = e.a;
        break;
      case response::RESISTOR_G:
        s.g = e.a;
        break;
      case response::INDUCTOR:
        s.l = e.a, s.r = e.b, s.g = e.c;
        break;
      case response::CAPACITOR:
        s.c = e.a, s.g = e.b, s.r = e.c;
        break;
      default:
        break;
    }
    s.target = e.target;
    for (const auto& [x, y] : e.points) {
      s.x.push_back(x);
      s.y.push_back(y);
    }
    p.elements.push_back(std::move(s));
  }
  return p;
}

}  // namespace

// Times outside the computed range take the first or last value; a run without points gives 0.
double SpiceRun::at(std::size_t curve, double t) const {
  const auto& v = curves[curve];
  if (time.empty()) return 0;
  if (t <= time.front()) return v.front();
  if (t >= time.back()) return v.back();
  // The returns above leave t strictly inside the range, so i is at least 1 and time[i - 1] <= t <
  // time[i]. With times 0, 1, 3 and values 0, 2, 6, t = 2 gives i = 2 and 2 + 4 * 1 / 2 = 4.
  const std::size_t i = std::upper_bound(time.begin(), time.end(), t) - time.begin();
  const double t0 = time[i - 1], t1 = time[i];
  return t1 == t0 ? v[i] : v[i - 1] + (v[i] - v[i - 1]) * (t - t0) / (t1 - t0);
}

std::string spice_netlist(const Line& ln, const std::vector<NetworkElement>& elements, double stop, double max_step,
                          const std::string& output, double print_step) {
  response::Problem p = solver_problem(ln, elements);
  // Without a print step, the points ngspice computed.
  const double step = print_step > 0 ? print_step : max_step;
  p.time.step = step;
  // Rounding keeps a quotient just below a whole number from losing a step; 30 ns at 2.5 ps gives
  // 12000.
  p.time.steps = std::max(1L, std::lround(stop / step));
  p.time.interval = 1;
  spice::DeckOptions options;
  options.title = "lossless line in modal form";
  options.max_step = max_step;
  options.print_step = step;
  options.options = "reltol=1e-5 abstol=1e-12 vntol=1e-8 chgtol=1e-18 method=trap";
  options.ngspice_data = output;
  options.interpolate = print_step > 0;
  std::string deck, error;
  // A failed deck becomes a lone comment line holding the error; it names no output file, so
  // run_spice ends with ok false.
  if (!spice::write_deck(p, options, deck, error)) return "* " + error + "\n";
  return deck;
}

SpiceRun read_spice_output(const std::string& text, int n) {
  SpiceRun r;
  spice::Waveforms w;
  if (!spice::read_wrdata(text, w)) return r;
  r.time = w.time;
  // End 1 comes first, then end 2: for n = 3, conductor 1 of end 2 is curve 3.
  for (int e = 1; e <= 2; ++e)
    for (int j = 1; j <= n; ++j) {
      const int v = w.find("v(" + spice::end_node(e, j) + ")");
      if (v < 0) return SpiceRun{};
      r.curves.push_back(w.values[static_cast<std::size_t>(v)]);
    }
  r.ok = r.time.size() > 2;
  return r;
}

SpiceRun run_spice(const Line& line, const std::vector<NetworkElement>& elements, double stop, double max_step,
                   double print_step) {
  write_file("line.cir", spice_netlist(line, elements, stop, max_step, "spice.txt", print_step));
  // Without this, output left by an earlier run would pass for the result of a run that failed.
  std::remove("spice.txt");
  // ngspice's exit code is not 1 for every failure nor 0 for every success:
  // the output file tells.
  surge_testing::RunOptions options;
  options.with_errors = true;
  const surge_testing::RunResult run = surge_testing::run({"ngspice", "-b", "line.cir"}, options);
  SpiceRun r = read_spice_output(read_file("spice.txt"), line.n);
  // Set after reading, because read_spice_output returns a fresh SpiceRun; a failed run thus
  // carries its log too.
  r.log = "exit code " + std::to_string(run.status) + "\n" + run.output;
  return r;
}

}  // namespace response_test
