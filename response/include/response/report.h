// lresout.dat: the solver's report for people, whose result blocks the
// plot-data program reads by fixed columns:
//   the first line with "LINE HAS": N in columns 23..25;
//   the next line with "TIME STEP": the time step in columns 12..21 and the
//     number of steps in columns 41..46;
//   the next line with "PRINTOUT MADE": the printout interval in 27..31;
//   one block per printed time, opened by "LINE VOLTAGES (V)": two lines
//     later the voltages of line end 1, then those of line end 2, conductor
//     j in columns 12j-11..12j.
// The currents follow each voltage block under their own heading.  Lines
// end in CR LF.
#pragma once

#include <string>

#include "response/modal.h"
#include "response/problem.h"
#include "response/solver.h"

namespace response {

// Heading, line data, both networks and the run parameters.
std::string report_header(const Problem& problem, const ModalLine& modes, const StepPlan& plan);

// One result block (voltages, then currents) appended to `out`.
void append_block(std::string& out, int n, const Sample& sample);

// A report that says why no response was computed (message lines split at '\n').
std::string error_report(const std::string& message);

}  // namespace response
