// `surge` without a command: what the launcher of the package does.

#include <unistd.h>

#include <climits>
#include <string>

#include "commands.h"
#include "platform/files.h"
#include "platform/process.h"

namespace cli {

namespace {

std::string current_folder() {
  char buf[PATH_MAX];
  return ::getcwd(buf, sizeof buf) ? std::string(buf) : std::string(".");
}

}  // namespace

int launch_menu() {
  // Every problem step writes its files here: a folder that takes none
  // (no right to write, a full disk) is named before the screen is taken
  // over.
  if (!platform::current_folder_writable()) warning("", "the work folder cannot be written: " + current_folder());
  // The package's programs are the ones beside this one, never those on
  // PATH: in an install bin/surge is a link to lib/surge/surge.
  const int e = platform::exec_program("menu", {});
  return error("", e == platform::kErrFileNotFound
                       ? "the package's main program is missing: " + platform::executable_dir() + "/menu"
                       : "the package's main program cannot be started: " + platform::executable_dir() + "/menu");
}

}  // namespace cli
