/*
 * Turns a problem's TOML text into a checked Problem, and a Problem into the texts the programs
 * read or the data the solver takes. The loader works in a fixed order, units, line, time,
 * networks, because typed values are converted with the units and the networks need the conductor
 * count that the line sets. Each step returns false at its first failure, with the message already
 * composed, and a caller's Problem is replaced only after the whole load succeeded. Values typed
 * in the problem file pass form ranges and single precision on the way in, while an imported modal
 * report or networks file is kept as bytes so that it can be written out again as it was. The
 * solver's view of time and networks is read back from the generated texts, so it carries the same
 * rounding as a run through files.
 */
#include "study/problem.h"

#include <toml++/toml.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "fieldsolver/line_parameters.h"
#include "formats/file_names.h"
#include "formats/geometry_file.h"
#include "formats/limits.h"
#include "formats/matrix_file.h"
#include "menu/define_line.h"
#include "menu/define_time.h"
#include "networks/form_ranges.h"
#include "platform/files.h"
#include "textio/number_format.h"
#include "values.h"

namespace study {

namespace {

using formats::Quantity;
using networks::NetworkSlot;

// A bare file name has no parent path. It gives "." rather than an empty string, so that the
// folder can be joined and shown like any other.
std::string folder_of(const std::string& path) {
  const std::string f = std::filesystem::path(path).parent_path().string();
  return f.empty() ? "." : f;
}

// "data/ribbon.toml" gives "ribbon". The size test asks for more than five characters, so a file
// called just ".toml" keeps its name instead of ending up with an empty one.
std::string name_of(const std::string& path) {
  std::string base = std::filesystem::path(path).filename().string();
  if (base.size() > 5 && platform::same_name(base.substr(base.size() - 5), ".toml")) base.resize(base.size() - 5);
  return base;
}

// The extension of a file name, lower case, without the point.
std::string extension_of(const std::string& name) {
  std::string e = std::filesystem::path(name).extension().string();
  if (!e.empty()) e.erase(0, 1);
  // std::tolower is undefined for negative values other than EOF, and a plain char may be negative
  // for bytes above 127, hence the cast to unsigned char first.
  for (char& c : e) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return e;
}

// The digit n of "ev3", "lc3", "nw3": 0 when the extension is not `kind`
// followed by a digit 1..9.
int counted_extension(const std::string& ext, const char* kind) {
  const std::string k = kind;
  // Exactly one character may follow the kind: with kind "ev", "ev3" gives 3, while "ev", "ev0"
  // and "ev10" all give 0. Since 0 is not a valid count, callers can use the result as a yes or no
  // as well.
  if (ext.size() != k.size() + 1 || ext.compare(0, k.size(), k) != 0) return 0;
  const char d = ext.back();
  return d >= '1' && d <= '9' ? d - '0' : 0;
}

// Reads the problem file's tables into a Problem.  Every failure names
// the file, the line, the table and the key.
class Loader {
 public:
  Loader(const std::string& path, Problem& p, std::string& error) : path_(path), p_(p), error_(error) {}

  bool load(std::string_view text);
  // Builds in memory the root table that a problem file with these two keys would give, so that a
  // line file alone passes the same checks. A null length_mm leaves the key out: a modal report
  // then loads, and a line file or cross-section is refused for the missing length.
  bool load_line_only(const std::string& file, const double* length_mm) {
    toml::table root;
    root.insert("line", file);
    if (length_mm) root.insert("length_mm", *length_mm);
    return load_line(root);
  }

 private:
  // "ribbon.toml:12: [end2] conductor2.R: message"
  bool fail(const toml::node* at, std::string_view table, std::string_view key, const std::string& message) {
    // Returns false in all cases, so that a caller can report and leave in one statement, `return
    // fail(...)`. A null node or an empty table or key just drops its part of the message.
    std::string where = path_;
    if (at && at->source().begin.line > 0) where += ":" + std::to_string(at->source().begin.line);
    where += ": ";
    if (!table.empty()) where += "[" + std::string(table) + "] ";
    if (!key.empty()) where += std::string(key) + ": ";
    error_ = where + message;
    return false;
  }
  bool only_keys(const toml::table& t, std::string_view table, std::initializer_list<std::string_view> keys,
                 std::string_view prefix = "");
  // Relative names are joined to p_.folder, so the folder must be set before anything is loaded.
  // Absolute names are used as given.
  std::string resolve(const std::string& name) const {
    const std::filesystem::path f(name);
    return f.is_absolute() ? name : (std::filesystem::path(p_.folder) / f).string();
  }
  bool read_named_file(const toml::node& at, std::string_view table, std::string_view key, const std::string& name,
                       std::string& text);
  bool number(const toml::node* n, std::string_view table, std::string_view key, double& v);
  bool integer(const toml::node* n, std::string_view table, std::string_view key, long& v);

  bool load_units(const toml::table& root);
  bool load_line(const toml::table& root);
  bool line_file(const toml::node& at, const std::string& name, const toml::table& root);
  bool cross_section(const toml::node& at, const std::string& name, const toml::table& root);
  bool inline_line(const toml::table& t);
  bool matrix(const toml::table& t, std::string_view key, menu::Matrix& m, const menu::MatrixField& field, int& n);
  bool length(const toml::node* at, std::string_view table, std::string_view key);
  bool load_time(const toml::table& root);
  bool load_networks(const toml::table& root);
  bool inline_end(const toml::table& root, int e);
  bool element(const toml::node& at, int e, int k);
  bool points(const toml::node& at, std::string_view table, const std::string& key, int slot, int kind);
  bool check_interconnections();

