// The input step: the line from MATRIX.TMP, its checks and the input
// section of the report.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "formats/modal_report.h"
#include "modan/eigen.h"
#include "modan/modal_analysis.h"
#include "single_mean.h"
#include "textio/number_reader.h"
#include "textio/report_format.h"

namespace modan {

namespace {

// One real of the file as a single-precision value; a number beyond the
// single-precision range is a read error like any unreadable item.
bool read_single(textio::NumberReader& reader, float& out) {
  double v = 0.0;
  if (reader.next(v) != textio::ReadStatus::kOk) return false;
  if (!(std::fabs(v) <= std::numeric_limits<float>::max())) return false;
  out = static_cast<float>(v);
  return true;
}

// A read operation that fills the n x n block of `a` row by row, then
// moves to the line after its last value.
bool read_matrix(textio::NumberReader& reader, float* a, int n) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j)
      if (!read_single(reader, a[(j - 1) * kLd + (i - 1)])) return false;
  reader.skip_line();
  return true;
}

// True when the symmetric n x n block of `a` has an eigenvalue below zero
// by more than the rounding of single precision (n epsilon times the
// largest magnitude): a matrix singular to that precision is not counted
// here but by the inversion that it fails.
bool indefinite(const float* a, int n) {
  double packed[kMaxConductors * (kMaxConductors + 1) / 2];
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= j; ++i) packed[i + j * (j - 1) / 2 - 1] = a[(j - 1) * kLd + (i - 1)];
  double unused[1];
  if (jacobi_eigen(packed, unused, n, JacobiMode::kEigenvaluesOnly) != Status::kSuccess) return false;
  double largest = 0.0, smallest = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double d = packed[i * (i + 1) / 2 - 1];
    largest = std::max(largest, std::fabs(d));
    smallest = i == 1 ? d : std::min(smallest, d);
  }
  return smallest < -n * static_cast<double>(std::numeric_limits<float>::epsilon()) * largest;
}

}  // namespace

void read_line_data(ModalRun& run, const std::string_view* matrix_text, int& status) {
  Report& report = run.report;
  LineData& line = run.line;
  status = kStatusOk;
  report.empty(2);
  report.text(formats::kModalTitle);
  report.empty(2);

  if (matrix_text == nullptr) {
    status = kStatusFatal;
    report.message("CANNOT READ MATRICES [L] AND [C]");
    return;
  }
  textio::NumberReader reader(*matrix_text);

  long n = 0;
  if (reader.next_int(n) != textio::ReadStatus::kOk) {
    status = kStatusFatal;
    report.message("ERROR OR END OF FILE WHILE READING NUMBER OF SIGNAL CONDUCTORS");
    return;
  }
  reader.skip_line();
  if (n < 1 || n > kMaxConductors) {
    status = kStatusFatal;
    report.message("NUMBER OF SIGNAL CONDUCTORS NONPOSITIVE OR GREATER THAN " + std::to_string(kMaxConductors));
    return;
  }
  line.n = static_cast<int>(n);
  const int nn = line.n;

  if (!read_matrix(reader, line.l, nn) || !read_matrix(reader, line.c, nn)) {
    status = kStatusFatal;
    report.message("ERROR OR END OF FILE WHILE READING MATRICES [L] AND [C]");
    return;
  }

  // Symmetrize, and check the signs that a physical line must have: no
  // negative mutual inductance, no positive mutual capacitance, positive
  // diagonals, and a positive sum of the diagonal of [C] and the mutual
  // terms to its right.
  for (int i = 1; i <= nn; ++i) {
    float s = line.C(i, i);
    for (int j = i + 1; j <= nn; ++j) {
      const float t = mean(line.L(i, j), line.L(j, i));
      line.L(i, j) = t;
      line.L(j, i) = t;
      if (t < 0.0f) status = kStatusNonphysical;
      const float u = mean(line.C(i, j), line.C(j, i));
      line.C(i, j) = u;
      line.C(j, i) = u;
      if (u > 0.0f) status = kStatusNonphysical;
      s = s + u;
    }
    if (!(line.L(i, i) > 0.0f)) status = kStatusNonphysical;
    if (!(line.C(i, i) > 0.0f)) status = kStatusNonphysical;
    if (!(s > 0.0f)) status = kStatusNonphysical;
  }
  // Signs alone let a mutual term larger than the self terms through: a
  // physical [L] and [C] are positive definite as well.
  if (indefinite(line.l, nn) || indefinite(line.c, nn)) status = kStatusNonphysical;

  if (!read_single(reader, line.length)) {
    status = kStatusFatal;
    report.message("ERROR OR END OF FILE WHILE READING LINE LENGTH");
    return;
  }

  char count[16];
  std::snprintf(count, sizeof count, "%3d", nn);
  report.text(std::string(formats::kConductorsLabel) + count);
  report.empty(2);
  report.text(formats::kLMatrixHeading);
  report.empty(1);
  report.matrix(line.l, nn);
  report.empty(2);
  report.text(formats::kCMatrixHeading);
  report.empty(1);
  report.matrix(line.c, nn);
  if (status == kStatusNonphysical) {
    report.empty(2);
    report.text(formats::kNonphysicalHeading);
  }
  report.empty(2);
  report.text(std::string(formats::kLengthLabel) + textio::format_e4(line.length) + " m");
  report.empty(2);

  if (!(line.length > 0.0f)) {
    status = kStatusNonphysical;
    report.empty(2);
    report.message("NONPOSITIVE LINE LENGTH");
  }
}

}  // namespace modan
