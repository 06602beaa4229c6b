/*
 * Builds the report as one byte string: text, messages and rows of numbers are appended in call
 * order, and each line is closed by end_line with CR LF.
 */
#include "modan/modal_analysis.h"
#include "textio/report_format.h"

namespace modan {

void Report::end_line() { bytes_ += "\r\n"; }

void Report::empty(int count) {
  for (int k = 0; k < count; ++k) end_line();
}

void Report::text(std::string_view line) {
  bytes_.append(line);
  end_line();
}

void Report::message(std::string_view text) {
  bytes_.push_back(' ');
  bytes_.append(text);
  end_line();
}

void Report::numbers(const float* values, int count, int stride) {
  for (int k = 0; k < count; ++k) bytes_ += textio::format_e4(values[k * stride]);
  end_line();
}

void Report::numbers(const double* values, int count) {
  for (int k = 0; k < count; ++k) bytes_ += textio::format_e4(values[k]);
  end_line();
}

// Storage is by columns, so row i starts at a + i and its next element lies kLd floats further on.
void Report::matrix(const float* a, int n) {
  for (int i = 0; i < n; ++i) numbers(a + i, n, kLd);
}

}  // namespace modan
