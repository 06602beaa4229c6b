/*
 * Lets the user type or import the [L] and [C] matrices of a line with n conductors and turns them
 * into line file text. Matrices are 1-based and held in SI units; show_matrix and edit_matrix
 * convert them in place to the displayed unit and back before returning. define_matrices leads the
 * dialogue: typed matrices go through edit_matrix, while imported ones are read, shown symmetrised
 * and edited if the user declines them. An int result is 1 for success and 0 for an abandoned or
 * failed step, except in the two readers, which return a count.
 */
#include "menu/line_matrices.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#include "dialog_support.h"
#include "formats/file_names.h"
#include "formats/matrix_file.h"
#include "menu/file_box.h"
#include "textio/number_format.h"
#include "textio/number_reader.h"

namespace menu {

using screen::Answer;

namespace {

using screen::put_text;

constexpr int kFieldWidth = 7;

// Fields start at columns 4, 12, 20 and so on; the pitch of 8 leaves one blank after each 7-wide
// field.
int field_col(int j) { return 8 * j - 4; }

// Works in place, so each call needs a matching to_si: 2.5e-7 H/m becomes 250 nH/m, and a second
// call would divide again.
void to_display(Matrix& a, int n, const MatrixField& k) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a[i][j] = static_cast<float>(a[i][j] / k.unit);
}

void to_si(Matrix& a, int n, const MatrixField& k) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) a[i][j] = static_cast<float>(a[i][j] * k.unit);
}

void show_element(const Matrix& a, int i, int j, const MatrixField& k) {
  detail::show_at(i + k.row_offset, field_col(j), detail::format_f(a[i][j]), kFieldWidth);
}

// In the displayed unit.
void symmetrise(Matrix& a, int n, const MatrixField& k) {
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j < i; ++j) {
      // Both elements become the mean, so 200 and 300 turn into 250; j < i leaves the diagonal
      // alone.
      float x = (a[i][j] + a[j][i]) * 0.5f;
      // The sign is tested on the mean: for [C], 5 and 7 give 6 and so 0, while for [L], -10 and
      // 30 give 10, which stays.
      if (k.mutual_positive ? x < 0 : x > 0) x = 0;
      a[i][j] = a[j][i] = x;
    }
}

// More than a display: the caller's matrix keeps the symmetrised, sign-corrected values.
void show_matrix(Matrix& a, int n, const MatrixField& k) {
  to_display(a, n, k);
  symmetrise(a, n, k);
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) show_element(a, i, j, k);
  to_si(a, n, k);
}

// Why a typed element was refused, for the status line: the sign a mutual
// element must have, else the range of the field.
std::string refusal(const MatrixField& k, bool mutual, double typed) {
  // The sign is tested before the range so that it gets its own message; 0 passes both sign tests.
  if (mutual && k.mutual_positive && typed < 0) return status_text("MUTUAL [L] CANNOT BE BELOW 0");
  if (mutual && !k.mutual_positive && typed > 0) return status_text("MUTUAL [C] CANNOT BE ABOVE 0");
  return mutual ? range_status(k.mutual_lo, k.mutual_hi, k.unit_name)
                : range_status(kDiagonalLo, kDiagonalHi, k.unit_name);
}

// Lower triangle row by row, the diagonal last in each row; each mutual
// element is copied to its mirror at once.
int edit_matrix(Matrix& a, int n, const MatrixField& k) {
  // The matrix stays in the displayed unit throughout the loop, so every return below must call
  // to_si first.
  to_display(a, n, k);
  std::string& buf = screen::field_buffer(2);
  for (;;) {
    screen::block_cursor();  // again on a repeat: the question hid it
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= i; ++j) {
        screen::move_cursor(i + k.row_offset, field_col(j));
        const bool mutual = j < i;
        RefusalNote note;
        const int key = screen::input_real(buf, kFieldWidth, &a[i][j], mutual ? k.mutual_lo : kDiagonalLo,
                                           mutual ? k.mutual_hi : kDiagonalHi,
                                           [&](double typed) { note.show(refusal(k, mutual, typed)); });
        // Esc abandons the step but does not undo it: elements already typed stay in the caller's
        // matrix.
        if (key == 0) {
          to_si(a, n, k);
          return 0;
        }
        if (mutual) {
          a[j][i] = a[i][j];
          show_element(a, j, i, k);
        }
      }
    const Answer ok = screen::ask_yes_no(k.row_offset, 56, "Is it OK?");
    if (ok == Answer::kEsc) {
      to_si(a, n, k);
      return 0;
    }
    if (ok == Answer::kYes) break;
  }
  screen::hide_cursor();
  to_si(a, n, k);
  return 1;
}

