/*
 * Sets single values of a problem by name, with the ranges and the rounding that typing them into
 * a form would bring. parse_target turns a name into the line length, the time step or a place in
 * a network slot. For a slot, set_value first makes sure the form's numbers are filled in, puts
 * the new one among them, checks the whole form, and only then has store_slot write the table. The
 * form holds each number in its unit prefix and the table holds it multiplied by that scale, both
 * as float.
 */
#include "values.h"

#include <cstdio>
#include <cstdlib>

#include "formats/limits.h"
#include "menu/define_line.h"
#include "menu/define_time.h"
#include "networks/form_ranges.h"

namespace study {

namespace {

using formats::Quantity;

// Indexed by formats::index_of, so the order must follow that function's numbering of the
// quantities.
constexpr const char* kSymbols[] = {"H", "F", "s", "m", "A", "V", "ohm", "S"};

const char* symbol(Quantity q) { return kSymbols[formats::index_of(q)]; }

// The kinds by their names in a problem file, and as messages name them.
constexpr struct {
  std::string_view name;
  int kind;
  std::string_view phrase;
} kKinds[] = {
    {"short", formats::SHORT_CIRCUIT, "a short circuit"},
    {"resistor", formats::RESISTOR_R, "a resistor"},
    {"generator", formats::GENERATOR, "a generator"},
    {"inductor", formats::INDUCTOR, "an inductor"},
    {"open", formats::OPEN_CIRCUIT, "an open circuit"},
    {"conductance", formats::RESISTOR_G, "a conductance"},
    {"capacitor", formats::CAPACITOR, "a capacitor"},
    {"nonlinear", formats::NONLINEAR_RESISTOR, "a nonlinear resistor"},
    {"interconnection", formats::INTERCONNECTION, "an interconnection"},
};

// The quantity of value `index` (1-based) of a slot's row, false for the
// values without a unit (point counts, node numbers).
bool quantity_of(int kind, int index, Quantity& q) {
  // In a generator's row value 1 is the point count, 2 the resistance, and from 3 on times and
  // voltages take turns. A nonlinear resistor has its count at 1, then voltages at even and
  // currents at odd places. On false, q is not set.
  switch (kind) {
    case formats::RESISTOR_R:
    case formats::RESISTOR_G:
    case formats::INDUCTOR:
    case formats::CAPACITOR: {
      const auto fields = networks::form_fields(kind);
      if (index < 1 || index > static_cast<int>(fields.size())) return false;
      q = fields[static_cast<std::size_t>(index - 1)].quantity;
      return true;
    }
    case formats::GENERATOR:
      if (index == 2) {
        q = networks::kGeneratorResistance.quantity;
        return true;
      }
      if (index < 3) return false;
      q = index % 2 == 1 ? networks::point_range(kind).x : networks::point_range(kind).y;
      return true;
    case formats::NONLINEAR_RESISTOR:
      if (index < 2) return false;
      q = index % 2 == 0 ? networks::point_range(kind).x : networks::point_range(kind).y;
      return true;
    default:
      return false;
  }
}

// The form keeps the number of points as a float in its first place.
int point_count(const SlotForm& f) { return static_cast<int>(f.shown[0]); }
// The 1-based place of the first point's x: a generator has its resistance between the count and
// the points.
int first_point(int kind) { return kind == formats::GENERATOR ? 3 : 2; }

// The form's values of a slot imported with the networks, as the
// modification pass shows them: each stored value over its unit's scale.
void show_imported(Problem& p, int slot) {
  SlotForm& f = p.networks.forms[static_cast<std::size_t>(slot - 1)];
  // Done once for a slot. A second pass would overwrite values already set in the form with those
  // of the table.
  if (f.shown_set) return;
  const networks::NetworkSlot& s = p.networks.table.slot(slot);
  for (int i = 1; i <= networks::kRowValues; ++i) {
    Quantity q;
    f.shown[static_cast<std::size_t>(i - 1)] =
        quantity_of(s.kind, i, q) ? static_cast<float>(s.value(i) / p.units[q].scale) : s.value(i);
  }
  // For these two kinds the first value is the number of points, so it replaces what the loop
  // copied there. point_count relies on it later.
  if (s.kind == formats::GENERATOR || s.kind == formats::NONLINEAR_RESISTOR)
    f.shown[0] = static_cast<float>(networks::stored_point_count(s));
  f.shown_set = true;
}

std::string range_text(double lo, double hi, const formats::UnitPrefix& u, Quantity q) {
  return format_value(lo * u.scale) + " to " + format_value(hi * u.scale) + " " + symbol(q);
}

// Every field of a slot's form within its range and the points in order,
// as the form checks them when the slot is typed or edited.
bool check_slot(const Problem& p, int slot, std::string& why) {
  const networks::NetworkSlot& s = p.networks.table.slot(slot);
  const SlotForm& f = p.networks.forms[static_cast<std::size_t>(slot - 1)];
  const auto in_range = [&](double shown, double lo, double hi, Quantity q, const std::string& what) {
    // Written as what is allowed, so that nan, for which both comparisons are false, is refused.
    if (shown >= lo && shown <= hi) return true;
    why = what + " = " + format_value(shown * p.units[q].scale) + " " + symbol(q) +
          " is out of the range the form takes, " + range_text(lo, hi, p.units[q], q);
    return false;
  };
  if (s.kind == formats::GENERATOR) {
    const networks::FieldRange& r = networks::kGeneratorResistance;
    if (!in_range(f.shown[1], r.lower, r.upper, r.quantity, "R")) return false;
  }
  // The kinds with points have their own checks, for range and order; the field loop below is for
  // the other elements.
  if (s.kind == formats::GENERATOR || s.kind == formats::NONLINEAR_RESISTOR) return check_points(p, slot, why);
  const auto fields = networks::form_fields(s.kind);
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (!in_range(f.shown[i], fields[i].lower, fields[i].upper, fields[i].quantity,
                  std::string(field_letter(fields[i].quantity))))
      return false;
  return true;
}

// The range of value `index` of a slot's form, in the form's unit.
void range_of(int kind, int index, bool points_from_file, double& lo, double& hi) {
  // One upper limit serves all fields; only the lower one depends on the kind and the place. The
  // index must be one that parse_target gave, as it is used below without a check.
  hi = networks::kFieldUpper;
  if (kind == formats::GENERATOR && index == 2) {
    lo = networks::kGeneratorResistance.lower;
    return;
  }
  if (kind == formats::GENERATOR || kind == formats::NONLINEAR_RESISTOR) {
    const networks::PointRange& r = networks::point_range(kind);
    // An even distance from the first point is an x, an odd one a y: for a generator, place 5 is
    // the second time and place 6 its voltage.
    const bool x = (index - first_point(kind)) % 2 == 0;
    lo = x ? (points_from_file ? r.x_lower_edited : r.x_lower) : r.y_lower;
    return;
  }
  lo = networks::form_fields(kind)[static_cast<std::size_t>(index - 1)].lower;
}

// A value of the problem that a sweep names.
struct Target {
  // slot and index have a meaning only for kElement; the other two kinds name a single value of
  // the problem.
  enum class Kind { kLength, kStep, kElement } kind = Kind::kElement;
  int slot = 0;
  int index = 0;  // of the slot's row
};

// Tries the two fixed names first, then splits the rest at its dots and checks it against the
// networks of p, so a name is valid only for a given problem. On failure t may be partly filled
// and must not be used.
bool parse_target(const Problem& p, std::string_view what, Target& t, std::string& error) {
  const std::string w(what);
  const auto unknown = [&](const std::string& why) {
    error = "\"" + w + "\" " + why;
    return false;
  };
  if (w == "line.length_mm") {
    if (p.line.source == Line::Source::kModalReport)
      return unknown("cannot vary: the length is part of the modal report " + p.line.file +
                     " (give the line as matrices, line = \"x.lc" + std::to_string(p.n) + "\" with length_mm)");
    t.kind = Target::Kind::kLength;
    return true;
  }
  if (w == "time.step_s") {
    t.kind = Target::Kind::kStep;
    return true;
  }
  std::vector<std::string> parts;
  // Splits at every dot and keeps empty parts, so a doubled or trailing dot changes the number of
  // parts and the name is refused or fails to match.
  for (std::size_t start = 0;;) {
    const std::size_t dot = w.find('.', start);
    parts.push_back(w.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
    if (dot == std::string::npos) break;
    start = dot + 1;
  }
  const auto number_after = [](const std::string& s, std::string_view head, int& v) {
    // One or two digits after the head, nothing else, so atoi below cannot overflow. "conductor12"
    // passes with 12, "conductor" and "conductor123" do not.
    if (!s.starts_with(head) || s.size() == head.size() || s.size() > head.size() + 2) return false;
    for (std::size_t i = head.size(); i < s.size(); ++i)
      if (s[i] < '0' || s[i] > '9') return false;
    v = std::atoi(s.c_str() + head.size());
    return true;
  };
  int e = 0, j = 0;
  if (parts.size() < 3 || !number_after(parts[0], "end", e) || !number_after(parts[1], "conductor", j))
    return unknown(
        "is not a value of a problem (end2.conductor2.R, L, C, G; end1.conductor1.emf3.t or .e; "
        "end2.conductor1.curve2.V or .I; line.length_mm; time.step_s)");
  if (e < 1 || e > 2) return unknown("names line end " + std::to_string(e) + " (1 or 2)");
  if (j < 1 || j > p.n) return unknown("names conductor " + std::to_string(j) + " of a line of " + std::to_string(p.n));
  // Slots run through all conductors of end 1, then those of end 2: with n = 3, end2.conductor2 is
  // slot 5.
  t.slot = (e - 1) * p.n + j;
  const networks::NetworkSlot& s = p.networks.table.slot(t.slot);
  const std::string element =
      "end" + std::to_string(e) + ".conductor" + std::to_string(j) + " is " + std::string(kind_phrase(s.kind));
  const int kind = s.kind;
  if (parts.size() == 3) {
    const std::string& letter = parts[2];
    // The generator's resistance lies between the point count and the points, so it is matched by
    // itself and not through form_fields.
    if (kind == formats::GENERATOR && letter == "R") {
      t.index = 2;
      return true;
    }
    const auto fields = networks::form_fields(kind);
    for (std::size_t f = 0; f < fields.size(); ++f)
      if (field_letter(fields[f].quantity) == letter) {
        t.index = static_cast<int>(f) + 1;
        return true;
      }
    std::string has;
    for (const auto& f : fields) has += (has.empty() ? "" : ", ") + std::string(field_letter(f.quantity));
    if (kind == formats::GENERATOR) has = "R and the points emf1.t, emf1.e, ...";
    if (kind == formats::NONLINEAR_RESISTOR) has = "the points curve1.V, curve1.I, ...";
    return unknown("cannot vary: " + element + (has.empty() ? " with no value" : ", which has " + has));
  }
  const bool generator = kind == formats::GENERATOR, nonlinear = kind == formats::NONLINEAR_RESISTOR;
  int k = 0;
  const std::string head = generator ? "emf" : "curve";
  const std::string x = generator ? "t" : "V", y = generator ? "e" : "I";
  // Four parts are good only for an element with points, with its own names: emf with t and e, or
  // curve with V and I.
  if (parts.size() != 4 || !(generator || nonlinear) || !number_after(parts[2], head, k) ||
      (parts[3] != x && parts[3] != y))
    return unknown("cannot vary: " + element +
                   (generator   ? " (its points: emf1.t, emf1.e, ...)"
                    : nonlinear ? " (its points: curve1.V, curve1.I, ...)"
                                : " without points"));
  // The count comes from the stored table, so a sweep can change existing points but not add one.
  const int count = networks::stored_point_count(s);
  if (k < 1 || k > count)
    return unknown("names point " + std::to_string(k) + ": " + element + " of " + std::to_string(count) + " points");
  // For a generator emf3.e gives 3 + 2 * 2 + 1 = 8; for a nonlinear resistor curve1.V gives 2.
  t.index = first_point(kind) + 2 * (k - 1) + (parts[3] == x ? 0 : 1);
  return true;
}

}  // namespace

// An exponent of -6 is written as a plain u whatever character the prefix holds; a blank character
// means no prefix.
std::string unit_name(const formats::UnitPrefix& u, Quantity q) {
  std::string prefix;
  if (u.exponent == -6)
    prefix = "u";
  else if (u.character != ' ')
    prefix = std::string(1, static_cast<char>(u.character));
  return prefix + symbol(q);
}

// Takes the fewest digits, from 6 up, that read back as the same double: 0.1 stays 0.1, and
// 1.2345678 needs 8. 17 digits are enough for any double, so different values never share a text,
// which the sweep's fingerprint relies on.
std::string format_value(double v) {
  char buf[40];
  for (int digits = 6; digits <= 17; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

bool typed_shown(double si, const formats::UnitPrefix& u, double lo, double hi, Quantity q, float& shown,
                 std::string& why) {
  const double typed = si / u.scale;
  // The test is made in the form's unit and in double, before the rounding to float, and it
  // refuses nan as well. shown is left alone on failure.
  if (!(typed >= lo && typed <= hi)) {
    why = format_value(si) + " " + symbol(q) + " is out of the range the form takes, " + range_text(lo, hi, u, q) +
          " (in " + unit_name(u, q) + ": " + format_value(lo) + " to " + format_value(hi) + ")";
    return false;
  }
  shown = static_cast<float>(typed);
  return true;
}

// Starts from the rounded float of the form, not from the value given, so the stored number
// carries the rounding of the form.
float stored_from_shown(float shown, const formats::UnitPrefix& u) { return static_cast<float>(shown * u.scale); }

bool typed_field(double si, const formats::UnitPrefix& u, double lo, double hi, Quantity q, float& stored,
                 std::string& why) {
  float shown = 0;
  if (!typed_shown(si, u, lo, hi, q, shown, why)) return false;
  stored = stored_from_shown(shown, u);
  return true;
}

// Returns 0 for a name not in the table, so callers must test for it before using the kind.
int kind_of(std::string_view name) {
  for (const auto& k : kKinds)
    if (k.name == name) return k.kind;
  return 0;
}

std::string_view kind_phrase(int kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k.phrase;
  return "an element";
}

std::string kind_names() {
  std::string s;
  for (const auto& k : kKinds) s += (s.empty() ? "" : ", ") + std::string(k.name);
  return s;
}

// These letters are both what a name such as end2.conductor2.R is matched against and what
// messages show.
std::string_view field_letter(Quantity q) {
  switch (q) {
    case Quantity::kResistance:
      return "R";
    case Quantity::kConductance:
      return "G";
    case Quantity::kInductance:
      return "L";
    case Quantity::kCapacitance:
      return "C";
    default:
      return "?";
  }
}

void store_slot(Problem& p, int slot) {
  networks::NetworkSlot& s = p.networks.table.slot(slot);
  const SlotForm& f = p.networks.forms[static_cast<std::size_t>(slot - 1)];
  int last = networks::kRowValues;
  if (s.kind == formats::GENERATOR || s.kind == formats::NONLINEAR_RESISTOR) {
    s.value(1) = f.shown[0];
    // Only the places in use are written back: a generator with 3 points ends at 3 + 6 - 1 = 8,
    // and the rest of the row stays as it is. The count, set just above, is left alone by the loop
    // because quantity_of returns false for it.
    last = first_point(s.kind) + 2 * point_count(f) - 1;
  }
  for (int i = 1; i <= last; ++i) {
    Quantity q;
    if (quantity_of(s.kind, i, q)) s.value(i) = stored_from_shown(f.shown[static_cast<std::size_t>(i - 1)], p.units[q]);
  }
}

// Goes through the points in order and stops at the first bad one, testing x for range, x for
// order, then y. It reads the form, not the table, so a new value is checked before store_slot
// writes it.
bool check_points(const Problem& p, int slot, std::string& why) {
  const int kind = p.networks.table.slot(slot).kind;
  const SlotForm& f = p.networks.forms[static_cast<std::size_t>(slot - 1)];
  const networks::PointRange& r = networks::point_range(kind);
  const int count = point_count(f), first = first_point(kind);
  const bool generator = kind == formats::GENERATOR;
  const std::string list = generator ? "emf" : "curve";
  const std::string xn = generator ? "t" : "V", yn = generator ? "e" : "I";
  // Points that came from a file are held to another lower limit for x once they are edited;
  // range_of makes the same choice.
  const double x_lower = f.points_from_file ? r.x_lower_edited : r.x_lower;
  float x_before = networks::kPointSentinel, y_before = networks::kPointSentinel;
  for (int j = 1; j <= count; ++j) {
    // The form counts places from 0 and first from 1: for a generator's second point x is at 4 and
    // y at 5.
    const float x = f.shown[static_cast<std::size_t>(first - 1 + 2 * (j - 1))];
    const float y = f.shown[static_cast<std::size_t>(first + 2 * (j - 1))];
    const std::string at = list + std::to_string(j) + ".";
    const auto out = [&](const std::string& name, float v, double lo, Quantity q) {
      why = at + name + " = " + format_value(v * p.units[q].scale) + " " + symbol(q) +
            " is out of the range the form takes, " + range_text(lo, networks::kFieldUpper, p.units[q], q);
      return false;
    };
    if (!(x >= x_lower && x <= networks::kFieldUpper)) return out(xn, x, x_lower, r.x);
    // Equal neighbours are refused too. The comparison is between floats, so two values that
    // differ only beyond float precision count as equal.
    if (!(x > x_before)) {
      why = at + xn + " = " + format_value(x * p.units[r.x].scale) + " " + symbol(r.x) + ": the points' " +
            (generator ? "times" : "voltages") + " must increase";
      return false;
    }
    if (!(y >= r.y_lower && y <= networks::kFieldUpper)) return out(yn, y, r.y_lower, r.y);
    // Only where the range of the kind asks for it must y rise as well.
    if (r.y_increasing && !(y > y_before)) {
      why = at + yn + " = " + format_value(y * p.units[r.y].scale) + " " + symbol(r.y) +
            ": the points' currents must increase";
      return false;
    }
    x_before = x;
    y_before = y;
  }
  return true;
}

// Checks the name alone, so the loader can refuse it at its own line before it reads any values.
// The problem is not changed.
bool check_value_name(const Problem& p, std::string_view what, std::string& error) {
  Target t;
  return parse_target(p, what, t, error);
}

// On failure the problem may be left half changed, since the form takes the new value before the
// rest of it is checked. Call it on a copy that can be thrown away, as case_problem does.
bool set_value(Problem& p, std::string_view what, double value, std::string& error) {
  Target t;
  if (!parse_target(p, what, t, error)) return false;
  const std::string w(what);
  std::string why;
  switch (t.kind) {
    case Target::Kind::kLength:
      // The name gives millimetres and the form's range and unit work from metres: 2500 becomes
      // 2.5.
      if (!typed_field(value * 1e-3, p.units[Quantity::kLength], menu::kLengthLower, menu::kLengthUpper,
                       Quantity::kLength, p.line.length, why)) {
        error = w + " = " + format_value(value) + ": " + why;
        return false;
      }
      return true;
    case Target::Kind::kStep: {
      // The step is kept as the form shows it, in the prefix's unit, and not multiplied back as
      // the length is.
      if (!typed_shown(value, p.units[Quantity::kTime], menu::kStepLower, menu::kStepUpper, Quantity::kTime,
                       p.time.step, why)) {
        error = w + " = " + format_value(value) + ": " + why;
        return false;
      }
      // An imported time form is edited: its counts must then pass the
      // form's ranges too.
      if (p.time.steps < 0 || p.time.steps > formats::kMaxTypedCount || p.time.interval < 1 ||
          p.time.interval > formats::kMaxTypedCount) {
        error = w + ": the time form is edited, and it takes 0 to 9999 steps and a printout interval of 1 to 9999 (" +
                std::to_string(p.time.steps) + " and " + std::to_string(p.time.interval) + ")";
        return false;
      }
      p.time.typed = true;
      return true;
    }
    case Target::Kind::kElement: {
      // Must come first: the checks and store_slot read all values of the form, and those of an
      // imported slot are filled in here.
      show_imported(p, t.slot);
      SlotForm& f = p.networks.forms[static_cast<std::size_t>(t.slot - 1)];
      const int kind = p.networks.table.slot(t.slot).kind;
      Quantity q;
      // The result needs no test, because parse_target only gives places that have a quantity.
      quantity_of(kind, t.index, q);
      double lo = 0, hi = 0;
      range_of(kind, t.index, f.points_from_file, lo, hi);
      // The typed value against its field's range, then the rest of the
      // form as the edit goes through it.
      if (!typed_shown(value, p.units[q], lo, hi, q, f.shown[static_cast<std::size_t>(t.index - 1)], why) ||
          !check_slot(p, t.slot, why)) {
        error = w + " = " + format_value(value) + ": " + why;
        return false;
      }
      // Rewrites every value of the slot from the form, not just the new one, so the others also
      // go through the form's rounding.
      store_slot(p, t.slot);
      p.networks.unchanged = false;
      return true;
    }
  }
  return false;
}

}  // namespace study
