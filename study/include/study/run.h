// One problem run as the F3 dialogue runs it: its working files written
// into a folder, the modal analysis (when the line is given by its
// matrices) and the solver run there as the package's own programs, found
// beside the running program, never on PATH.
#pragma once

#include <string>
#include <vector>

#include "study/problem.h"

namespace study {

struct RunOutcome {
  bool ok = false;       // lresout.dat holds a result
  bool lasting = false;  // a failure of the problem itself: it fails again when run again
  bool stopped = false;  // a program was ended by a signal while a stop was asked for
  std::string error;     // why not, in plain words
};

// Writes `files` into `folder` (made for the run, empty), runs the
// programs there and leaves their files beside them: modan.dat and
// modan.tmp, lresout.dat.  Callable from several threads at once, each
// with its own folder.
RunOutcome run_in_folder(const WorkingFiles& files, const std::string& folder);

// The line-end voltages of a result at their peaks: for each of the 2N
// voltages (end 1 conductors 1..N, then end 2), the printed value of
// largest magnitude (the first, where several are as large) and the
// printed time of it, as the result prints them.
struct Peaks {
  std::vector<std::string> value, time;
};
bool read_peaks(const std::string& result_file, Peaks& out, std::string& error);

// `surge solve`: the problem run in a scratch folder inside `dir` (made
// when missing), then dir/lresout.dat, as the dialogue's run of the same
// problem leaves it, and dir/result.csv, as `surge csv` writes it.  A run
// whose solver refuses the problem still leaves its lresout.dat, which
// says why; false with the message then, and when anything fails.
bool solve_problem(const Problem& p, const std::string& dir, std::string& error);

// The folder a problem's results go to when none is given: beside the
// problem file, named after it (data/ribbon.toml: data/ribbon).
std::string default_output(const Problem& p);

}  // namespace study
