// The measuring read-out of trcview parsed back from the screen, for the
// tests that check it against the plot data: "t = 12.35 ns   v2 end 1 =
// 67.51 mV", and with two cursors "   dt = ...   dv = ..." after it.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "formats/si_number.h"

namespace plotter {

struct Readout {
  bool ok = false;  // the row holds a read-out
  double t = 0, v = 0, dt = 0, dv = 0;
  std::string name;
  bool two = false;  // dt and dv were read
};

// "12.35 ns" (the micro sign of the screen for micro) in SI units.
inline double shown_value(const std::string& text) {
  const std::size_t blank = text.find(' ');
  std::string number = text.substr(0, blank);
  const std::string unit = text.substr(blank + 1);
  if (unit.size() == 2) number.push_back(unit[0] == '\xE6' ? 'u' : unit[0]);
  double v = NAN;
  EXPECT_TRUE(formats::parse_si_number(number, "", v)) << text;
  return v;
}

// Row R-1 as a test reads it (cells never written may come as NULs).
inline Readout parse_readout(std::string row) {
  for (char& c : row)
    if (c == '\0') c = ' ';
  static const std::regex form(R"(^t = (\S+ \S+) +(.+?) = (\S+ \S+)(?: +dt = (\S+ \S+) +dv = (\S+ \S+))? *$)");
  std::smatch m;
  Readout r;
  if (!std::regex_match(row, m, form)) return r;
  r.ok = true;
  r.t = shown_value(m[1]);
  r.name = m[2];
  r.v = shown_value(m[3]);
  if (m[4].matched) {
    r.two = true;
    r.dt = shown_value(m[4]);
    r.dv = shown_value(m[5]);
  }
  return r;
}

}  // namespace plotter
