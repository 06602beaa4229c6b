// time.tmp and the saved *.tim: the time parameters of a run, three CR LF
// lines: the time step in seconds ("%12.8e", three-digit exponent), the
// number of steps and the printout interval ("%7d" each).  Read in free
// form by menu's import and by the solver, both through read_time_values,
// each with its own checks of the values.
#pragma once

#include <string>
#include <string_view>

namespace formats {

std::string time_file_text(double step_seconds, int steps, int interval);

// The three values in the order they stand; `count` says how many were
// read before one was missing or not a number (the step) or not an
// integer (the two counts).  The values past `count` are 0.
struct TimeValues {
  int count = 0;
  double step = 0;
  long steps = 0;
  long interval = 0;
};
TimeValues read_time_values(std::string_view text);

}  // namespace formats
