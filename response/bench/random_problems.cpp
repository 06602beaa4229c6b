// Writes random realistic problems, one folder each, as the package's
// menu leaves them for the solver: modan.tmp (modan's report), matrix.tmp,
// time.tmp and network.tmp.
//
// Lines of 1 to 9 coupled conductors, 5 cm to 1 m, of the impedances and
// couplings of printed-circuit and cable buses; generators with edges of
// 50 ps to 1 ns (one in six faster, down to 1 ps, and one in ten switched
// on at t = 0), pulses and ramps of several points; every element kind at
// either end (resistors, conductances, inductors and capacitors with their
// series and parallel parts, shorts, opens, clamps, diodes and zener
// curves, interconnections); time steps of 2 to 20 ps and runs of 1000 to
// 32767 steps printed every 1, 2, 5 or 10 steps.
//
// Usage: random_problems FOLDER [COUNT [SEED]]   (100 problems, seed 1)
// The same count and seed give the same problems on every machine.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "support/problem_files.h"

using namespace response_test;

namespace {

class Draw {
 public:
  explicit Draw(unsigned seed) : engine_(seed) {}
  // Uniform in [a, b), and log-uniform in [a, b).
  double uniform(double a, double b) { return a + (b - a) * unit(); }
  double log_uniform(double a, double b) { return a * std::pow(b / a, unit()); }
  // An integer in [a, b].
  int integer(int a, int b) { return a + static_cast<int>(unit() * (b - a + 1)) % (b - a + 1); }
  bool chance(double p) { return unit() < p; }

 private:
  // Doubles from the engine's bits alone: the library's distributions
  // differ between implementations.
  double unit() { return static_cast<double>(engine_() >> 11) * 0x1p-53; }
  std::mt19937_64 engine_;
};

Line random_line(Draw& d, int n) {
  Line ln{n, std::vector<double>(n * n), std::vector<double>(n * n), d.log_uniform(0.05, 1.0)};
  const double l0 = d.uniform(2e-7, 5e-7), kl = d.uniform(0.05, 0.45);
  const double c0 = d.uniform(6e-11, 1.6e-10), kc = d.uniform(0.03, 0.3);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int gap = std::abs(i - j);
      const double spread = 1 + 0.15 * std::sin(1.7 * i + 0.3 * j);  // not all conductors alike
      ln.l[i * n + j] = gap == 0 ? l0 * spread : l0 * std::pow(kl, gap);
      ln.c[i * n + j] = gap == 0 ? c0 * spread : -c0 * std::pow(kc, gap) * 0.8;
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < i; ++j) {
      ln.l[i * n + j] = ln.l[j * n + i] = (ln.l[i * n + j] + ln.l[j * n + i]) / 2;
      ln.c[i * n + j] = ln.c[j * n + i] = (ln.c[i * n + j] + ln.c[j * n + i]) / 2;
    }
  return ln;
}

Points random_emf(Draw& d) {
  const double volts = d.uniform(1, 5) * (d.chance(0.2) ? -1 : 1);
  double rise = d.log_uniform(5e-11, 1e-9);
  if (d.chance(1.0 / 6)) rise = d.log_uniform(1e-12, 5e-11);
  const double t0 = d.chance(0.5) ? 0 : d.uniform(0, 2e-9);
  if (d.chance(0.1)) return {{0, volts}, {1e-6, volts}};  // switched on at t = 0
  switch (d.integer(0, 2)) {
    case 0:
      return ramp(volts, rise, t0);
    case 1: {  // a trapezoidal pulse
      const double width = d.log_uniform(5e-10, 5e-9), fall = rise * d.uniform(0.5, 2);
      return {{t0, 0}, {t0 + rise, volts}, {t0 + rise + width, volts}, {t0 + rise + width + fall, 0}};
    }
    default: {  // a staircase of several edges
      Points p{{t0, 0}};
      double t = t0, v = 0;
      const int edges = d.integer(2, 5);
      for (int k = 0; k < edges; ++k) {
        t += rise * d.uniform(0.7, 1.3);
        v = volts * d.uniform(-1, 1);
        p.push_back({t, v});
        t += d.log_uniform(2e-10, 3e-9);
        p.push_back({t, v});
      }
      return p;
    }
  }
}

