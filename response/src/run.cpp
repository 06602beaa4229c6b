#include "response/run.h"

#include <functional>

#include "formats/file_names.h"
#include "platform/files.h"
#include "response/modal.h"
#include "response/problem.h"
#include "response/report.h"
#include "response/solver.h"

namespace response {

namespace {

// Computes the report into `text`.  With a `spill`, whenever text holds at
// least `chunk` bytes it is handed over and emptied, so that a long run
// streams through one small buffer.  Returns the exit code; when that is
// not kDone, `text` holds the error report and whatever was spilled before
// is to be dropped.
int build_report(std::string_view modal_report, std::string_view time_file, std::string_view network_file,
                 std::string_view matrix_file, std::string& text, std::size_t chunk,
                 const std::function<void(std::string&)>& spill) {
  std::string error;
  Problem p;
  if (!read_modal_report(modal_report, p.line, error) || !read_time_file(time_file, p.time, error) ||
      !read_network_file(network_file, p.line.n, p.elements, error)) {
    text = error_report(error);
    return kBadInput;
  }
  if (!matrix_file.empty()) refine_from_matrix_file(matrix_file, p.line);
  ModalLine modes;
  if (!compute_modes(p.line, modes, error)) {
    text = error_report(error);
    return kBadInput;
  }
  StepPlan plan;
  if (!plan_steps(p, modes, plan, error)) {
    text = error_report(error);
    return kBadInput;
  }
  Printed printed;
  if (!solve_to_resolution(p, modes, plan, printed, error)) {
    text = error_report(error);
    return kFailed;
  }
  printed.clear_rounding_noise();
  text = report_header(p, modes, plan);
  const int n = p.line.n;
  // Every block is ten lines of at most 12 N + 10 characters.
  const std::size_t block = 10 * (12 * static_cast<std::size_t>(n) + 10);
  text.reserve(text.size() + (spill ? chunk + block : printed.blocks() * block));
  for (std::size_t k = 0; k < printed.blocks(); ++k) {
    // Block k is printed at k p dt exactly.
    append_block(text, n, printed.sample(k, static_cast<double>(k * p.time.interval) * p.time.step));
    if (spill && text.size() >= chunk) spill(text);
  }
  return kDone;
}

}  // namespace

Outcome compute_report(std::string_view modal_report, std::string_view time_file, std::string_view network_file,
                       std::string_view matrix_file) {
  Outcome out;
  out.code = build_report(modal_report, time_file, network_file, matrix_file, out.report, 0, nullptr);
  return out;
}

int run_response() {
  std::string modal, time, network;
  std::string missing;
  if (!platform::read_whole_file(formats::kModalCopy, modal))
    missing = "MODAN.TMP";
  else if (!platform::read_whole_file(formats::kTimeFile, time))
    missing = "TIME.TMP";
  else if (!platform::read_whole_file(formats::kNetworkFile, network))
    missing = "NETWORK.TMP";
  std::string text;
  int code;
  // Written as it is computed into a temporary file renamed over
  // lresout.dat at the end, whatever the case of its name now.  The rename
  // makes the replacement atomic: a crash or a full disk leaves the old
  // report or the whole new one, never a part.  It is not flushed to the
  // disk: the report is derived data that the next run computes again from
  // the problem files, its reader takes it from the page cache right after
  // this program ends, and an fsync of megabytes of results costs more than
  // the whole computation (milliseconds, at times far more).  A power loss
  // within the kernel's write-back delay may leave an old or empty
  // lresout.dat, which running the solver again replaces.
  platform::FileReplacement file(formats::kResultFile);
  bool spilled = false;
  if (!missing.empty()) {
    code = kBadInput;
    text = error_report("THE FILE " + missing + " CANNOT BE READ");
  } else {
    std::string matrix;  // optional: see formats/modal_report.h
    if (!platform::read_whole_file(formats::kMatrixFile, matrix)) matrix.clear();
    // A chunk small enough to stay in the few pages it has touched.
    constexpr std::size_t kChunk = 1 << 14;
    code = build_report(modal, time, network, matrix, text, kChunk, [&](std::string& piece) {
      file.write(piece.data(), piece.size());
      piece.clear();
      spilled = true;
    });
  }
  if (code != kDone && spilled) file.discard();  // the error report alone
  if (!file.write(text.data(), text.size()) || !file.commit(platform::Durability::kUnsynced)) return kCannotWrite;
  return code;
}

}  // namespace response
