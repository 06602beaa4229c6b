/*
 * Turns the text of the four input files (modal report, matrix file, time file, network file) into
 * checked values for the solver. Each reader works on a local copy and changes the caller's object
 * only after its last check, so a failed read leaves that object as it was. The conductor count
 * comes from the modal report, so that one is read first: the matrix file is compared with its
 * values, and the count fixes how many network records are expected. Matrices use a row stride of
 * kMaxConductors whatever the actual count, so entry (i, j) sits at i * kMaxConductors + j.
 */
#include "response/problem.h"

#include <cmath>
#include <cstdio>
#include <span>

#include "formats/limits.h"
#include "formats/modal_report.h"
#include "formats/network_file.h"
#include "formats/time_file.h"
#include "textio/number_format.h"
#include "textio/number_reader.h"
#include "textio/text_lines.h"

namespace response {

namespace {

using textio::NumberReader;
using textio::ReadStatus;

using formats::kLargestValue;
using formats::kLongestStep;
using formats::kSmallestValue;

// A bound as the messages write it: "1.0E-30", "1.0E+20".
std::string bound_text(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1E", v);
  return buf;
}
// "THE RANGE 1.0E-30 TO 1.0E+20" of the values of the problem files.
std::string value_range() { return "THE RANGE " + bound_text(kSmallestValue) + " TO " + bound_text(kLargestValue); }

// A piece of a problem file repeated in a message: bytes that are not
// printable ASCII would reach the viewer's screen as control codes, so
// they show as '?'.
std::string printable(std::string_view text) {
  std::string out;
  // One character goes out for each byte, so the length is kept. Bytes above 0x7e fail one of the
  // two tests whether char is signed or not.
  for (char c : text) out += c >= 0x20 && c <= 0x7e ? c : '?';
  return out;
}
std::string quoted(std::string_view item) { return "\"" + printable(item) + "\""; }

// Index of the first line at or after `from` whose trimmed text starts
// with `heading`, or -1.
long find_heading(const std::vector<std::string_view>& lines, std::size_t from, std::string_view heading) {
  // Only the start of the line is compared, so a label followed by its number is found too. A
  // `from` past the last line gives -1.
  for (std::size_t i = from; i < lines.size(); ++i)
    if (textio::trim(lines[i]).starts_with(heading)) return static_cast<long>(i);
  return -1;
}

// A matrix entry of either sign, or 0, within the bounds of the values.
bool in_range(double v) { return v == 0 || (std::fabs(v) >= kSmallestValue && std::fabs(v) <= kLargestValue); }

// Reads the n rows of a matrix from the first non-empty lines after line
// `at`; each row must hold exactly n numbers within range.
bool read_matrix_rows(const std::vector<std::string_view>& lines, std::size_t& at, int n, Matrix& m, const char* name,
                      std::string& error) {
  // On success `at` is left just after the last row, where the caller's next search starts. On
  // failure `m` may be partly filled.
  for (int i = 0; i < n; ++i) {
    while (at < lines.size() && textio::trim(lines[at]).empty()) ++at;
    if (at >= lines.size()) {
      error = std::string("THE MODAL REPORT MODAN.TMP ENDS INSIDE MATRIX ") + name;
      return false;
    }
    NumberReader reader(lines[at]);
    int count = 0;
    double v;
    ReadStatus st;
    while ((st = reader.next_on_line(v)) == ReadStatus::kOk) {
      // Numbers beyond the n-th are counted but not stored, so an overlong row is reported without
      // touching other entries. With n = 3, a row of five numbers stores three and fails on count
      // 5.
      if (count < n) m[i * kMaxConductors + count] = v;
      ++count;
    }
    if (st == ReadStatus::kBad || count != n) {
      error = std::string("THE MODAL REPORT MODAN.TMP: ROW ") + std::to_string(i + 1) + " OF MATRIX " + name +
              " DOES NOT HOLD " + std::to_string(n) + " NUMBERS";
      return false;
    }
    for (int j = 0; j < n; ++j) {
      const double x = m[i * kMaxConductors + j];
      // A NaN fails each comparison in in_range and is refused here as well.
      if (in_range(x)) continue;
      error = std::string("THE MODAL REPORT MODAN.TMP: MATRIX ") + name + " ROW " + std::to_string(i + 1) + " COLUMN " +
              std::to_string(j + 1) + " (" + textio::format_e4_plain(x) + ") IS OUT OF " + value_range() + " IN SIZE";
      return false;
    }
    ++at;
  }
  return true;
}

std::string lacks_section(std::string_view heading) {
  return "THE MODAL REPORT MODAN.TMP LACKS THE SECTION \"" + std::string(formats::heading_text(heading)) + "\"";
}

// The number that follows `prefix` on a line.
bool number_after(std::string_view line, std::string_view prefix, double& value) {
  // The prefix is cut off by length without being compared, so the line must be one that
  // find_heading found with this same prefix.
  std::string_view rest = textio::trim(line).substr(prefix.size());
  NumberReader reader(rest);
  return reader.next_on_line(value) == ReadStatus::kOk;
}

}  // namespace

// Slots 0 to n-1 are the nodes of network 1 and slots n to 2n-1 those of network 2. With n = 3,
// slot 4 is network 2, node 2.
std::string node_name(int slot, int n) {
  return "NETWORK #" + std::to_string(slot < n ? 1 : 2) + " NODE " + std::to_string(slot % n + 1);
}

// Each search starts after the previous find, so the sections must come in this order: conductor
// count, [L], [C], length, propagation.
bool read_modal_report(std::string_view text, LineData& line, std::string& error) {
  const std::vector<std::string_view> lines = textio::split_lines(text);
  // The verdict is looked for before anything else, so that a failed analysis is reported in its
  // own words and not as a missing section.
  for (std::string_view l : lines) {
    if (l.find(formats::kVerdict) == std::string_view::npos) continue;
    error = "THE MODAL ANALYSIS IN MODAN.TMP ENDS WITH \"" + std::string(formats::kVerdict) + "\"";
    for (std::string_view m : lines) {
      std::string_view t = textio::trim(m);
      for (std::string_view key : formats::kFailureWords)
        if (t.find(key) != std::string_view::npos) {
          error += "\nIT REPORTS: ";
          error += printable(t);
          // A line holding several of the failure words is quoted once.
          break;
        }
    }
    return false;
  }

  const std::string_view conductors = formats::heading_text(formats::kConductorsLabel);
  const long at_n = find_heading(lines, 0, conductors);
  if (at_n < 0) {
    error = "MODAN.TMP IS NOT A MODAL REPORT: \"" + std::string(conductors) + "\" IS MISSING";
    return false;
  }
  double nv;
  // The failed read must be tested first, because nv has no value then. The upper bound keeps
  // later row and column indices within the matrix stride.
  if (!number_after(lines[at_n], conductors, nv) || nv != std::floor(nv) || nv < 1 || nv > kMaxConductors) {
    error = "THE MODAL REPORT MODAN.TMP DOES NOT GIVE A NUMBER OF SIGNAL CONDUCTORS FROM 1 TO 9";
    return false;
  }
  LineData out;
  out.n = static_cast<int>(nv);

  const long at_l = find_heading(lines, at_n + 1, formats::heading_text(formats::kLMatrixHeading));
  if (at_l < 0) {
    error = lacks_section(formats::kLMatrixHeading);
    return false;
  }
  // The rows start right under the heading; read_matrix_rows skips blank lines itself.
  std::size_t at = at_l + 1;
  if (!read_matrix_rows(lines, at, out.n, out.l, "[L]", error)) return false;
  const long at_c = find_heading(lines, at, formats::heading_text(formats::kCMatrixHeading));
  if (at_c < 0) {
    error = lacks_section(formats::kCMatrixHeading);
    return false;
  }
  at = at_c + 1;
  if (!read_matrix_rows(lines, at, out.n, out.c, "[C]", error)) return false;
  const std::string_view length = formats::heading_text(formats::kLengthLabel);
  const long at_len = find_heading(lines, at, length);
  if (at_len < 0 || !number_after(lines[at_len], length, out.length)) {
    error = "THE MODAL REPORT MODAN.TMP LACKS THE LINE LENGTH";
    return false;
  }
  // Written as a negated range so that a NaN is refused too.
  if (!(out.length >= kSmallestValue && out.length <= kLargestValue)) {
    error = "THE LINE LENGTH IN MODAN.TMP (" + textio::format_e4_plain(out.length) + " m) " +
            (out.length > 0 ? "IS OUT OF " + value_range() + " m" : std::string("IS NOT POSITIVE"));
    return false;
  }
  // Only the presence of this heading is tested and nothing under it is read. It shows that the
  // report goes on past the length and was not cut short there.
  if (find_heading(lines, at_len + 1, formats::heading_text(formats::kPropagationHeading)) < 0) {
    error = "THE MODAL REPORT MODAN.TMP IS INCOMPLETE: THE SECTION \"" +
            std::string(formats::heading_text(formats::kPropagationHeading)) + "\" IS MISSING";
    return false;
  }
  // The report echoes symmetrized matrices; a hand-edited one is made
  // symmetric the same way.
  for (int i = 0; i < out.n; ++i)
    for (int j = i + 1; j < out.n; ++j) {
      // Both entries of a pair take their mean: 2 and 4 both become 3. Starting at j = i + 1
      // visits each pair once and leaves the diagonal alone.
      double& lij = out.l[i * kMaxConductors + j];
      double& lji = out.l[j * kMaxConductors + i];
      lij = lji = (lij + lji) / 2;
      double& cij = out.c[i * kMaxConductors + j];
      double& cji = out.c[j * kMaxConductors + i];
      cij = cji = (cij + cji) / 2;
    }
  line = out;
  return true;
}

// Replaces the rounded values of the report by the more precise ones of the matrix file, provided
// the two agree. `line` must already hold the result of read_modal_report. A false return carries
// no message: it means that the report's values stay in use.
bool refine_from_matrix_file(std::string_view text, LineData& line) {
  NumberReader reader(text);
  long n;
  if (reader.next_int(n) != ReadStatus::kOk || n != line.n) return false;
  LineData m = line;
  for (Matrix* x : {&m.l, &m.c})
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (reader.next((*x)[i * kMaxConductors + j]) != ReadStatus::kOk || !in_range((*x)[i * kMaxConductors + j]))
          return false;
  if (reader.next(m.length) != ReadStatus::kOk) return false;
  // The allowance is 5.1e-5 of the printed value, just over half a unit in the fourth decimal of a
  // mantissa. For a printed 1.0000E-06, 1.00004E-06 passes (4e-11 off, 5.1e-11 allowed) and
  // 1.0001E-06 does not. With no absolute part, a printed 0 matches only an exact 0. The length
  // adds 5e-9, half a unit of its eighth decimal.
  auto same = [](double precise, double printed, double absolute) {
    return std::fabs(precise - printed) <= 5.1e-5 * std::fabs(printed) + absolute;
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int a = i * kMaxConductors + j, b = j * kMaxConductors + i;
      // The values in `line` are already symmetric, so the file's pairs are averaged before they
      // are compared.
      const double l = (m.l[a] + m.l[b]) / 2, c = (m.c[a] + m.c[b]) / 2;
      if (!same(l, line.l[a], 0) || !same(c, line.c[a], 0)) return false;
    }
  // The length is written with eight decimals in fixed point: it carries
  // more digits than the report only from 0.1 m up.
  if (!same(m.length, line.length, 5e-9)) return false;
  // Writing waits until every entry and the length have agreed, so `line` never mixes values of
  // both files after a refusal. The means are read from `m`, which stays unchanged while `line` is
  // filled.
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      const int a = i * kMaxConductors + j, b = j * kMaxConductors + i;
      line.l[a] = (m.l[a] + m.l[b]) / 2;
      line.c[a] = (m.c[a] + m.c[b]) / 2;
    }
  // A shorter line keeps the length of the report, but its matrices are still replaced and it
  // still counts as refined.
  if (m.length >= 0.1) line.length = m.length;
  line.refined = true;
  return true;
}

