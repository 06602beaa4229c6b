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
