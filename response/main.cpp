// response: the time-domain solver.  Runs in the current directory under
// the caller's working box; it never touches the terminal and tells its
// outcome only through lresout.dat and the exit code.
#include "response/run.h"

int main() { return response::run_response(); }
