// The conductor count and the per-unit-length matrices [L] and [C] of the
// line: their screen, typed entry, import from a saved line file and the
// line-matrix file lc.tmp.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "formats/limits.h"

namespace menu {

using formats::kMaxConductors;

// Indexed 1..9 as the screen numbers them; only rows and columns 1..n are
// used.  Single precision, SI units (H/m, F/m).
using Matrix = std::array<std::array<float, kMaxConductors + 1>, kMaxConductors + 1>;

struct LineMatrices {
  Matrix l{};
  Matrix c{};
};

// How the matrix screen shows and takes each matrix: its unit (nH/m,
// pF/m) and the range of a typed element in that unit, both bounds
// included; an imported mutual element of the wrong sign becomes 0.
struct MatrixField {
  double unit;  // the displayed unit in SI
  const char* unit_name;
  int row_offset;    // element (i, j) sits on screen row i + row_offset
  double mutual_lo;  // bounds of a typed off-diagonal element
  double mutual_hi;
  bool mutual_positive;  // sign a mutual element must have (else it becomes 0)
};
inline constexpr MatrixField kInductanceField{1e-9, "nH/m", 3, 0.0, 1e6, true};
inline constexpr MatrixField kCapacitanceField{1e-12, "pF/m", 15, -1e6, 0.0, false};
inline constexpr double kDiagonalLo = 1e-5;
inline constexpr double kDiagonalHi = 1e6;

// What the import does to a matrix read from a line file before the
// screen shows it: symmetrised and sign-corrected in the displayed unit,
// single precision, as show_l_matrix and show_c_matrix leave it.
void correct_imported(Matrix& a, int n, const MatrixField& k);

// The number of signal conductors: 1 with `n` in 1..9, 0 for Esc.
int ask_conductor_count(int& n);

// The matrix step of the line definition: typed or imported from *.lc<n>,
// checked and optionally saved.  1 done, 0 abandoned with Esc (or a save
// that failed).
int define_matrices(LineMatrices& m, int n);

// Symmetrise and sign-correct imported matrices, then show them.
void show_l_matrix(Matrix& l, int n);
void show_c_matrix(Matrix& c, int n);
// Typed entry of the lower triangle with its symmetric copy: 1 done, 0 Esc.
int edit_l_matrix(Matrix& l, int n);
int edit_c_matrix(Matrix& c, int n);

// The text of a line-matrix file: n rows of [L], an empty line, n rows of
// [C], every value "% 12.8e" with one blank between, CR LF line ends.
std::string line_matrix_text(const LineMatrices& m, int n);
// The rows of one matrix in that form (also used by matrix.tmp).
std::string matrix_rows_text(const Matrix& a, int n);
// Rows 1..n of `a` as n x n values by rows, each the shortest decimal of
// its single-precision value (a typed 250 nH/m is written as 2.5e-7).
std::vector<double> decimal_rows(const Matrix& a, int n);
// Reads a line-matrix file free-form, [L] row by row then [C]; elements
// beyond the values found keep their value.  The number of values read.
int read_line_matrices(const std::string& name, LineMatrices& m, int n);
// The same from the text of a line file.
int line_matrices_from_text(std::string_view text, LineMatrices& m, int n);

}  // namespace menu
