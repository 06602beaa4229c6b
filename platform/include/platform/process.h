// Starting the package's other programs.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Starts `program` ("modan.exe" means the program modan) from the folder
// that holds the running program's own executable -- never a PATH search,
// never the current directory -- with `argument` split at blanks into
// arguments as the C start-up code did (" " gives none).  The environment
// (with the shared video memory) and the current directory are inherited.
// The console is suspended while the child runs.  Waits for the child.
// Returns 0 when the child ran and ended, 2 when the program is not found,
// another non-zero error code when it could not be started.
int run_program(const std::string& program, const std::string& argument);

// run_program with the folder to look in given explicitly.
int run_program_from(const std::string& folder, const std::string& program, const std::string& argument);

// The path of the package's program `program` in `folder`, found as
// run_program finds it (a bare name, ".exe" dropped, the case of the name
// not minding, an ordinary executable file), into `path`; 0 when found,
// else one of the error codes below.
int find_program(const std::string& folder, const std::string& program, std::string& path);

// Replaces the running process by the package's program `program` from
// the running executable's own folder, found as run_program finds it,
// with `args` as its arguments; the environment and the current
// directory stay.  Returns only when it cannot, with the error code.
int exec_program(const std::string& program, const std::vector<std::string>& args);

// How a program started by run_program_in ended.
struct ProgramExit {
  int error = 0;   // 0 when it was started; else an error code below
  int code = 0;    // its exit code, when it ended by itself
  int signal = 0;  // the signal that ended it, else 0
  bool ok() const { return error == 0 && signal == 0 && code == 0; }
};

// Runs the package's program `program`, found as run_program finds it in
// the running executable's own folder, with `args` as its arguments and
// the folder `dir` as its current directory, its standard input empty
// (/dev/null), the environment and the standard output and error
// inherited; waits for it.  Nothing of the calling process changes (its
// current directory, its signal handlers, the console), so that several
// threads may run programs at once, each in a folder of its own.
ProgramExit run_program_in(const std::string& dir, const std::string& program,
                           const std::vector<std::string>& args = {});

// The processors this process may run on (its affinity, which a batch
// system such as Slurm sets), at least 1.
int available_cores();

// Whether the standard error is a terminal: where a command may draw a
// progress bar.
bool stderr_is_terminal();

// The error codes run_program returns, with their DOS numbers.
inline constexpr int kErrFileNotFound = 2;  // no such program
inline constexpr int kErrPathNotFound = 3;  // a name with a folder part or ".."
inline constexpr int kErrAccessDenied = 5;  // not executable
inline constexpr int kErrNoMemory = 8;      // no process could be made
inline constexpr int kErrBadFormat = 11;    // not a program this system runs
inline constexpr int kErrGeneral = 31;      // any other failure to start

// The command tail of `argument` as the program receives it: count byte,
// characters, carriage return (for inspection in tests).
std::string command_tail(const std::string& argument);
// `argument` split at blanks (and tabs) into arguments.
std::vector<std::string> split_command_tail(const std::string& argument);

// Folder of the running executable (no trailing slash).
std::string executable_dir();

}  // namespace platform