// The values are checked in file order, and each one only after v.count shows that it was read. A
// bad time step is therefore reported before a missing number of steps.
bool read_time_file(std::string_view text, TimeData& time, std::string& error) {
  const formats::TimeValues v = formats::read_time_values(text);
  TimeData out;
  out.step = v.step;
  out.steps = v.steps;
  out.interval = v.interval;
  if (v.count < 1) {
    error = "FILE TIME.TMP: THE TIME STEP IS MISSING OR NOT A NUMBER";
    return false;
  }
  if (!(out.step >= kSmallestValue && out.step <= kLongestStep)) {
    error =
        "FILE TIME.TMP: THE TIME STEP (" + textio::format_e4_plain(out.step) + " s) " +
        (out.step > 0 ? "IS OUT OF THE RANGE " + bound_text(kSmallestValue) + " TO " + bound_text(kLongestStep) + " s"
                      : std::string("MUST BE POSITIVE"));
    return false;
  }
  if (v.count < 2) {
    error = "FILE TIME.TMP: THE NUMBER OF STEPS IS MISSING OR NOT AN INTEGER";
    return false;
  }
  // Zero steps are accepted.
  if (out.steps < 0 || out.steps > kMaxCount) {
    error = "FILE TIME.TMP: THE NUMBER OF STEPS (" + std::to_string(out.steps) + ") MUST BE FROM 0 TO " +
            std::to_string(kMaxCount);
    return false;
  }
  if (v.count < 3) {
    error = "FILE TIME.TMP: THE PRINTOUT INTERVAL IS MISSING OR NOT AN INTEGER";
    return false;
  }
  // The interval must be at least 1, because solve_to_resolution divides the number of steps by
  // it.
  if (out.interval < 1 || out.interval > kMaxCount) {
    error = "FILE TIME.TMP: THE PRINTOUT INTERVAL (" + std::to_string(out.interval) + ") MUST BE FROM 1 TO " +
            std::to_string(kMaxCount);
    return false;
  }
  time = out;
  return true;
}