  std::string path_;
  // The caller's problem is filled in place and a failure leaves it half filled, which is why the
  // functions below hand in a local Problem and move it out at the end.
  Problem& p_;
  std::string& error_;
};

// Refuses the first key that is not in the list, so that a misspelt optional key is reported
// instead of being ignored. `prefix` goes before the key in the message, as in "conductor2.R", for
// tables nested under an end.
bool Loader::only_keys(const toml::table& t, std::string_view table, std::initializer_list<std::string_view> keys,
                       std::string_view prefix) {
  for (const auto& [k, v] : t) {
    bool known = false;
    for (std::string_view want : keys) known = known || k.str() == want;
    if (!known) {
      std::string list;
      for (std::string_view want : keys) list += (list.empty() ? "" : ", ") + std::string(want);
      return fail(&v, table, std::string(prefix) + std::string(k.str()),
                  "unknown key (" + (list.empty() ? std::string("none is taken here") : "known: " + list) + ")");
    }
  }
  return true;
}

bool Loader::read_named_file(const toml::node& at, std::string_view table, std::string_view key,
                             const std::string& name, std::string& text) {
  const std::string path = resolve(name);
  std::error_code ec;
  // A name that is not a regular file gets a second try through platform::resolve_name, and is
  // reported as missing only when that gives nothing either. The overload with an error code keeps
  // a file system error from being thrown through the loader.
  if (!std::filesystem::is_regular_file(path, ec) && platform::resolve_name(path).empty())
    return fail(&at, table, key, "there is no file " + path);
  if (!platform::read_whole_file(path, text)) return fail(&at, table, key, "cannot read " + path);
  return true;
}

bool Loader::number(const toml::node* n, std::string_view table, std::string_view key, double& v) {
  if (!n) return fail(nullptr, table, key, "missing");
  // Asking for a double takes whole numbers too, so `R = 50` is as good as `R = 50.0`. is_number
  // keeps out values of other types that might convert, and isfinite keeps out the inf and nan
  // that TOML can express.
  if (const auto d = n->value<double>(); d && n->is_number() && std::isfinite(*d)) {
    v = *d;
    return true;
  }
  return fail(n, table, key, "not a number");
}

bool Loader::integer(const toml::node* n, std::string_view table, std::string_view key, long& v) {
  if (!n) return fail(nullptr, table, key, "missing");
  // value_exact does not convert, so 5.0 is refused where a count or a node number is wanted.
  if (const auto i = n->value_exact<int64_t>()) {
    // The clamp matters where long has 32 bits: a node of 4294967297 would narrow to 1 and be
    // accepted, but clamped it becomes 1073741823 and fails the caller's range check. Callers must
    // therefore check the range themselves; a clamped value is not reported here.
    v = static_cast<long>(std::clamp<int64_t>(*i, LONG_MIN / 2, LONG_MAX / 2));
    return true;
  }
  return fail(n, table, key, "not a whole number");
}

bool Loader::load(std::string_view text) {
  toml::table root;
  try {
    root = toml::parse(text, path_);
  } catch (const toml::parse_error& e) {
    error_ = path_ + ":" + std::to_string(e.source().begin.line) + ": not a TOML file: " + std::string(e.description());
    return false;
  }
  // surge line's geometry file given as a problem: say what it is, not
  // that its tables are unknown keys.
  if (!root.get("line") && (root.get("wire") || root.get("trace") || root.get("layer"))) {
    const std::string name = std::filesystem::path(path_).filename().string();
    return fail(nullptr, "", "",
                "a cross-section (the geometry file of surge line), not a problem: a problem names it as its "
                "line, line = \"" +
                    name + "\" with length_mm");
  }
  // The chain stops at the first false, so one error is reported at a time and the later steps can
  // rely on the earlier ones. Moving load_units back would convert values with the wrong units,
  // and load_networks needs the p_.n that load_line sets.
  return only_keys(root, "", {"line", "length_mm", "time", "networks", "end1", "end2", "units"}) && load_units(root) &&
         load_line(root) && load_time(root) && load_networks(root);
}

// [units]: the unit of a quantity as config.dat would choose it, named
// as the screens write it ("ns", "mV", "ohm", "kohm", "uH" for micro).
bool Loader::load_units(const toml::table& root) {
  const toml::node* n = root.get("units");
  // Without the table, p_.units keeps the values it was constructed with. A table that names some
  // quantities changes those and leaves the rest.
  if (!n) return true;
  const toml::table* t = n->as_table();
  if (!t) return fail(n, "", "units", "not a table");
  static constexpr std::pair<std::string_view, Quantity> kNames[] = {
      {"inductance", Quantity::kInductance}, {"capacitance", Quantity::kCapacitance}, {"time", Quantity::kTime},
      {"length", Quantity::kLength},         {"current", Quantity::kCurrent},         {"voltage", Quantity::kVoltage},
      {"resistance", Quantity::kResistance}, {"conductance", Quantity::kConductance},
  };
  for (const auto& [k, v] : *t) {
    // Null stands for a name not found. The pointer stays valid after the search loop because
    // kNames is static.
    const Quantity* q = nullptr;
    for (const auto& [name, quantity] : kNames)
      if (k.str() == name) q = &quantity;
    if (!q)
      return fail(&v, "units", k.str(),
                  "unknown quantity (inductance, capacitance, time, length, current, voltage, resistance, "
                  "conductance)");
    const auto want = v.value<std::string>();
    const formats::UnitTable& table = formats::kUnitTables[formats::index_of(*q)];
    std::string offered;
    bool found = false;
    // The loop runs through all columns even after a match, because it also collects the names
    // offered for the error message. A value that is not a string leaves `want` empty, matches
    // nothing and gets that same message.
    for (int c = 0; c < table.count; ++c) {
      const std::string name = unit_name(table.columns[static_cast<std::size_t>(c)], *q);
      offered += (offered.empty() ? "" : ", ") + name;
      if (want && *want == name) {
        p_.units[*q] = table.columns[static_cast<std::size_t>(c)];
        found = true;
      }
    }
    if (!found) return fail(&v, "units", k.str(), "not a unit the dialogue offers (" + offered + ")");
  }
  return true;
}

// The line: a saved modal report, a line file or a cross-section named by
// `line`, or the matrices and length inline in a [line] table.
bool Loader::load_line(const toml::table& root) {
  const toml::node* n = root.get("line");
  if (!n) return fail(nullptr, "", "line", "missing: a line file (\"x.ev3\", \"x.lc3\") or a [line] table");
  // The type of the value picks the route: a string names a file, a table holds the matrices. Only
  // the file route takes length_mm from the root table.
  if (const auto name = n->value<std::string>()) return line_file(*n, *name, root);
  if (const toml::table* t = n->as_table()) {
    // Refused rather than ignored, since inline_line reads the length from its own table and a
    // value left at the top would have no effect.
    if (root.get("length_mm"))
      return fail(root.get("length_mm"), "", "length_mm", "goes into the [line] table when the line is inline");
    return inline_line(*t);
  }
  return fail(n, "", "line", "neither a file name nor a table");
}

bool Loader::line_file(const toml::node& at, const std::string& name, const toml::table& root) {
  const std::string ext = extension_of(name);
  // At most one of the two is nonzero, and that one is the conductor count: "ribbon.ev3" gives ev
  // = 3 and lc = 0. The contents are held against this count further down.
  const int ev = counted_extension(ext, "ev"), lc = counted_extension(ext, "lc");
  if (ext == "toml") return cross_section(at, name, root);
  if (!ev && !lc)
    return fail(&at, "", "line",
                "\"" + name +
                    "\" is neither a saved modal report (.ev1 to .ev9), a line file (.lc1 to .lc9) nor a "
                    "cross-section (.toml)");
  p_.line.file = name;
  if (ev) {
    p_.n = ev;
    p_.line.source = Line::Source::kModalReport;
    if (root.get("length_mm"))
      return fail(root.get("length_mm"), "", "length_mm",
                  "the length is part of the modal report " + name + " (give the line as matrices to set it)");
    if (!read_named_file(at, "", "line", name, p_.line.modal_report)) return false;
    // The report is parsed here as a check only. `data` is dropped, and what the problem keeps is
    // the report's bytes, which working_files hands on and solver_line parses again. A report the
    // solver cannot use is thus refused at loading.
    response::LineData data;
    std::string why;
    if (!response::read_modal_report(p_.line.modal_report, data, why))
      return fail(&at, "", "line", "the solver cannot use the report " + name + ": " + why);
    // p_.n came from the extension, and the networks are sized and numbered by it, so a renamed
    // report must not get through.
    if (data.n != ev)
      return fail(
          &at, "", "line",
          name + " is a report of " + std::to_string(data.n) + " conductors, its extension says " + std::to_string(ev));
    return true;
  }
  p_.n = lc;
  p_.line.source = Line::Source::kMatrices;
  std::string text;
  if (!read_named_file(at, "", "line", name, text)) return false;
  const int read = menu::read_line_matrices(resolve(name), p_.line.matrices, lc);
  // Both matrices are expected in full, not as triangles: an .lc3 file needs 2 * 3 * 3 = 18
  // values, nine of [L] and nine of [C]. A short file is refused here rather than leaving elements
  // unset.
  if (read < 2 * lc * lc)
    return fail(&at, "", "line",
                name + " holds " + std::to_string(read) + " readable values of the " + std::to_string(2 * lc * lc) +
                    " of [L] and [C]");
  menu::correct_imported(p_.line.matrices.l, lc, menu::kInductanceField);
  menu::correct_imported(p_.line.matrices.c, lc, menu::kCapacitanceField);
  if (!root.get("length_mm")) return fail(&at, "", "length_mm", "missing: a line file needs the line's length");
  return length(root.get("length_mm"), "", "length_mm");
}

// A cross-section: [L] and [C] from the field solver (surge line), taken
// as the import of the line file it writes.
bool Loader::cross_section(const toml::node& at, const std::string& name, const toml::table& root) {
  formats::CrossSection section;
  std::string why;
  if (!formats::read_geometry_file(resolve(name), section, why)) return fail(&at, "", "line", why);
  // The field solver runs during loading, so reading such a problem costs a full solve. A solution
  // that did not converge is refused and its matrices are not used.
  const fieldsolver::LineParameters line = fieldsolver::solve_line(section);
  if (line.status != fieldsolver::LineStatus::kConverged)
    return fail(&at, "", "line", name + ": " + fieldsolver::failure_text(line));
  p_.n = line.n;
  p_.line.file = name;
  p_.line.source = Line::Source::kMatrices;
  // The computed doubles are printed as a line file and read back from that text instead of being
  // copied. This gives them the digits of the printed form, so naming the cross-section and naming
  // its saved line file lead to the same matrices.
  menu::line_matrices_from_text(formats::line_file_text(line.n, line.l.data(), line.c.data()), p_.line.matrices,
                                line.n);
  menu::correct_imported(p_.line.matrices.l, line.n, menu::kInductanceField);
  menu::correct_imported(p_.line.matrices.c, line.n, menu::kCapacitanceField);
  if (!root.get("length_mm")) return fail(&at, "", "length_mm", "missing: a cross-section needs the line's length");
  return length(root.get("length_mm"), "", "length_mm");
}

bool Loader::length(const toml::node* at, std::string_view table, std::string_view key) {
  double mm = 0;
  if (!number(at, table, key, mm)) return false;
  std::string why;
  // The key is in mm and the field works from metres, so 250 is passed as 0.25. typed_field leaves
  // metres in p_.line.length, unlike typed_shown, whose result stays in the form's unit.
  if (!typed_field(mm * 1e-3, p_.units[Quantity::kLength], menu::kLengthLower, menu::kLengthUpper, Quantity::kLength,
                   p_.line.length, why))
    return fail(at, table, key, why);
  return true;
}

// One matrix of the [line] table: n rows of n values, or the lower
// triangle (row i of i values), in SI units, as typed in the matrix
// screen's unit.
bool Loader::matrix(const toml::table& t, std::string_view key, menu::Matrix& m, const menu::MatrixField& field,
                    int& n) {
  // `n` goes in and out: 0 means that no matrix has been read yet, and afterwards it holds the row
  // count that the next matrix must match.
  const toml::node* node = t.get(key);
  if (!node) return fail(nullptr, "line", key, "missing");
  const toml::array* rows = node->as_array();
  if (!rows || rows->empty() || rows->size() > static_cast<std::size_t>(formats::kMaxConductors))
    return fail(node, "line", key, "not a matrix of 1 to 9 rows");
  const int size = static_cast<int>(rows->size());
  if (n != 0 && n != size)
    return fail(node, "line", key, "has " + std::to_string(size) + " rows, the other matrix " + std::to_string(n));
  n = size;
  std::vector<std::vector<double>> v(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    const toml::array* row = (*rows)[static_cast<std::size_t>(i)].as_array();
    const std::size_t len = row ? row->size() : 0;
    // Each row is judged by itself, so full and triangular rows may be mixed. With n = 3, row 2
    // may hold 3 values or 2, and row 3 must hold 3 in either form.
    if (!row || (len != static_cast<std::size_t>(n) && len != static_cast<std::size_t>(i + 1)))
      return fail(node, "line", key,
                  "row " + std::to_string(i + 1) + " holds neither " + std::to_string(n) + " values nor the " +
                      std::to_string(i + 1) + " of the lower triangle");
    for (std::size_t j = 0; j < len; ++j) {
      double x = 0;
      if (!number(&(*row)[j], "line", std::string(key) + " row " + std::to_string(i + 1), x)) return false;
      v[static_cast<std::size_t>(i)].push_back(x);
    }
  }
  // The field is recognised by its address, not its contents, so callers must pass
  // menu::kInductanceField itself; a copy of it would be reported in F/m.
  const char* unit = &field == &menu::kInductanceField ? "H/m" : "F/m";
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      // Only the lower triangle is walked, as both accepted forms contain it. Values above the
      // diagonal serve for the symmetry check and are not stored themselves.
      const double x = v[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
      // The mirror element exists only when row j was given long enough to reach column i. Where
      // it does, the two must be exactly equal, without a tolerance. On the diagonal an element is
      // compared with itself and passes.
      if (v[static_cast<std::size_t>(j)].size() > static_cast<std::size_t>(i) &&
          v[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] != x)
        return fail(node, "line", key,
                    "not symmetric: row " + std::to_string(i + 1) + " column " + std::to_string(j + 1) + " is " +
                        format_value(x) + ", row " + std::to_string(j + 1) + " column " + std::to_string(i + 1) +
                        " is " + format_value(v[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)]));
      const bool mutual = j < i;
      // Diagonal elements have one pair of limits for both matrices, mutual ones a pair per field.
      // The limits are in the screen's unit, so they are multiplied by field.unit for the message,
      // which speaks in SI.
      const double lo = mutual ? field.mutual_lo : menu::kDiagonalLo;
      const double hi = mutual ? field.mutual_hi : menu::kDiagonalHi;
      // The screen holds the typed value in single precision and copies a
      // mutual element to its mirror, then multiplies back to SI.
      const double shown = x / field.unit;
      if (!(shown >= lo && shown <= hi))
        return fail(node, "line", key,
                    "row " + std::to_string(i + 1) + " column " + std::to_string(j + 1) + " = " + format_value(x) +
                        " " + unit + " is out of the range the matrix screen takes, " + format_value(lo * field.unit) +
                        " to " + format_value(hi * field.unit) + " " + unit);
      // The order of rounding counts: to single precision in the screen's unit first, then again
      // after the multiplication. Converting x straight to float could differ in the last bit and
      // change the matrix text.
      const float typed = static_cast<float>(shown);
      // menu::Matrix is filled from index 1, while the rows read here count from 0. Row 2, column
      // 1 of the file goes to m[2][1] and to its mirror m[1][2].
      m[static_cast<std::size_t>(i + 1)][static_cast<std::size_t>(j + 1)] = static_cast<float>(typed * field.unit);
      m[static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(i + 1)] = static_cast<float>(typed * field.unit);
    }
  return true;
}

bool Loader::inline_line(const toml::table& t) {
  if (!only_keys(t, "line", {"L_H_per_m", "C_F_per_m", "length_mm"})) return false;
  int n = 0;
  p_.line.source = Line::Source::kMatrices;
  // The same `n` is passed to both calls, so the first matrix fixes the size and the second is
  // held to it: three rows of L_H_per_m with two of C_F_per_m fail in the second call.
  if (!matrix(t, "L_H_per_m", p_.line.matrices.l, menu::kInductanceField, n) ||
      !matrix(t, "C_F_per_m", p_.line.matrices.c, menu::kCapacitanceField, n))
    return false;
  p_.n = n;
  if (!t.get("length_mm")) return fail(&t, "line", "length_mm", "missing");
  return length(t.get("length_mm"), "line", "length_mm");
}

bool Loader::load_time(const toml::table& root) {
  const toml::node* n = root.get("time");
  if (!n) return fail(nullptr, "", "time", "missing: a time file (\"x.tim\") or a [time] table");
  const formats::UnitPrefix& unit = p_.units[Quantity::kTime];
  if (const auto name = n->value<std::string>()) {
    if (extension_of(*name) != formats::kTimeExtension)
      return fail(n, "", "time", "\"" + *name + "\" is not a time file (.tim)");
    std::string text;
    if (!read_named_file(*n, "", "time", *name, text)) return false;
    menu::TimeParameters t;
    // All three values must be readable: the step and the two counts. The unit is passed along
    // because the step is held in the problem's time unit, not in seconds.
    if (menu::read_time_file(resolve(*name), t, unit) < 3)
      return fail(n, "", "time", *name + " does not hold a time step and two counts");
    p_.time.step = t.step;
    p_.time.steps = t.steps;
    p_.time.interval = t.interval;
    p_.time.typed = false;
    return true;
  }
  const toml::table* t = n->as_table();
  if (!t) return fail(n, "", "time", "neither a file name nor a table");
  if (!only_keys(*t, "time", {"step_s", "steps", "printout"})) return false;
  double step = 0;
  long steps = 0, printout = 0;
  if (!number(t->get("step_s"), "time", "step_s", step) || !integer(t->get("steps"), "time", "steps", steps) ||
      !integer(t->get("printout"), "time", "printout", printout))
    return false;
  std::string why;
  float shown = 0;
  // The key is in seconds, but `shown` comes back in the time unit of the form, and that is what
  // p_.time.step holds. Code that needs seconds has to apply the unit again.
  if (!typed_shown(step, unit, menu::kStepLower, menu::kStepUpper, Quantity::kTime, shown, why))
    return fail(t->get("step_s"), "time", "step_s", why);
  // Zero steps are accepted, a printout interval of zero is not. Both counts are checked as long,
  // before they are narrowed to int below.
  if (steps < 0 || steps > formats::kMaxTypedCount)
    return fail(t->get("steps"), "time", "steps", "the form takes 0 to " + std::to_string(formats::kMaxTypedCount));
  if (printout < 1 || printout > formats::kMaxTypedCount)
    return fail(t->get("printout"), "time", "printout",
                "the form takes 1 to " + std::to_string(formats::kMaxTypedCount));
  p_.time.step = shown;
  p_.time.steps = static_cast<int>(steps);
  p_.time.interval = static_cast<int>(printout);
  p_.time.typed = true;
  return true;
}

bool Loader::load_networks(const toml::table& root) {
  const toml::node* file = root.get("networks");
  const bool ends = root.get("end1") || root.get("end2");
  if (file && ends)
    return fail(file, "", "networks", "give either a networks file or the [end1] and [end2] tables, not both");
  if (!file && !ends)
    return fail(nullptr, "", "networks", "missing: a networks file (\"x.nw3\") or the [end1] and [end2] tables");
  Networks& nw = p_.networks;
  nw.table.clear();
  if (file) {
    const auto name = file->value<std::string>();
    if (!name) return fail(file, "", "networks", "not a file name");
    const int digit = counted_extension(extension_of(*name), "nw");
    // The extension must carry the line's conductor count: with three conductors only "nw3"
    // passes. An extension of another kind gives 0 and fails the same comparison.
    if (digit != p_.n)
      return fail(file, "", "networks",
                  "\"" + *name + "\" is not a networks file of " + std::to_string(p_.n) + " conductors (." +
                      formats::network_extension(p_.n) + ")");
    if (!read_named_file(*file, "", "networks", *name, nw.imported)) return false;
    const int read = networks::read_network_records(nw.imported, p_.n, nw.table);
    // There is one record per conductor end, so three conductors need six. A file cut short within
    // a record fails, as that record is not whole.
    if (read < 2 * p_.n)
      return fail(
          file, "", "networks",
          *name + " holds " + std::to_string(read) + " whole element records of the " + std::to_string(2 * p_.n));
    for (SlotForm& f : nw.forms) f.from_file = true;
    nw.file = *name;
    // While this flag is set, working_files returns the imported bytes and does not look at the
    // table. Code that changes an element must clear it, or the change will not reach network.tmp.
    // Inline networks leave it false.
    nw.unchanged = true;
    return true;
  }
  // The interconnections are checked after both ends are read, since an element may refer to a
  // conductor with a higher number, whose kind is not known while its own end is being loaded.
  return inline_end(root, 1) && inline_end(root, 2) && check_interconnections();
}

bool Loader::inline_end(const toml::table& root, int e) {
  const std::string end = "end" + std::to_string(e);
  const toml::node* n = root.get(end);
  if (!n) return fail(nullptr, end, "", "missing: both ends need their elements");
  const toml::table* t = n->as_table();
  if (!t) return fail(n, "", end, "not a table");
  for (const auto& [k, v] : *t) {
    const std::string key(k.str());
    int j = 0;
    // "conductor" has nine letters, so a valid key has ten characters with the digit at index 9.
    // Anything else, "conductor12" included, leaves j at 0 and is refused with the numbers outside
    // 1 to n.
    if (key.starts_with("conductor") && key.size() == 10 && key[9] >= '1' && key[9] <= '9') j = key[9] - '0';
    if (j < 1 || j > p_.n)
      return fail(&v, end, key, "unknown key (conductor1 to conductor" + std::to_string(p_.n) + ")");
  }
  // The elements are taken by conductor number, not in the order of the table, and a gap is an
  // error rather than an open end.
  for (int j = 1; j <= p_.n; ++j) {
    const std::string key = "conductor" + std::to_string(j);
    const toml::node* c = t->get(key);
    if (!c) return fail(n, end, key, "missing: every conductor end has an element");
    if (!element(*c, e, j)) return false;
  }
  return true;
}

bool Loader::element(const toml::node& at, int e, int k) {
  const std::string end = "end" + std::to_string(e), key = "conductor" + std::to_string(k);
  const toml::table* t = at.as_table();
  if (!t) return fail(&at, end, key, "not a table of the element (kind = \"resistor\", R = 50)");
  const auto kind_name = t->get("kind") ? t->get("kind")->value<std::string>() : std::nullopt;
  const int kind = kind_name ? kind_of(*kind_name) : 0;
  if (!kind) return fail(&at, end, key + ".kind", "missing or unknown (" + kind_names() + ")");
  // Slots count from 1, end 1 before end 2: with three conductors, end 2 conductor 1 is slot 4.
  // The forms are a plain array counted from 0, so that slot's form is forms[3].
  const int slot = (e - 1) * p_.n + k;
  NetworkSlot& s = p_.networks.table.slot(slot);
  SlotForm& form = p_.networks.forms[static_cast<std::size_t>(slot - 1)];
  // The kind goes in before the values, because check_points and store_slot are given just the
  // problem and the slot number.
  s.kind = static_cast<std::int16_t>(kind);
  const std::string prefix = key + ".";
  switch (kind) {
    case formats::SHORT_CIRCUIT:
    case formats::OPEN_CIRCUIT:
      return only_keys(*t, end, {"kind"}, prefix);
    case formats::INTERCONNECTION: {
      if (!only_keys(*t, end, {"kind", "node"}, prefix)) return false;
      long m = 0;
      if (!integer(t->get("node"), end, prefix + "node", m)) return false;
      if (m < 1 || m > p_.n || m == k)
        return fail(
            t->get("node"), end, prefix + "node",
            "a node of the same network other than " + std::to_string(k) + " (1 to " + std::to_string(p_.n) + ")");
      // The node number is written straight into the table. It has no unit and no entry in the
      // form's shown values, so store_slot is not needed.
      s.value(1) = static_cast<float>(m);
      return true;
    }
    case formats::GENERATOR:
    case formats::NONLINEAR_RESISTOR: {
      const bool generator = kind == formats::GENERATOR;
      const std::string list = generator ? "emf" : "curve";
      if (!(generator ? only_keys(*t, end, {"kind", "R", "emf"}, prefix)
                      : only_keys(*t, end, {"kind", "curve"}, prefix)))
        return false;
      // The resistance must be in place before points() runs, since that function ends by storing
      // the whole slot. It sits in shown[1], between the point count in shown[0] and the first
      // point in shown[2].
      if (generator) {
        double r = 0;
        if (!number(t->get("R"), end, prefix + "R", r)) return false;
        std::string why;
        if (!typed_shown(r, p_.units[networks::kGeneratorResistance.quantity], networks::kGeneratorResistance.lower,
                         networks::kGeneratorResistance.upper, networks::kGeneratorResistance.quantity, form.shown[1],
                         why))
          return fail(t->get("R"), end, prefix + "R", why);
      }
      const toml::node* p = t->get(list);
      if (!p) return fail(&at, end, prefix + list, "missing");
      return points(*p, end, prefix + list, slot, kind);
    }
    default: {
      const std::span<const networks::FieldRange> fields = networks::form_fields(kind);
      // The accepted keys come from the same list of fields that is read below, so a field added
      // to networks::form_fields is taken here too. "kind" stands first, and the message starts at
      // index 1 to leave it out.
      std::vector<std::string_view> keys = {"kind"};
      for (const auto& f : fields) keys.push_back(field_letter(f.quantity));
      for (const auto& [name, v] : *t) {
        bool known = false;
        for (std::string_view want : keys) known = known || name.str() == want;
        if (!known) {
          std::string taken;
          for (std::size_t i = 1; i < keys.size(); ++i) taken += (i > 1 ? ", " : "") + std::string(keys[i]);
          return fail(&v, end, prefix + std::string(name.str()),
                      "unknown key (" + std::string(kind_phrase(kind)) + " has " + taken + ")");
        }
      }
      for (std::size_t f = 0; f < fields.size(); ++f) {
        const std::string letter(field_letter(fields[f].quantity));
        const toml::node* v = t->get(letter);
        double x = 0;
        // The first field is the element's own value; the others of the
        // inductor and capacitor are 0 unless given.
        if (!v && f > 0) continue;
        if (!number(v, end, prefix + letter, x)) return false;
        std::string why;
        if (!typed_shown(x, p_.units[fields[f].quantity], fields[f].lower, fields[f].upper, fields[f].quantity,
                         form.shown[f], why))
          return fail(v, end, prefix + letter, why);
      }
      form.shown_set = true;
      store_slot(p_, slot);
      return true;
    }
  }
}

// The points of a generator's EMF (t, e) or a nonlinear resistor's curve
// (V, I): an array of pairs typed in the form, or a point file imported
// in it.
bool Loader::points(const toml::node& at, std::string_view table, const std::string& key, int slot, int kind) {
  SlotForm& form = p_.networks.forms[static_cast<std::size_t>(slot - 1)];
  const networks::PointRange& range = networks::point_range(kind);
  const double xs = p_.units[range.x].scale, ys = p_.units[range.y].scale;
  // The place of the first x, counted from 1: a generator has the count and R before it, a curve
  // only the count. Point 3 of a waveform is therefore shown[6] and shown[7], and point 2 of a
  // curve is shown[3] and shown[4].
  const int first = kind == formats::GENERATOR ? 3 : 2;
  int count = 0;
  if (const auto name = at.value<std::string>()) {
    const char* want = kind == formats::GENERATOR ? formats::kWaveformExtension : formats::kCurveExtension;
    if (extension_of(*name) != want)
      return fail(&at, table, key, "\"" + *name + "\" is not a ." + std::string(want) + " file");
    std::string text;
    if (!read_named_file(at, table, key, *name, text)) return false;
    networks::PointFile file;
    if (!networks::read_points(text, file))
      return fail(&at, table, key, *name + " does not hold a count of 2 to 18 points and the points");
    count = file.count;
    // Files and typed pairs are both in SI units, and the form shows its own units, so each value
    // is divided by the unit's scale and then rounded to single precision.
    for (int j = 0; j < count; ++j) {
      form.shown[static_cast<std::size_t>(first - 1 + 2 * j)] =
          static_cast<float>(file.x[static_cast<std::size_t>(j)] / xs);
      form.shown[static_cast<std::size_t>(first + 2 * j)] =
          static_cast<float>(file.y[static_cast<std::size_t>(j)] / ys);
    }
    form.points_from_file = true;
  } else {
    const toml::array* a = at.as_array();
    // The size is checked before any point is stored, which keeps the writes below within the
    // limit on points.
    if (!a || a->size() < static_cast<std::size_t>(formats::kMinPoints) ||
        a->size() > static_cast<std::size_t>(formats::kMaxPoints))
      return fail(&at, table, key, "neither a point file nor a list of 2 to 18 points [x, y]");
    count = static_cast<int>(a->size());
    for (int j = 0; j < count; ++j) {
      const toml::array* pt = (*a)[static_cast<std::size_t>(j)].as_array();
      const std::string where = key + " point " + std::to_string(j + 1);
      if (!pt || pt->size() != 2) return fail(&at, table, where, "not a pair [x, y]");
      double x = 0, y = 0;
      if (!number(&(*pt)[0], table, where, x) || !number(&(*pt)[1], table, where, y)) return false;
      form.shown[static_cast<std::size_t>(first - 1 + 2 * j)] = static_cast<float>(x / xs);
      form.shown[static_cast<std::size_t>(first + 2 * j)] = static_cast<float>(y / ys);
    }
  }
  // The count and the points must all be in the form before check_points and store_slot are
  // called, as neither is handed them directly.
  form.shown[0] = static_cast<float>(count);
  form.shown_set = true;
  std::string why;
  // A waveform imported unchanged is taken as the file holds it; typed
  // points must pass the form's checks.
  if (!form.points_from_file && !check_points(p_, slot, why)) return fail(&at, table, key, why);
  store_slot(p_, slot);
  return true;
}

bool Loader::check_interconnections() {
  for (int slot = 1; slot <= 2 * p_.n; ++slot) {
    const NetworkSlot& s = p_.networks.table.slot(slot);
    if (s.kind != formats::INTERCONNECTION) continue;
    // Undoes the slot numbering: with three conductors, slot 5 is end 2, conductor 2, and a node m
    // there means slot 3 + m. The value was stored as a float but is a small whole number, so the
    // cast is exact.
    const int e = slot > p_.n ? 2 : 1, k = slot - (e - 1) * p_.n, m = static_cast<int>(s.value(1));
    // Looking one step ahead is enough: once no interconnection may point to another, longer
    // chains and loops cannot occur either.
    if (p_.networks.table.slot((e - 1) * p_.n + m).kind == formats::INTERCONNECTION)
      return fail(nullptr, "end" + std::to_string(e), "conductor" + std::to_string(k) + ".node",
                  "node " + std::to_string(m) + " is itself an interconnection (the form refuses a chain)");
  }
  return true;
}

}  // namespace

