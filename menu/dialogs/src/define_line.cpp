/*
 * Gets modan.tmp filled for a line of n conductors, along one of two roads. Either the user picks
 * a saved modal report, which is copied there, or the matrices and length are taken, written to
 * matrix.tmp and handed to modan.exe, whose report is then copied. The programs and later steps
 * share data only through these files, so each file must be complete before the next program
 * starts. Esc at a question gives up the definition, while a rejected result returns to the import
 * question.
 */
#include "menu/define_line.h"

#include <cstdio>

#include "dialog_support.h"
#include "formats/file_names.h"
#include "formats/matrix_file.h"
#include "formats/units.h"
#include "menu/compute_driver.h"
#include "menu/file_box.h"
#include "platform/files.h"
#include "platform/process.h"
#include "textio/number_format.h"

namespace menu {

using screen::Answer;

namespace {

using screen::put_text;

constexpr const char* kTitle = "** DEFINING TRANSMISSION LINE **";
constexpr const char* kImporting = "** IMPORTING CHARACTERISTICS **";
constexpr const char* kEigen = "** EIGENVALUE ANALYSIS **";

// define_line turns kDefined into 1 and kAbandoned into 0; kAgain sends it back to "Import?".
enum class Outcome { kDefined, kAbandoned, kAgain };

// The road of a saved modal report (*.ev<n>).
Outcome import_characteristics(int n) {
  screen::hide_cursor();
  std::string entry;
  // Leaving the file list without a choice is not giving up: the user can still answer NO to the
  // import and type the line.
  if (pick_file(8, 33, 0x17, formats::pattern_of(formats::modal_extension(n)), entry) == 0) return Outcome::kAgain;
  const std::string name = listed_name(entry);
  const Answer list = screen::ask_yes_no(10, 32, "List?");
  if (list == Answer::kEsc) return Outcome::kAbandoned;
  if (list == Answer::kYes) {
    platform::run_program("outview.exe", name);
    screen::block_cursor();
    put_text(0, 24, kTitle);
    put_text(1, 24, kImporting);
    const Answer ok = screen::ask_yes_no(10, 32, "Is it OK?");
    if (ok == Answer::kEsc) return Outcome::kAbandoned;
    if (ok == Answer::kNo) return Outcome::kAgain;
  }
  if (!copy_file(name, formats::kModalCopy)) {
    report_file_failure(copy_failure_status(name, formats::kModalCopy));
    return Outcome::kAbandoned;
  }
  return Outcome::kDefined;
}

// The bounds of a typed line length, in the displayed unit.

// Line length in the configured unit: 1 done (length in metres), 0 Esc.
int ask_length(float& length, const formats::UnitPrefix& unit) {
  screen::clear_screen();
  screen::block_cursor();
  put_text(0, 24, kTitle);
  put_text(1, 31, "** LINE LENGTH **");
  put_text(7, 28, "Line length ( m):");
  put_text(7, 41, std::string(1, static_cast<char>(unit.character)));
  // The length is held in metres and only shown in the displayed unit. With a scale of 1e-3, the
  // initial 0.001 m appears as 1, and a typed 250 is stored as 0.25 m. After Esc the caller's
  // length is unchanged.
  float shown = static_cast<float>(length / unit.scale);
  screen::move_cursor(7, 46);
  RefusalNote note;
  if (screen::input_real(screen::field_buffer(2), 8, &shown, kLengthLower, kLengthUpper, [&](double) {
        note.show(range_status(kLengthLower, kLengthUpper, formats::unit_text(unit, 'm')));
      }) == 0)
    return 0;
  length = static_cast<float>(shown * unit.scale);
  screen::hide_cursor();
  return 1;
}

// Runs the modal analysis on matrix.tmp and copies its report to
// modan.tmp.  A report left from an earlier run is removed first, so that
// a missing or failing program never passes an old line on as this one.
void run_modal_analysis() {
  screen::block_cursor();
  put_text(1, 27, kEigen);
  put_text(7, 28, std::string(38, ' '));
  screen::hide_cursor();
  platform::remove_file(formats::kModalReport);
  {
    const screen::ScopedWindow box = open_working_box();
    platform::run_program("modan.exe", " ");
  }
  if (!copy_file(formats::kModalReport, formats::kModalCopy)) platform::remove_file(formats::kModalCopy);
}

}  // namespace

std::string matrix_file_text(const LineMatrices& m, int n, float length) {
  // The temporary vectors live until the end of this full expression, so their data pointers stay
  // valid throughout the call. Splitting it into pointer variables first would leave them
  // dangling.
  return formats::matrix_file_text(n, decimal_rows(m.l, n).data(), decimal_rows(m.c, n).data(),
                                   textio::float_decimal(length));
}

int define_line(int n, const formats::UnitPrefix& length_unit) {
  // Both outlive a pass of the loop, so after NO to "Is it OK?" the next pass starts from the last
  // matrices and length. A new call from compute_driver starts afresh.
  LineMatrices m;
  float length = static_cast<float>(length_unit.scale);  // one displayed unit
  for (;;) {
    screen::clear_screen();
    screen::block_cursor();
    put_text(0, 24, kTitle);
    put_text(1, 24, kImporting);
    screen::hide_cursor();
    const Answer import = screen::ask_yes_no(10, 32, "Import?");
    if (import == Answer::kEsc) return 0;
    if (import == Answer::kYes) {
      const Outcome o = import_characteristics(n);
      if (o == Outcome::kAgain) continue;
      return o == Outcome::kDefined ? 1 : 0;
    }

    if (!define_matrices(m, n)) return 0;
    if (!ask_length(length, length_unit)) return 0;
    // Must precede the analysis, which gets its input from this file and not from its arguments.
    if (!detail::write_working_file(formats::kMatrixFile, matrix_file_text(m, n, length))) {
      detail::file_failure(formats::kMatrixFile);
      return 0;
    }
    run_modal_analysis();

    const Answer list = screen::ask_yes_no(10, 32, "List?");
    if (list == Answer::kEsc) return 0;
    if (list == Answer::kYes) {
      screen::clear_screen();
      platform::run_program("outview.exe", formats::kModalReport);
      screen::block_cursor();
      put_text(0, 24, kTitle);
      put_text(1, 27, kEigen);
      const Answer ok = screen::ask_yes_no(11, 32, "Is it OK?");
      if (ok == Answer::kEsc) return 0;
      if (ok == Answer::kNo) continue;
    }
    screen::block_cursor();
    const Answer save = screen::ask_yes_no(12, 32, "Save?");
    if (save == Answer::kEsc) return 0;
    // Needs an answer of YES and a failed or abandoned save to end in 0. The caller then asks
    // "Exit?", even though the analysis has already run.
    if (save == Answer::kYes && !detail::save_with_status(17, 27, formats::kModalReport, formats::modal_extension(n)))
      return 0;
    return 1;
  }
}

}  // namespace menu