void draw_matrix_screen(int n) {
  screen::clear_screen();
  screen::block_cursor();
  put_text(0, 24, "** DEFINING TRANSMISSION LINE **");
  put_text(1, 27, "** MATRICES [L] AND [C] **");
  put_text(2, 31, "MATRIX [L] (nH/m)");
  for (int i = 1; i <= n; ++i) {
    const std::string digit(1, static_cast<char>('0' + i));
    // Rows i + 3 here and i + 15 below must agree with the row_offset of the two fields, which
    // places the elements.
    put_text(i + 3, 0, digit);
    // Centres the digit over its field: for i = 2 the field covers columns 12 to 18 and the digit
    // stands at 15.
    put_text(3, 8 * i - 1, digit);
  }
  put_text(14, 31, "MATRIX [C] (pF/m)");
  for (int i = 1; i <= n; ++i) {
    const std::string digit(1, static_cast<char>('0' + i));
    put_text(i + 15, 0, digit);
    put_text(15, 8 * i - 1, digit);
  }
}

// Writes lc.tmp and offers it under a typed name: 1 saved, 0 abandoned.
int save_line_matrices(const LineMatrices& m, int n, int box_row) {
  if (!detail::write_working_file(formats::kLineFile, line_matrix_text(m, n))) {
    detail::file_failure(formats::kLineFile);
    return 0;
  }
  return detail::save_with_status(box_row, 45, formats::kLineFile, formats::line_extension(n));
}

}  // namespace

// n is assigned only after a valid count, so Esc leaves the caller's value as it was.
int ask_conductor_count(int& n) {
  screen::block_cursor();
  put_text(0, 24, "** DEFINING TRANSMISSION LINE **");
  put_text(1, 23, "** NUMBER OF SIGNAL CONDUCTORS **");
  put_text(7, 24, "Number of conductors (MAX 9):");
  std::int16_t value = 0;
  std::string& buf = screen::field_buffer(1);
  RefusalNote note;
  for (;;) {
    screen::move_cursor(7, 54);
    if (screen::input_int(buf, 2, &value) == 0) return 0;
    if (value >= 1 && value <= kMaxConductors) break;
    screen::beep();
    note.show(status_text("A LINE HAS 1 TO 9 CONDUCTORS"));
  }
  n = value;
  return 1;
}

// Takes the same trip through the displayed unit as show_matrix, without drawing, so both leave
// the same float values.
void correct_imported(Matrix& a, int n, const MatrixField& k) {
  to_display(a, n, k);
  symmetrise(a, n, k);
  to_si(a, n, k);
}

void show_l_matrix(Matrix& l, int n) { show_matrix(l, n, kInductanceField); }
void show_c_matrix(Matrix& c, int n) { show_matrix(c, n, kCapacitanceField); }
int edit_l_matrix(Matrix& l, int n) { return edit_matrix(l, n, kInductanceField); }
int edit_c_matrix(Matrix& c, int n) { return edit_matrix(c, n, kCapacitanceField); }

// The result is row by row and 0-based: element (i, j) lands at (i - 1) * n + j - 1, so with n = 2
// element (2, 1) has index 2.
std::vector<double> decimal_rows(const Matrix& a, int n) {
  std::vector<double> rows;
  for (int i = 1; i <= n; ++i)
    for (int j = 1; j <= n; ++j) rows.push_back(textio::float_decimal(a[i][j]));
  return rows;
}

