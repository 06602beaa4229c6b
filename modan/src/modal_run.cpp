#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "formats/modal_report.h"
#include "modan/modal_analysis.h"
#include "platform/files.h"

namespace modan {

namespace {

// MATRIX.TMP is a few kilobytes; reading stops after this much, as if the
// file ended there, so that no file can exhaust the memory.
constexpr std::size_t kMaxMatrixFile = std::size_t{64} << 20;

bool read_matrix_file(std::string& text) {
  std::FILE* f = platform::open_for_reading(kMatrixFile, "rb");
  if (f == nullptr) return false;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(f, &std::fclose);
  text.clear();
  char buf[65536];
  while (text.size() < kMaxMatrixFile) {
    const std::size_t want = std::min(sizeof buf, kMaxMatrixFile - text.size());
    const std::size_t got = std::fread(buf, 1, want, f);
    text.append(buf, got);
    if (got < want) break;
  }
  return std::ferror(f) == 0;
}

}  // namespace

std::string modal_report(const std::string_view* matrix_text) {
  ModalRun run;
  int status = kStatusOk;
  read_line_data(run, matrix_text, status);
  if (status <= 0) compute_modal_parameters(run, status);
  if (status == kStatusFatal) run.report.message(formats::kTerminated);
  if (status != kStatusOk) run.report.message(formats::kVerdict);
  return run.report.bytes();
}

int run_modan() {
  std::string text;
  const bool readable = read_matrix_file(text);
  const std::string_view view(text);
  const std::string report = modal_report(readable ? &view : nullptr);
  // Written whole (an old report of any case is replaced): a failed write
  // leaves the old file as it was, never a part of the new one.
  return platform::write_whole_file(kReportFile, report) ? 0 : 1;
}

int run_out_of_memory() {
  try {
    Report report;
    report.empty(2);
    report.text(formats::kModalTitle);
    report.empty(2);
    report.message("NOT ENOUGH MEMORY: THE MODAL ANALYSIS COULD NOT BE COMPUTED");
    report.message(formats::kTerminated);
    report.message(formats::kVerdict);
    if (platform::write_whole_file(kReportFile, report.bytes())) return 0;
  } catch (const std::bad_alloc&) {
  }
  platform::remove_file(kReportFile);
  return 1;
}

}  // namespace modan
