// The solver program from its problem files to its report.
#pragma once

#include <string>
#include <string_view>

namespace response {

enum ExitCode : int {
  kDone = 0,
  kBadInput = 1,     // a problem file is missing, malformed or not physical
  kFailed = 2,       // the computation could not be carried through
  kCannotWrite = 3,  // lresout.dat could not be written
};

struct Outcome {
  int code = kDone;
  std::string report;  // the whole of lresout.dat
};

// Computes the report from the texts of modan.tmp, time.tmp and network.tmp.
// `matrix_file`, the text of matrix.tmp or empty, refines the report's
// five-digit matrices when it describes the same line.
Outcome compute_report(std::string_view modal_report, std::string_view time_file, std::string_view network_file,
                       std::string_view matrix_file = {});

// Reads the problem files of the current directory (names in any case),
// writes lresout.dat whole and returns the exit code.
int run_response();

}  // namespace response