namespace {

// Reads the network file as one run of numbers: each call takes the next one, so the order of the
// calls is the file format. The conductor count serves only to name the node in messages.
class RecordReader {
 public:
  RecordReader(std::string_view text, int n) : reader_(text), n_(n) {}

  // Reads one number of the record of `slot`; `what` names it in a message.
  bool real(int slot, const char* what, double& v, std::string& error) {
    ReadStatus st = reader_.next(v);
    if (st == ReadStatus::kOk) return true;
    error = "FILE NETWORK.TMP, " + node_name(slot, n_) + ": " + what +
            (st == ReadStatus::kEnd ? " IS MISSING (THE FILE ENDS)"
                                    : " IS NOT A NUMBER (" + quoted(reader_.current_item()) + ")");
    return false;
  }
  // The number is read as a double and must have no fraction, so 3.5 is refused. The range is
  // checked before the cast, which keeps the conversion to long well defined.
  bool integer(int slot, const char* what, long lo, long hi, long& v, std::string& error) {
    double d;
    if (!real(slot, what, d, error)) return false;
    if (d != std::floor(d) || d < lo || d > hi) {
      error = "FILE NETWORK.TMP, " + node_name(slot, n_) + ": " + what + " (" + textio::format_e4_plain(d) +
              ") MUST BE AN INTEGER FROM " + std::to_string(lo) + " TO " + std::to_string(hi);
      return false;
    }
    v = static_cast<long>(d);
    return true;
  }
  // Lets the caller refuse a file that goes on after its last record.
  bool rest_is_empty() const { return reader_.only_separators_left(); }