bool parse_problem(std::string_view text, const std::string& path, Problem& out, std::string& error) {
  // Everything is read into a local Problem, so that on failure `out` keeps what it held before.
  // The folder must be set before the loader runs, because the names in the text are resolved
  // against it.
  Problem p;
  p.path = path;
  p.folder = folder_of(path);
  p.name = name_of(path);
  Loader loader(path, p, error);
  if (!loader.load(text)) return false;
  out = std::move(p);
  return true;
}

bool load_problem(const std::string& path, Problem& out, std::string& error) {
  std::string text;
  std::error_code ec;
  // Tested apart from the read so that a missing file and an unreadable one get different
  // messages. A folder of that name counts as missing too.
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "there is no problem file " + path;
    return false;
  }
  if (!platform::read_whole_file(path, text)) {
    error = "cannot read " + path;
    return false;
  }
  return parse_problem(text, path, out, error);
}

bool load_line_file(const std::string& path, const double* length_mm, Problem& out, std::string& error) {
  Problem p;
  p.path = path;
  // The path is already relative to the working directory. Taking its own folder here would apply
  // it twice, turning "data/x.ev3" into "data/data/x.ev3".
  p.folder = ".";
  p.name = std::filesystem::path(path).stem().string();
  Loader loader(path, p, error);
  // Only the line part is loaded. The time and networks of the result keep their initial values,
  // and the units are the defaults, so it is not a complete problem to run.
  if (!loader.load_line_only(path, length_mm)) return false;
  out = std::move(p);
  return true;
}

