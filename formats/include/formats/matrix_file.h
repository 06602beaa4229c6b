// matrix.tmp: the line that menu hands to modan (and, when it is the line
// of the modal report, to the solver; see modal_report.h).  CR LF lines:
//
//   N ("%1d"), an empty line,
//   N rows of [L] in H/m, an empty line,
//   N rows of [C] in F/m, an empty line,
//   the line length in m ("%12.8f").
//
// A row holds its N values as "% 12.8e" (three-digit exponent) separated by
// one blank.  modan reads the file in four operations, each from the start
// of a new line (N; [L] row by row; [C]; the length), ignoring the rest of
// the line on which an operation took its last value; the solver reads all
// its numbers in free form.  The rows alone, [L] then an empty line then
// [C], are the saved line file lc.tmp / *.lc<n>.
#pragma once

#include <string>

namespace formats {

// The n rows of the n x n matrix `a` stored by rows.
std::string matrix_rows_text(int n, const double* a);

// The whole file; `l` and `c` are n x n by rows.
std::string matrix_file_text(int n, const double* l, const double* c, double length);

// The saved line file lc.tmp / *.lc<n>: the rows of [L], an empty line, the
// rows of [C].
std::string line_file_text(int n, const double* l, const double* c);

}  // namespace formats