std::string matrix_rows_text(const Matrix& a, int n) { return formats::matrix_rows_text(n, decimal_rows(a, n).data()); }

std::string line_matrix_text(const LineMatrices& m, int n) {
  return formats::line_file_text(n, decimal_rows(m.l, n).data(), decimal_rows(m.c, n).data());
}

// A result of 0 means either an unreadable file or a bad first value; m is unchanged in both
// cases.
int read_line_matrices(const std::string& name, LineMatrices& m, int n) {
  std::string text;
  if (!platform::read_whole_file(name, text)) return 0;
  return line_matrices_from_text(text, m, n);
}

// Reads [L] and then [C], stores values as it goes and stops at the first bad one. With n = 2,
// "3e-7 1e-7 1e-7 1e300 5e-7" returns 3, and the remaining elements keep their earlier values.
int line_matrices_from_text(std::string_view text, LineMatrices& m, int n) {
  textio::NumberReader reader(text);
  int count = 0;
  const struct {
    Matrix* a;
    double unit;
  } parts[] = {{&m.l, kInductanceField.unit}, {&m.c, kCapacitanceField.unit}};
  for (const auto& part : parts)
    for (int i = 1; i <= n; ++i)
      for (int j = 1; j <= n; ++j) {
        // The negated comparison below also refuses NaN. For [L], 1e30 / 1e-9 is 1e39, above
        // FLT_MAX, so it is refused although 1e30 itself fits a float.
        double v = 0;
        // A value beyond single precision, in H/m or in the nH/m the screen
        // shows, is as unreadable as a bad one.
        if (reader.next(v) != textio::ReadStatus::kOk || !(std::fabs(v / part.unit) <= FLT_MAX)) return count;
        (*part.a)[i][j] = static_cast<float>(v);
        ++count;
      }
  return count;
}

// On a 0 result m may already be changed, because imports and edits are written straight into it.
int define_matrices(LineMatrices& m, int n) {
  draw_matrix_screen(n);
  const std::string pattern = formats::pattern_of(formats::line_extension(n));
  for (;;) {
    const Answer import = screen::ask_yes_no(10, 32, "Import?");
    if (import == Answer::kEsc) return 0;
    if (import == Answer::kNo) {
      if (!edit_l_matrix(m.l, n) || !edit_c_matrix(m.c, n)) return 0;
      const Answer save = screen::ask_yes_no(7, 54, "Save?");
      if (save == Answer::kEsc) return 0;
      if (save == Answer::kYes && !save_line_matrices(m, n, 7)) return 0;
      return 1;
    }
    std::string name;
    // Leaving the list without a file is the one path that asks "Import?" again; the others
    // return.
    if (pick_file(8, 33, 0x17, pattern, name) == 0) continue;
    // Elements that a short or unreadable file does not supply keep their earlier values, and the
    // questions below let the user correct them.
    read_line_matrices(listed_name(name), m, n);
    show_l_matrix(m.l, n);
    const Answer l_ok = screen::ask_yes_no(3, 56, "Is it OK?");
    if (l_ok == Answer::kEsc) return 0;
    if (l_ok == Answer::kNo && !edit_l_matrix(m.l, n)) return 0;
    show_c_matrix(m.c, n);
    const Answer c_ok = screen::ask_yes_no(15, 56, "Is it OK?");
    if (c_ok == Answer::kEsc) return 0;
    if (c_ok == Answer::kNo && !edit_c_matrix(m.c, n)) return 0;
    // Matrices accepted as shown are not offered for saving; one edited matrix is enough to save
    // both.
    if (l_ok == Answer::kNo || c_ok == Answer::kNo) {
      const Answer save = screen::ask_yes_no(7, 54, "Save?");
      if (save == Answer::kEsc) return 0;
      if (save == Answer::kYes && !save_line_matrices(m, n, 5)) return 0;
    }
    return 1;
  }
}

}  // namespace menu
