// The modal analysis program: reads the line from MATRIX.TMP, checks it,
// computes its modes and writes everything it has to say into the report
// modan.dat.
//
// Matrices of the line are 9 x 9 single-precision arrays stored by
// columns: element (i, j), counting from 1, at index (j - 1) 9 + i - 1;
// only the leading n x n block is used.
#pragma once

#include <string>
#include <string_view>

#include "formats/file_names.h"
#include "formats/limits.h"

namespace modan {

using formats::kMaxConductors;
inline constexpr int kLd = kMaxConductors;  // leading dimension of every line matrix

// The file names of the program: the line it reads, the report it writes.
using formats::kMatrixFile;
inline constexpr const char* kReportFile = formats::kModalReport;

// Everything the input step hands to the computation.
struct LineData {
  int n = 0;            // number of signal conductors
  float l[81] = {};     // [L], H/m
  float c[81] = {};     // [C], F/m
  float length = 0.0f;  // m

  float& L(int i, int j) { return l[(j - 1) * kLd + (i - 1)]; }
  float& C(int i, int j) { return c[(j - 1) * kLd + (i - 1)]; }
};

// The report as it is written: lines of text ending in CR LF.
class Report {
 public:
  // `count` lines with no characters at all.
  void empty(int count = 1);
  // A heading or any line written as it stands.
  void text(std::string_view line);
  // A message line: one blank, then the text.
  void message(std::string_view text);
  // One line of `count` number fields; element k is values[k * stride].
  void numbers(const float* values, int count, int stride = 1);
  void numbers(const double* values, int count);
  // The rows 1..n of an n x n matrix with leading dimension kLd.
  void matrix(const float* a, int n);

  const std::string& bytes() const { return bytes_; }

 private:
  void end_line();
  std::string bytes_;
};

// One run of the program: the line data and the report being written.
struct ModalRun {
  LineData line;
  Report report;
};

// Run status: 0 all in order; -1 data read but nonphysical (the analysis
// still runs); +1 fatal, nothing after the failing step runs.
inline constexpr int kStatusOk = 0;
inline constexpr int kStatusNonphysical = -1;
inline constexpr int kStatusFatal = 1;

// Writes the opening block, reads and checks the line from
// `matrix_text` (the contents of MATRIX.TMP, or null when it could not be
// read) and writes the input section.  Leaves 0, -1 or +1 in `status`.
void read_line_data(ModalRun& run, const std::string_view* matrix_text, int& status);

// The modal quantities and their sections of the report; `status` is 0
// or -1 on entry and is left as it was or set to +1.
void compute_modal_parameters(ModalRun& run, int& status);

// The whole program on the contents of MATRIX.TMP (null: not readable):
// returns the report's bytes.
std::string modal_report(const std::string_view* matrix_text);

// The program: MATRIX.TMP (found whatever the case of its name) in the
// current directory to the report modan.dat, written whole.  Returns the
// exit code: 0, or 1 when the report itself could not be written.
int run_modan();

// What the program does when memory runs out: a report that says so and
// ends in the verdict (no old report is left to pass for this run).  The
// exit code of run_modan.
int run_out_of_memory();

}  // namespace modan
