// response: the time-domain solver.  Runs in the current directory under
// the caller's working box; it never touches the terminal and tells its
// outcome only through lresout.dat and the exit code.
#include <new>

#include "formats/file_names.h"
#include "platform/files.h"
#include "response/report.h"
#include "response/run.h"

namespace {

constexpr const char* kNoMemory = "THERE IS NOT ENOUGH MEMORY FOR THIS COMPUTATION";

// The memory of the computation is given back by the time this runs; the
// unfinished report has gone with it.  When even the message cannot be
// written, no earlier result is left to pass for this one.
int out_of_memory() {
  try {
    if (platform::write_whole_file(formats::kResultFile, response::error_report(kNoMemory),
                                   platform::Durability::kUnsynced))
      return response::kFailed;
  } catch (const std::bad_alloc&) {
  }
  platform::remove_file(formats::kResultFile);
  return response::kFailed;
}

}  // namespace

int main() {
  try {
    return response::run_response();
  } catch (const std::bad_alloc&) {
    return out_of_memory();
  }
}
