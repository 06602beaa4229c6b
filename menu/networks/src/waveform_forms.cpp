// The forms of the generator (R and a piecewise-linear EMF) and of the
// nonlinear resistor (a piecewise-linear voltage-current curve): points
// typed or imported from a point file, checked to increase, stored, and
// offered for saving.
#include <string>

#include "formats/file_names.h"
#include "formats/units.h"
#include "menu/file_box.h"
#include "networks/element_editor.h"
#include "networks/form_ranges.h"
#include "platform/files.h"
#include "screen/input.h"
#include "screen/window.h"

namespace networks {

using formats::Quantity;

using screen::Answer;

namespace {

constexpr std::uint8_t kFormAttr = 0x17;

using screen::put_text;

void char_at(int row, int col, std::uint8_t ch) { put_text(row, col, std::string(1, static_cast<char>(ch))); }

// Everything in which the two forms differ; their ranges are in
// form_ranges.h.
struct PointsForm {
  int kind;
  int height;
  std::string_view title;
  bool has_resistance;
  int count_row;  // the count field is at (count_row, 50)
  int point_row;  // row of point j is point_row + j
  int x_col;
  int y_col;
  int first_index;  // row index of x_1; y_1 follows it
  // Points are written here first; save_as then works from this file when the user names a copy.
  const char* scratch_file;
  const char* extension;
  // Looked up by kind, so the limits stay in one place and are not repeated in the descriptors
  // below.
  const PointRange& range() const { return point_range(kind); }
};

// In the slot, index 1 is the count and index 2 the resistance, so the points start at 3.
const PointsForm kGenerator{
    GENERATOR, 25, "GENERATOR", true, 3, 5, 31, 42, 3, formats::kWaveformFile, formats::kWaveformExtension};
// Without a resistance the points follow the count directly, from index 2.
const PointsForm kNonlinear{
    NONLINEAR_RESISTOR,      24, "NONLINEAR RESISTOR", false, 2, 4, 30, 41, 2, formats::kCurveFile,
    formats::kCurveExtension};

// The working copy of one run of a form, in display units; index 0 of the
// points is the sentinel of the increasing checks.
struct Working {
  float r = 0.0f;
  // A new form offers two points, all zero until typed. The arrays have one extra element because
  // points are numbered from 1.
  std::int16_t n = 2;
  float x[kMaxPoints + 1] = {};
  float y[kMaxPoints + 1] = {};
};

void write_header(int slot, int n) {
  put_text(1, 31, "Network # ,");
  put_text(1, 40, std::to_string(network_of(slot, n)));
  put_text(1, 43, "Node #");
  put_text(1, 49, std::to_string(node_of(slot, n)));
}

// The labels leave a blank before each unit, which char_at fills with the prefix character: "( s)"
// at column 33 has its blank at 34.
void write_point_labels(const PointsForm& form, const formats::Units& units) {
  put_text(form.count_row, 29, "# of points (MAX 18):");
  if (form.kind == GENERATOR) {
    put_text(4, 33, "Time     Voltage");
    put_text(5, 33, "( s)       ( V)");
    char_at(5, 34, units[Quantity::kTime].character);
    char_at(5, 45, units[Quantity::kVoltage].character);
  } else {
    put_text(3, 31, "Voltage     Current");
    put_text(4, 31, "  ( V)       ( A)  ");
    char_at(4, 34, units[Quantity::kVoltage].character);
    char_at(4, 45, units[Quantity::kCurrent].character);
  }
}

// Needed after an import, when no input field has put the new count on the screen.
void show_count(const PointsForm& form, int count) {
  screen::move_cursor(form.count_row, 50);
  screen::show_field(std::to_string(count), 2);
}

// With 18 points the generator's rows run from 6 to 23, since point j sits at point_row + j.
void show_points(const PointsForm& form, const Working& w) {
  for (int j = 1; j <= w.n && j <= kMaxPoints; ++j) {
    screen::move_cursor(form.point_row + j, form.x_col);
    screen::show_field(value_field_text(w.x[j]), 8);
    screen::move_cursor(form.point_row + j, form.y_col);
    screen::show_field(value_field_text(w.y[j]), 8);
  }
}

// Step "typed or edited points": false on Esc.  Each refusal says why on
// the status line.
bool edit_points(const PointsForm& form, Working& w, double x_lower, const formats::Units& units) {
  std::string buf;
  {
    menu::RefusalNote note;
    for (;;) {
      screen::block_cursor();
      screen::move_cursor(form.count_row, 50);
      // The count is edited in place, so w.n may be out of range until the check below passes. The
      // loops over w.x and w.y rely on that check to stay inside the arrays.
      if (screen::input_int(buf, 2, &w.n) == 0) return false;
      if (w.n >= kMinPoints && w.n <= kMaxPoints) break;
      screen::beep();
      note.show(menu::status_text(std::to_string(kMinPoints) + " TO " + std::to_string(kMaxPoints) + " POINTS"));
    }
  }
  const PointRange& range = form.range();
  const std::string x_unit = formats::unit_text(units, range.x);
  const std::string y_unit = formats::unit_text(units, range.y);
  const char* x_name = range.x == Quantity::kTime ? "TIMES" : "VOLTAGES";
  // Element 0 stands for the point before the first, so the comparison with j - 1 needs no special
  // case at j = 1.
  w.x[0] = kPointSentinel;
  w.y[0] = kPointSentinel;
  for (int j = 1; j <= w.n; ++j) {
    {
      // Each field has its own note, so a refusal belongs to that field and ends with it.
      menu::RefusalNote note;
      for (;;) {
        screen::block_cursor();
        screen::move_cursor(form.point_row + j, form.x_col);
        // The callback reports values outside the limits; the order of the points is checked
        // separately, once input_real has returned a value.
        if (screen::input_real(buf, 8, &w.x[j], x_lower, kFieldUpper,
                               [&](double) { note.show(menu::range_status(x_lower, kFieldUpper, x_unit)); }) == 0)
          return false;
        // Strictly greater: after a time of 0, another 0 is refused and 1 is taken. The previous
        // point has already been confirmed in this pass, so old values further down do not matter.
        if (w.x[j] > w.x[j - 1]) break;
        screen::beep();
        note.show(menu::status_text(std::string(x_name) + " MUST INCREASE"));
      }
    }
    menu::RefusalNote note;
    for (;;) {
      screen::block_cursor();
      screen::move_cursor(form.point_row + j, form.y_col);
      if (screen::input_real(buf, 8, &w.y[j], range.y_lower, kFieldUpper,
                             [&](double) { note.show(menu::range_status(range.y_lower, kFieldUpper, y_unit)); }) == 0)
        return false;
      // The generator's voltages may rise, fall or repeat; the nonlinear resistor's currents must
      // rise with its voltages.
      if (!range.y_increasing || w.y[j] > w.y[j - 1]) break;
      screen::beep();
      note.show(menu::status_text("CURRENTS MUST INCREASE"));
    }
  }
  return true;
}

// Reads a point file chosen in the list into the working copy; false when
// it cannot be opened any more or does not hold a usable count.
bool import_points(const PointsForm& form, const std::string& listed_name, Working& w, const formats::Units& units) {
  // Trailing blanks of the listed name are padding and must go before the file is opened.
  std::string name = listed_name;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::string text;
  PointFile file;
  // All the ways to fail come before the first change to w.
  if (name.empty() || !platform::read_whole_file(name, text) || !read_points(text, file)) return false;
  // Point files hold SI values, while the working copy is in display units: 1e-9 s under nano
  // becomes 1.
  const double xs = units[form.range().x].scale;
  const double ys = units[form.range().y].scale;
  // Only the points the file holds are replaced: the working copy keeps
  // its points beyond them for an edit that raises the count.
  w.n = static_cast<std::int16_t>(file.count);
  for (int j = 1; j <= file.count; ++j) {
    // The file's arrays count from 0 and the working copy's from 1.
    w.x[j] = static_cast<float>(file.x[static_cast<std::size_t>(j - 1)] / xs);
    w.y[j] = static_cast<float>(file.y[static_cast<std::size_t>(j - 1)] / ys);
  }
  return true;
}

// Converts back to SI and lays the points out in x, y pairs: the generator's point 2 lands at
// indexes 5 and 6. Values beyond the count are left as they were, so readers must go by the count.
void store(const PointsForm& form, const Working& w, NetworkSlot& s, const formats::Units& units) {
  const double xs = units[form.range().x].scale;
  const double ys = units[form.range().y].scale;
  s.kind = static_cast<std::int16_t>(form.kind);
  s.value(1) = static_cast<float>(w.n);
  if (form.has_resistance) s.value(2) = w.r * units[Quantity::kResistance].scale;
  for (int j = 1; j <= w.n; ++j) {
    s.value(form.first_index + 2 * (j - 1)) = w.x[j] * xs;
    s.value(form.first_index + 2 * (j - 1) + 1) = w.y[j] * ys;
  }
}

// Takes the points from the slot and not from the working copy, so the saved file is in SI units
// like the network file.
PointFile stored_points(const PointsForm& form, const NetworkSlot& s) {
  PointFile file;
  file.count = stored_point_count(s);
  for (int j = 1; j <= file.count; ++j) {
    file.x[static_cast<std::size_t>(j - 1)] = s.value(form.first_index + 2 * (j - 1));
    file.y[static_cast<std::size_t>(j - 1)] = s.value(form.first_index + 2 * (j - 1) + 1);
  }
  return file;
}

// Runs the whole form: resistance if there is one, points typed or imported, store, then the save
// offer. The slot is untouched until store, so Esc before that leaves the old element in place.
ElementEnd points_form(const PointsForm& form, int slot, int n, NetworkTable& table, EditMode mode,
                       const formats::Units& units) {
  NetworkSlot& s = table.slot(slot);
  Working w;
  // Old values are reused only when the kind is unchanged, as another kind gives the same indexes
  // a different meaning.
  if (mode == EditMode::kModify && s.kind == form.kind) {
    const double xs = units[form.range().x].scale;
    const double ys = units[form.range().y].scale;
    const int count = stored_point_count(s);
    w.n = static_cast<std::int16_t>(count);
    if (form.has_resistance) w.r = s.value(2) / units[Quantity::kResistance].scale;
    for (int j = 1; j <= count; ++j) {
      w.x[j] = s.value(form.first_index + 2 * (j - 1)) / xs;
      w.y[j] = s.value(form.first_index + 2 * (j - 1) + 1) / ys;
    }
  } else {
    // The default is 50 ohm in display units, so it reads 0.050000 under kilo.
    w.r = 50.0f / units[Quantity::kResistance].scale;
  }

  screen::ScopedWindow win(0, 27, form.height, 27, kFormAttr);
  if (!win) return ElementEnd::kAbandoned;
  // Closes the window explicitly so that a message shown afterwards is not covered by the form.
  auto abandon = [&]() {
    win.close();
    screen::hide_cursor();
    return ElementEnd::kAbandoned;
  };
  screen::draw_frame(win.get());
  screen::put_title(win.get(), 7, form.title);
  write_header(slot, n);
  if (form.has_resistance) {
    put_text(2, 32, "R:           \xEA");
    char_at(2, 44, units[Quantity::kResistance].character);
    std::string buf;
    screen::block_cursor();
    screen::move_cursor(2, 35);
    const FieldRange& r = kGeneratorResistance;
    int key;
    {
      menu::RefusalNote note;  // gone before the form closes
      key = screen::input_real(buf, 8, &w.r, r.lower, r.upper, [&](double) {
        note.show(menu::range_status(r.lower, r.upper, formats::unit_text(units, r.quantity)));
      });
    }
    if (key == 0) return abandon();
  }
  write_point_labels(form, units);

  bool offer_save = true;
  for (;;) {
    const Answer import = screen::ask_yes_no(8, 42, "Import?");
    if (import == Answer::kEsc) return abandon();
    if (import == Answer::kNo) {
      // Typed entry.
      do {
        // Answering No to "Is it OK?" comes back here with w as typed, so the user corrects the
        // points instead of starting over.
        if (!edit_points(form, w, form.range().x_lower, units)) return abandon();
        const Answer ok = screen::ask_yes_no(12, 42, "Is it OK?");
        if (ok == Answer::kEsc) return abandon();
        if (ok == Answer::kYes) break;
      } while (true);
      break;
    }
    std::string name;
    // Leaving the list without a file returns to the "Import?" question.
    if (menu::pick_file(8, 33, kFormAttr, formats::pattern_of(form.extension), name) == 0) continue;
    // Importing into a copy keeps w intact when the file cannot be used.
    Working imported = w;
    if (!import_points(form, name, imported, units)) {
      screen::beep();
      continue;
    }
    w = imported;
    show_count(form, w.n);
    show_points(form, w);
    Answer ok = screen::ask_yes_no(12, 42, "Is it OK?");
    if (ok == Answer::kEsc) return abandon();
    if (ok == Answer::kYes) {
      offer_save = false;  // accepted as imported
      break;
    }
    // Once edited, the points no longer match the imported file, so offer_save stays true. This
    // pass uses the lower limit for edited times.
    do {
      if (!edit_points(form, w, form.range().x_lower_edited, units)) return abandon();
      ok = screen::ask_yes_no(12, 42, "Is it OK?");
      if (ok == Answer::kEsc) return abandon();
    } while (ok != Answer::kYes);
    break;
  }

  // Must precede the save offer, because stored_points reads the slot. From here on the slot holds
  // the new element, even when the save is given up and kAbandoned is returned.
  store(form, w, s, units);
  show_summary(slot, n, table, units);

  if (offer_save) {
    const Answer save = screen::ask_yes_no(16, 42, "Save?");
    if (save == Answer::kEsc) return abandon();
    if (save == Answer::kYes) {
      // A failure is told on the network screen's status line, which the
      // form covers: once the form is closed.
      if (!write_points_file(stored_points(form, s), form.scratch_file)) {
        abandon();
        menu::report_file_failure(menu::cannot_write_status(form.scratch_file));
        return ElementEnd::kAbandoned;
      }
      std::string failure;
      if (!menu::save_as(17, 27, form.scratch_file, form.extension, &failure)) {
        abandon();
        // An empty failure text means there is nothing to report, and the status line is left
        // alone.
        if (!failure.empty()) menu::show_status(failure);
        return ElementEnd::kAbandoned;
      }
    }
  }
  win.close();
  screen::hide_cursor();
  return ElementEnd::kStored;
}

}  // namespace

// Both entry points share points_form; the descriptor passed in decides layout, limits, slot
// indexes and file names.
ElementEnd generator_form(int slot, int n, NetworkTable& table, EditMode mode, const formats::Units& units) {
  return points_form(kGenerator, slot, n, table, mode, units);
}

ElementEnd nonlinear_resistor_form(int slot, int n, NetworkTable& table, EditMode mode, const formats::Units& units) {
  return points_form(kNonlinear, slot, n, table, mode, units);
}

}  // namespace networks
