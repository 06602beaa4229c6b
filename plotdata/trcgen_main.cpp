// trcgen: lresout.dat to the plot files, every curve.  No arguments; what
// went wrong is shown on the screen and in the files, and the exit code is
// 0 but when memory runs out (1, with a message on the error output).
#include "platform/program.h"
#include "plotdata/programs.h"

int main() { return platform::run_program_main("trcgen", plotdata::run_trcgen); }