 private:
  NumberReader reader_;
  int n_;
};

// Unlike matrix entries, these values may not be negative. Zero is accepted, which is how a
// generator without resistance is given.
bool check_value(int slot, int n, const char* what, double v, std::string& error) {
  if (v == 0 || (v >= kSmallestValue && v <= kLargestValue)) return true;
  error = "FILE NETWORK.TMP, " + node_name(slot, n) + ": " + what + " (" + textio::format_e4_plain(v) + ") " +
          (v < 0 ? std::string("MUST NOT BE NEGATIVE") : "IS OUT OF " + value_range());
  return false;
}

// A plain value of a record: the member of the element it sets and its
// name in a message.
double& value_of(Element& e, formats::ValueKind v) {
  // The result is a reference, so the same call serves to store the number read and later to check
  // it. Capacitance leaves the switch, so that each path ends in a return.
  switch (v) {
    case formats::ValueKind::kResistance:
      return e.r;
    case formats::ValueKind::kConductance:
      return e.g;
    case formats::ValueKind::kInductance:
      return e.l;
    case formats::ValueKind::kCapacitance:
      break;
  }
  return e.c;
}

// A resistance is named after its role in the element, so the message depends on the element code
// as well as on the kind of value.
const char* value_name(int kind, formats::ValueKind v) {
  switch (v) {
    case formats::ValueKind::kResistance:
      return kind == RESISTOR_R  ? "THE RESISTANCE"
             : kind == GENERATOR ? "THE GENERATOR RESISTANCE"
                                 : "THE SERIES RESISTANCE";
    case formats::ValueKind::kConductance:
      return "THE CONDUCTANCE";
    case formats::ValueKind::kInductance:
      return "THE INDUCTANCE";
    case formats::ValueKind::kCapacitance:
      break;
  }
  return "THE CAPACITANCE";
}

// The `count` points of a generator or nonlinear resistor.
bool read_points(RecordReader& rec, int slot, int n, long count, Element& e, std::string& error) {
  const bool gen = e.kind == GENERATOR;
  // The count has already been held between kMinPoints and kMaxPoints by the caller, which bounds
  // these allocations.
  e.x.resize(count);
  e.y.resize(count);
  for (long j = 0; j < count; ++j) {
    const std::string p = " OF POINT " + std::to_string(j + 1);
    const std::string wx = std::string(gen ? "THE TIME" : "THE VOLTAGE") + p;
    const std::string wy = std::string(gen ? "THE EMF" : "THE CURRENT") + p;
    if (!rec.real(slot, wx.c_str(), e.x[j], error)) return false;
    if (!rec.real(slot, wy.c_str(), e.y[j], error)) return false;
    // Coordinates may have either sign, and only their size is limited: tiny values pass here,
    // though check_value would refuse them.
    if (std::fabs(e.x[j]) > kLargestValue || std::fabs(e.y[j]) > kLargestValue) {
      error = "FILE NETWORK.TMP, " + node_name(slot, n) + ": POINT " + std::to_string(j + 1) + " IS OUT OF THE RANGE " +
              bound_text(-kLargestValue) + " TO " + bound_text(kLargestValue);
      return false;
    }
    // Equal neighbours are refused too: times 0, 1, 1 fail at point 3. A jump of the EMF therefore
    // needs two distinct times.
    if (j > 0 && !(e.x[j] > e.x[j - 1])) {
      error = "FILE NETWORK.TMP, " + node_name(slot, n) + ": " +
              (gen ? "THE TIMES OF THE EMF" : "THE VOLTAGES OF THE CURVE") + " DO NOT INCREASE AT POINT " +
              std::to_string(j + 1);
      return false;
    }
    // Only the curve of a nonlinear resistor must rise in current as well; an EMF may go up and
    // down.
    if (!gen && j > 0 && !(e.y[j] > e.y[j - 1])) {
      error = "FILE NETWORK.TMP, " + node_name(slot, n) + ": THE CURRENTS OF THE CURVE DO NOT INCREASE AT POINT " +
              std::to_string(j + 1);
      return false;
    }
  }
  return true;
}

}  // namespace

