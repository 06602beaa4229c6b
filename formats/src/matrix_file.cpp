/*
 * Lays out square matrices, stored row by row, as CR LF text: two of them with a blank line
 * between, and in the longer form the size before them and the length after them.
 */
#include "formats/matrix_file.h"

#include <cstdio>

#include "textio/number_format.h"

namespace formats {

std::string matrix_rows_text(int n, const double* a) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      if (j > 0) out += ' ';
      out += textio::format_e8_space(a[i * n + j]);
    }
    out += "\r\n";
  }
  return out;
}

std::string line_file_text(int n, const double* l, const double* c) {
  return matrix_rows_text(n, l) + "\r\n" + matrix_rows_text(n, c);
}

std::string matrix_file_text(int n, const double* l, const double* c, double length) {
  char head[16];
  std::snprintf(head, sizeof head, "%1d", n);
  char tail[64];
  std::snprintf(tail, sizeof tail, "%12.8f", length);
  // The rows already end in CR LF, so the extra one leaves a blank line.
  return std::string(head) + "\r\n\r\n" + line_file_text(n, l, c) + "\r\n" + tail + "\r\n";
}

}  // namespace formats
