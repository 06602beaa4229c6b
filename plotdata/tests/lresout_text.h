// lresout.dat texts in the solver's layout, for the tests of trcgen.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace plotdata_test {

// The header lines: N in columns 23..25, the time step in 12..21, the
// steps in 41..46, the printout interval in 27..31.
inline std::string lresout_header(int n, double step, int steps, int interval) {
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "\r\n TIME-DOMAIN RESPONSE OF A LOSSLESS MULTICONDUCTOR TRANSMISSION LINE\r\n\r\n"
                " TRANSMISSION LINE HAS%3d SIGNAL CONDUCTORS\r\n"
                " TIME STEP %10.4E s  NUMBER OF STEPS%6d\r\n"
                " PRINTOUT MADE AFTER EVERY%5d STEPS\r\n\r\n",
                n, step, steps, interval);
  return buf;
}

// One block: the voltages of end 1 and end 2 (n each), then the currents.
inline std::string lresout_block(double time, const std::vector<double>& end1, const std::vector<double>& end2) {
  char buf[64];
  std::string s = " LINE VOLTAGES (V)\r\n";
  std::snprintf(buf, sizeof buf, " TIME %11.5E s\r\n", time);
  s += buf;
  for (std::size_t j = 0; j < end1.size(); ++j) {
    std::snprintf(buf, sizeof buf, "    COND. %zu", j + 1);
    s += buf;
  }
  s += "\r\n";
  for (const auto* end : {&end1, &end2}) {
    for (double v : *end) {
      std::snprintf(buf, sizeof buf, "%12.4E", v);
      s += buf;
    }
    s += end == &end1 ? "   END 1\r\n" : "   END 2\r\n";
  }
  s += " LINE CURRENTS (A)\r\n";
  for (int e = 1; e <= 2; ++e) {
    for (std::size_t j = 0; j < end1.size(); ++j) s += "  0.0000E+00";
    s += e == 1 ? "   END 1\r\n" : "   END 2\r\n";
  }
  return s + "\r\n";
}

// A whole file of `blocks` blocks where the voltage of end e, conductor j
// at block k is v(e, j, k) = (e == 1 ? 1 : -1) * (j + k / 1000).
inline double lresout_value(int e, int j, int k) { return (e == 1 ? 1 : -1) * (j + k / 1000.0); }

inline std::string lresout_file(int n, double step, int steps, int interval, int blocks) {
  std::string s = lresout_header(n, step, steps, interval);
  for (int k = 0; k < blocks; ++k) {
    std::vector<double> a, b;
    for (int j = 1; j <= n; ++j) {
      a.push_back(lresout_value(1, j, k));
      b.push_back(lresout_value(2, j, k));
    }
    s += lresout_block(k * step * interval, a, b);
  }
  return s;
}

}  // namespace plotdata_test
