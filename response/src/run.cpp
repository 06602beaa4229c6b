#include "response/run.h"

#include "platform/files.h"
#include "response/modal.h"
#include "response/problem.h"
#include "response/report.h"
#include "response/solver.h"

namespace response {

Outcome compute_report(std::string_view modal_report, std::string_view time_file,
                       std::string_view network_file, std::string_view matrix_file) {
  Outcome out;
  std::string error;
  Problem p;
  if (!read_modal_report(modal_report, p.line, error) || !read_time_file(time_file, p.time, error) ||
      !read_network_file(network_file, p.line.n, p.elements, error)) {
    out.code = kBadInput;
    out.report = error_report(error);
    return out;
  }
  if (!matrix_file.empty()) refine_from_matrix_file(matrix_file, p.line);
  ModalLine modes;
  if (!compute_modes(p.line, modes, error)) {
    out.code = kBadInput;
    out.report = error_report(error);
    return out;
  }
  StepPlan plan;
  if (!plan_steps(p, modes, plan, error)) {
    out.code = kBadInput;
    out.report = error_report(error);
    return out;
  }
  std::string text = report_header(p, modes, plan);
  const int n = p.line.n;
  // Every block is ten lines of at most 12 N + 10 characters.
  text.reserve(text.size() + static_cast<std::size_t>(p.time.steps / p.time.interval + 1) *
                                 (10 * (12 * static_cast<std::size_t>(n) + 10)));
  const bool ok = simulate(p, modes, plan, [&](const Sample& s) { append_block(text, n, s); }, error);
  if (!ok) {
    out.code = kFailed;
    out.report = error_report(error);
    return out;
  }
  out.report = std::move(text);
  return out;
}

int run_response() {
  std::string modal, time, network;
  std::string missing;
  if (!platform::read_whole_file("modan.tmp", modal)) missing = "MODAN.TMP";
  else if (!platform::read_whole_file("time.tmp", time)) missing = "TIME.TMP";
  else if (!platform::read_whole_file("network.tmp", network)) missing = "NETWORK.TMP";
  Outcome out;
  if (!missing.empty()) {
    out.code = kBadInput;
    out.report = error_report("THE FILE " + missing + " CANNOT BE READ");
  } else {
    std::string matrix;  // optional: the line as typed, when it is this line
    if (!platform::read_whole_file("matrix.tmp", matrix)) matrix.clear();
    out = compute_report(modal, time, network, matrix);
  }
  // Replaces lresout.dat whatever the case of its name now.  The rename
  // still makes the replacement atomic: a crash or a full disk leaves the
  // old report or the whole new one, never a part.  It is not flushed to
  // the disk: the report is derived data that the next run computes again
  // from the problem files, its reader takes it from the page cache right
  // after this program ends, and an fsync of megabytes of results costs
  // more than the whole computation (milliseconds, at times far more).  A
  // power loss within the kernel's write-back delay may leave an old or
  // empty lresout.dat, which running the solver again replaces.
  if (!platform::write_whole_file("lresout.dat", out.report, platform::Durability::kUnsynced))
    return kCannotWrite;
  return out.code;
}

}  // namespace response
