// Test problems written as the package writes them: matrix.tmp through
// modan's analysis for modan.tmp, time.tmp and network.tmp in their
// layouts.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace response_test {

using Points = std::vector<std::pair<double, double>>;

// One element record; fields used by its kind as in network.tmp.
struct NetworkElement {
  int kind = 5;
  double a = 0, b = 0, c = 0;  // R | G | L,R,G | C,G,R | generator R
  int target = 0;
  Points points;
};
NetworkElement shorted();
NetworkElement open_end();
NetworkElement resistor(double r);
NetworkElement conductance(double g);
NetworkElement inductor(double l, double r = 0, double g = 0);
NetworkElement capacitor(double c, double g = 0, double r = 0);
NetworkElement generator(double r, Points emf);
NetworkElement nonlinear(Points curve);
NetworkElement interconnection(int node);

// A ramp from 0 at t0 to `volts` at t0 + rise.
Points ramp(double volts, double rise, double t0 = 0);

struct Line {
  int n = 1;
  std::vector<double> l, c;  // n x n by rows
  double length = 1;
};

std::string network_text(const std::vector<NetworkElement>& elements);
std::string time_text(double step, int steps, int interval);
std::string matrix_text(const Line& line);

// The modal report of `line`, as modan writes it.
std::string modal_report(const Line& line);

void write_file(const std::string& name, const std::string& text);
std::string read_file(const std::string& name);

}  // namespace response_test
