/*
 * Fills one set of time fields, by import, typing or both, and writes them to time.tmp. The step
 * stays in the displayed unit throughout the dialogue and is converted only when a file is read or
 * its text is made. Imported values are shown for approval, and refusing them opens the same
 * fields for editing. Saving comes last because it copies the finished time.tmp.
 */
#include "menu/define_time.h"

#include <cfloat>
#include <cmath>
#include <cstdio>

#include "dialog_support.h"
#include "formats/file_names.h"
#include "formats/limits.h"
#include "formats/time_file.h"
#include "formats/units.h"
#include "menu/file_box.h"
#include "textio/number_format.h"

namespace menu {

using screen::Answer;

namespace {

using screen::put_text;

// An integer field re-edited until its value lies in lo..hi: 0 for Esc.
// A refusal says the range on the status line.
int input_count(int row, int col, std::int16_t& value, int lo, int hi) {
  std::string& buf = screen::field_buffer(3);
  RefusalNote note;
  for (;;) {
    screen::move_cursor(row, col);
    if (screen::input_int(buf, 4, &value) == 0) return 0;
    // Both bounds are accepted. The callers pass different lower ones: 0 steps is allowed, but an
    // interval of 0 is refused.
    if (value >= lo && value <= hi) return 1;
    screen::beep();
    note.show(range_status(lo, hi));
  }
}

// Typed entry until the user accepts: 1 accepted, 0 Esc.
int type_parameters(TimeParameters& t, const formats::UnitPrefix& unit) {
  for (;;) {
    screen::move_cursor(10, 31);
    screen::block_cursor();
    {
      RefusalNote note;  // until the time step is taken
      if (screen::input_real(screen::field_buffer(3), 8, &t.step, kStepLower, kStepUpper, [&](double) {
            note.show(range_status(kStepLower, kStepUpper, formats::unit_text(unit, 's')));
          }) == 0)
        return 0;
    }
    if (!input_count(12, 32, t.steps, 0, formats::kMaxTypedCount)) return 0;
    if (!input_count(14, 62, t.interval, 1, formats::kMaxTypedCount)) return 0;
    const Answer ok = screen::ask_yes_no(4, 33, "Is it OK?");
    if (ok == Answer::kEsc) return 0;
    if (ok == Answer::kYes) return 1;
  }
}

// Checked before narrowing: 40000 does not fit and would otherwise typically wrap to -25536.
bool fits_16_bits(long v) { return v >= INT16_MIN && v <= INT16_MAX; }

}  // namespace

int read_time_file(const std::string& name, TimeParameters& t, const formats::UnitPrefix& unit) {
  std::string text;
  if (!platform::read_whole_file(name, text)) return 0;
  const formats::TimeValues v = formats::read_time_values(text);
  // Written as a negated comparison so that NaN is refused along with infinity and values too
  // large for a float. A step of 5e-10 s at scale 1e-9 passes as 0.5.
  if (v.count < 1 || !(std::fabs(v.step / unit.scale) <= FLT_MAX)) return 0;
  t.step = static_cast<float>(v.step / unit.scale);
  // A bad count ends the import at that point: with 40000 steps, the result is 1 and even a good
  // interval after it is ignored.
  if (v.count < 2 || !fits_16_bits(v.steps)) return 1;
  t.steps = static_cast<std::int16_t>(v.steps);
  if (v.count < 3 || !fits_16_bits(v.interval)) return 2;
  t.interval = static_cast<std::int16_t>(v.interval);
  return 3;
}

std::string time_file_text(const TimeParameters& t, const formats::UnitPrefix& time_unit) {
  // Widening the float directly would bring its rounding error into the file: 0.1f is about
  // 0.1000000015 as a double.
  return formats::time_file_text(textio::float_decimal(t.step) * time_unit.scale, t.steps, t.interval);
}

int define_time(const formats::UnitPrefix& time_unit) {
  TimeParameters t;
  screen::clear_screen();
  put_text(0, 25, "** DEFINING TIME PARAMETERS **");
  put_text(10, 15, "Time step ( s):");
  put_text(10, 26, std::string(1, static_cast<char>(time_unit.character)));
  put_text(12, 15, "Number of steps:");
  put_text(14, 15, "Number of steps after which printout is made:");

  // Decides whether "Save?" is asked: values imported and accepted unchanged already exist in a
  // saved file.
  bool typed = false;
  for (;;) {
    const Answer import = screen::ask_yes_no(8, 32, "Import?");
    if (import == Answer::kEsc) return 0;
    if (import == Answer::kNo) {
      if (!type_parameters(t, time_unit)) return 0;
      typed = true;
      break;
    }
    std::string entry;
    if (pick_file(8, 33, 0x17, formats::pattern_of(formats::kTimeExtension), entry) == 0) continue;
    // The count returned is not needed, since fields the file lacks keep their defaults and the
    // user sees all three. A file holding only 5e-10 shows 0.500000, 100 and 1 in nanoseconds.
    read_time_file(listed_name(entry), t, time_unit);
    detail::show_at(10, 31, detail::format_f(t.step), 8);
    detail::show_at(12, 32, detail::format_d(t.steps), 7);
    detail::show_at(14, 62, detail::format_d(t.interval), 7);
    const Answer ok = screen::ask_yes_no(4, 33, "Is it OK?");
    if (ok == Answer::kEsc) return 0;
    // NO keeps the imported values as the starting point for typing.
    if (ok == Answer::kNo) {
      if (!type_parameters(t, time_unit)) return 0;
      typed = true;
    }
    break;
  }

  if (!detail::write_working_file(formats::kTimeFile, time_file_text(t, time_unit))) {
    detail::file_failure(formats::kTimeFile);
    return 0;
  }
  if (typed) {
    const Answer save = screen::ask_yes_no(12, 33, "Save?");
    if (save == Answer::kEsc) return 0;
    if (save == Answer::kYes && !detail::save_with_status(17, 27, formats::kTimeFile, formats::kTimeExtension))
      return 0;
  }
  return 1;
}

}  // namespace menu