WorkingFiles working_files(const Problem& p) {
  WorkingFiles w;
  // One of the two texts is filled and the other stays empty, depending on where the line came
  // from. Matrices still need the modal analysis, a report does not.
  if (p.line.source == Line::Source::kModalReport)
    w.modal_report = p.line.modal_report;
  else
    w.matrix = menu::matrix_file_text(p.line.matrices, p.n, p.line.length);
  menu::TimeParameters t;
  t.step = p.time.step;
  t.steps = static_cast<std::int16_t>(p.time.steps);
  t.interval = static_cast<std::int16_t>(p.time.interval);
  w.time = menu::time_file_text(t, p.units[Quantity::kTime]);
  // Untouched networks go out as the bytes that were read, because formatting the table again need
  // not reproduce the file's own layout. Changed or inline networks are written from the table.
  w.network = p.networks.unchanged ? p.networks.imported : networks::network_file_text(p.n, p.networks.table);
  return w;
}

bool solver_line(const Problem& p, response::LineData& out, std::string& error) {
  if (p.line.source == Line::Source::kModalReport) return response::read_modal_report(p.line.modal_report, out, error);
  out = response::LineData{};
  out.n = p.n;
  // The matrices are held in single precision, so they are taken through their decimal form rather
  // than widened directly: a float widened to double brings along digits that the written file
  // does not have.
  const std::vector<double> l = menu::decimal_rows(p.line.matrices.l, p.n);
  const std::vector<double> c = menu::decimal_rows(p.line.matrices.c, p.n);
  for (int i = 0; i < p.n; ++i)
    for (int j = 0; j < p.n; ++j) {
      // The two layouts differ: the source is packed with rows of p.n values, the solver's array
      // has rows of kMaxConductors. With n = 3, row 1 column 2 (from 0) moves from index 5 to
      // kMaxConductors + 2.
      out.l[static_cast<std::size_t>(i * response::kMaxConductors + j)] = l[static_cast<std::size_t>(i * p.n + j)];
      out.c[static_cast<std::size_t>(i * response::kMaxConductors + j)] = c[static_cast<std::size_t>(i * p.n + j)];
    }
  // The length goes through its decimal form for the same reason as the matrix elements.
  out.length = textio::float_decimal(p.line.length);
  out.refined = true;
  return true;
}

bool solver_problem(const Problem& p, response::Problem& out, std::string& error) {
  // The time and networks are formatted and parsed again instead of being copied from the fields,
  // so that a value the solver's readers would round or refuse is treated here in the same way.
  const WorkingFiles w = working_files(p);
  response::Problem s;
  // The comma expression assigns `out` after all three readers have succeeded and then yields
  // true. A failure leaves `out` as it was, with `error` set by the reader that refused.
  return solver_line(p, s.line, error) && response::read_time_file(w.time, s.time, error) &&
         response::read_network_file(w.network, p.n, s.elements, error) && (out = std::move(s), true);
}

}  // namespace study