Points random_curve(Draw& d) {
  const double knee = d.uniform(0.4, 1.5), on = d.uniform(1, 20), off = 1e5;
  switch (d.integer(0, 2)) {
    case 0:  // a clamp to both rails
      return {{-knee - 10, -10 / on - knee / off},
              {-knee, -knee / off},
              {knee, knee / off},
              {knee + 10, 10 / on + knee / off}};
    case 1:  // a diode
      return {{-10, -10 / off}, {knee, knee / off}, {knee + 10, 10 / on}};
    default: {  // a zener
      const double z = d.uniform(2, 5);
      return {{-z - 10, -10 / on}, {-z, -z / off}, {knee, knee / off}, {knee + 10, 10 / on}};
    }
  }
}

NetworkElement random_element(Draw& d, int node, const std::vector<NetworkElement>& end, bool generators) {
  // An interconnection to a lower node that holds an element of its own.
  std::vector<int> targets;
  for (int m = 0; m < node; ++m)
    if (end[m].kind != 9) targets.push_back(m + 1);
  const double z = d.log_uniform(5, 500);
  switch (d.integer(0, generators ? 10 : 9)) {
    case 0:
      return resistor(z);
    case 1:
      return conductance(1 / z);
    case 2:
      return capacitor(d.log_uniform(5e-13, 2e-11), d.chance(0.3) ? 1 / d.log_uniform(1e2, 1e5) : 0,
                       d.chance(0.5) ? d.log_uniform(0.5, 50) : 0);
    case 3:
      return inductor(d.log_uniform(1e-9, 1e-7), d.chance(0.5) ? d.log_uniform(0.5, 50) : 0,
                      d.chance(0.3) ? 1 / d.log_uniform(1e2, 1e5) : 0);
    case 4:
      return open_end();
    case 5:
      return d.chance(0.5) ? shorted() : resistor(z);
    case 6:
    case 7:
      return nonlinear(random_curve(d));
    case 8:
      if (!targets.empty()) return interconnection(targets[d.integer(0, static_cast<int>(targets.size()) - 1)]);
      return resistor(z);
    case 9:
      return resistor(d.log_uniform(20, 200));
    default:
      return generator(d.chance(0.1) ? 0 : d.log_uniform(5, 100), random_emf(d));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: random_problems FOLDER [COUNT [SEED]]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const int count = argc > 2 ? std::atoi(argv[2]) : 100;
  const unsigned seed = argc > 3 ? static_cast<unsigned>(std::atol(argv[3])) : 1;
  mkdir(folder.c_str(), 0755);
  Draw d(seed);
  const int runs[] = {1000, 2000, 5000, 9999, 20000, 32767};
  const int intervals[] = {1, 2, 5, 10};
  for (int k = 0; k < count; ++k) {
    const int n = d.integer(1, 9);
    const Line line = random_line(d, n);
    std::vector<NetworkElement> elements;
    for (int e = 0; e < 2; ++e) {
      std::vector<NetworkElement> end;
      for (int j = 0; j < n; ++j)
        end.push_back(e == 0 && j == 0 ? generator(d.chance(0.1) ? 0 : d.log_uniform(5, 100), random_emf(d))
                                       : random_element(d, j, end, e == 0 || d.chance(0.2)));
      elements.insert(elements.end(), end.begin(), end.end());
    }
    const double step = d.log_uniform(2e-12, 2e-11);
    const int steps = runs[d.integer(0, 5)], interval = intervals[d.integer(0, 3)];
    char name[32];
    std::snprintf(name, sizeof name, "/%03d", k + 1);
    const std::string dir = folder + name;
    mkdir(dir.c_str(), 0755);
    write_file(dir + "/matrix.tmp", matrix_text(line));
    write_file(dir + "/modan.tmp", modal_report(line));
    write_file(dir + "/time.tmp", time_text(step, steps, interval));
    write_file(dir + "/network.tmp", network_text(elements));
  }
  return 0;
}