// Reads 2n records, the nodes of network 1 and then those of network 2. The shape of each element
// code decides which parts its record has, in this order: number of points, plain values, points,
// target node.
bool read_network_file(std::string_view text, int n, std::vector<Element>& elements, std::string& error) {
  RecordReader rec(text, n);
  std::vector<Element> out(2 * n);
  for (int slot = 0; slot < 2 * n; ++slot) {
    Element& e = out[slot];
    long kind;
    if (!rec.integer(slot, "THE ELEMENT CODE", 1, 9, kind, error)) return false;
    e.kind = static_cast<int>(kind);
    const formats::RecordShape shape = formats::record_shape(e.kind);
    long count = 0;
    if (shape.counted && !rec.integer(slot, "THE NUMBER OF POINTS", kMinPoints, kMaxPoints, count, error)) return false;
    // All plain values are read before any is checked.
    const auto kinds = std::span(shape.value_kinds).first(static_cast<std::size_t>(shape.values));
    for (formats::ValueKind v : kinds)
      if (!rec.real(slot, value_name(e.kind, v), value_of(e, v), error)) return false;
    for (formats::ValueKind v : kinds)
      if (!check_value(slot, n, value_name(e.kind, v), value_of(e, v), error)) return false;
    if (shape.points && !read_points(rec, slot, n, count, e, error)) return false;
    if (shape.node) {
      long m;
      if (!rec.integer(slot, "THE NODE OF THE INTERCONNECTION", 1, n, m, error)) return false;
      // The target is a node of the same network, so the slot is reduced to its node number first.
      // With n = 3, slot 4 is node 2 and may not name 2. With n = 1 the only number in range is
      // the node itself, so an interconnection is always refused.
      if (m == slot % n + 1) {
        error = "FILE NETWORK.TMP, " + node_name(slot, n) + ": THE NODE IS CONNECTED TO ITSELF";
        return false;
      }
      e.target = static_cast<int>(m);
    }
  }
  // Surplus numbers suggest a file made for another conductor count, so they are an error and not
  // ignored.
  if (!rec.rest_is_empty()) {
    error = "FILE NETWORK.TMP HOLDS MORE THAN THE " + std::to_string(2 * n) + " ELEMENT RECORDS OF A LINE WITH " +
            std::to_string(n) + " SIGNAL CONDUCTOR" + (n == 1 ? "" : "S");
    return false;
  }
  elements = std::move(out);
  return true;
}

}  // namespace response
