// time.tmp and the saved *.tim: the time parameters of a run, three CR LF
// lines: the time step in seconds ("%12.8e", three-digit exponent), the
// number of steps and the printout interval ("%7d" each).  Read in free
// form by menu's import and by the solver.
#pragma once

#include <string>

namespace formats {

std::string time_file_text(double step_seconds, int steps, int interval);

}  // namespace formats
