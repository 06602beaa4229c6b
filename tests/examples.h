// The example problems that come with the package (data/), defined here
// once: the files of each as the package writes them, and the same
// problem for ngspice.
#pragma once

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "fieldsolver/line_parameters.h"
#include "formats/geometry_file.h"
#include "formats/matrix_file.h"
#include "support/problem_files.h"

namespace examples {

using response_test::Line;
using response_test::NetworkElement;
using response_test::Points;

// A value as the network table holds it: single precision.
inline double single(double v) { return static_cast<double>(static_cast<float>(v)); }

struct Example {
  std::string name;                      // the files are name.lcN, name.evN, name.tim, name.nwN
  Line line;                             // [L] in H/m, [C] in F/m, by rows
  std::vector<NetworkElement> elements;  // network #1 nodes 1..N, then network #2
  double step;                           // s
  int steps;
  int interval;

  int n() const { return line.n; }
  std::string file(const std::string& kind) const {
    const bool counted = kind == "lc" || kind == "ev" || kind == "nw";
    return name + "." + kind + (counted ? std::to_string(n()) : "");
  }
  // Every file of the example, by name, as the package writes it.
  std::map<std::string, std::string> files() const {
    return {
        {file("lc"), formats::line_file_text(n(), line.l.data(), line.c.data())},
        {file("ev"), response_test::modal_report(line)},
        {file("tim"), response_test::time_text(step, steps, interval)},
        {file("nw"), response_test::network_text(elements)},
    };
  }
};

// A matrix whose element (i, j) depends on |i - j| only, in `unit` per metre.
inline std::vector<double> banded(int n, const std::vector<double>& by_distance, double unit) {
  std::vector<double> m(static_cast<std::size_t>(n * n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) m[static_cast<std::size_t>(i * n + j)] = by_distance[std::abs(i - j)] * unit;
  return m;
}

inline NetworkElement generator(double r, const Points& emf) {
  Points p;
  for (const auto& [t, e] : emf) p.push_back({single(t), single(e)});
  return response_test::generator(single(r), p);
}
inline NetworkElement resistor(double r) { return response_test::resistor(single(r)); }
inline NetworkElement capacitor(double c) { return response_test::capacitor(single(c)); }
inline NetworkElement nonlinear(const Points& curve) {
  Points p;
  for (const auto& [v, i] : curve) p.push_back({single(v), single(i)});
  return response_test::nonlinear(p);
}

// One conductor of 50 ohm, 1 m, ended in 50 ohm at both ends: a 1 V step
// of 1 ns rise arrives as 0.5 V after 5 ns, and nothing comes back.
inline Example matched() {
  return {"matched", Line{1, {250e-9}, {100e-12}, 1.0}, {generator(50, {{0, 0}, {1e-9, 1}}), resistor(50)}, 1e-10, 300,
          2};
}

// Three wires of a flat ribbon cable (1.27 mm pitch, 0.32 mm wire in PVC)
// 1 mm above a ground plane, 1 m long, every end in 100 ohm: wire 1 is
// driven with a 1 V step of 1 ns rise, wires 2 and 3 pick up near-end and
// far-end crosstalk.  The line is its cross-section's, as surge line makes
// it from data/ribbon-section.toml.  The insulation adds more to the
// mutual capacitances than to the self ones, so the modes travel at
// different speeds.
inline Line line_of_section(const std::string& file, double length) {
  formats::CrossSection s;
  std::string why;
  if (!formats::read_geometry_file(std::string(SURGE_SOURCE_DIR) + "/data/" + file, s, why)) return {};
  const fieldsolver::LineParameters p = fieldsolver::solve_line(s);
  return Line{p.n, p.l, p.c, length};
}

inline Example ribbon() {
  return {
      "ribbon",
      line_of_section("ribbon-section.toml", 1.0),
      {generator(100, {{0, 0}, {1e-9, 1}}), resistor(100), resistor(100), resistor(100), resistor(100), resistor(100)},
      5e-11,
      800,
      1};
}

// The clamp at the receiver of the driven bus line: diodes to the
// reference and to a 5 V rail (-0.7 V and 5.7 V), through the origin.
inline const Points kBusClamp{{-5, -2}, {-0.7, -1e-3}, {0, 0}, {5.7, 1e-3}, {10, 2}};

// A bus of nine lines on a board, 0.5 m: line 5 is driven through 25 ohm
// with a 5 V pulse of 10 ns; its receiver is clamped, the others are
// receivers of 5 pF, and the idle drivers hold their lines with 50 ohm.
inline Example bus() {
  std::vector<NetworkElement> e;
  for (int j = 1; j <= 9; ++j)
    e.push_back(j == 5 ? generator(25, {{0, 0}, {1e-9, 5}, {10e-9, 5}, {11e-9, 0}}) : resistor(50));
  for (int j = 1; j <= 9; ++j) e.push_back(j == 5 ? nonlinear(kBusClamp) : capacitor(5e-12));
  return {"bus",
          Line{9, banded(9, {400, 100, 40, 20, 10, 6, 4, 3, 2}, 1e-9),
               banded(9, {110, -22, -5, -2, -1, -0.5, -0.5, -0.5, -0.5}, 1e-12), 0.5},
          e,
          5e-11,
          600,
          2};
}

inline std::vector<Example> all() { return {matched(), ribbon(), bus()}; }

}  // namespace examples
