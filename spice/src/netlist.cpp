#include "spice/netlist.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "response/modal.h"
#include "textio/number_reader.h"
#include "textio/text_lines.h"

namespace spice {

namespace {

using response::Element;
using response::kMaxConductors;
using response::LineData;
using response::ModalLine;
using response::Problem;

constexpr int K = kMaxConductors;

// Numbers of circuit values: the network's single-precision values and
// the times are exact in 12 digits; the modal coefficients get 15.
std::string num(double v, int digits = 12) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*g", digits, v);
  return buf;
}

std::string pin(int e, int j) { return "end" + std::to_string(e) + "_" + std::to_string(j); }

// The modal decomposition with each column of Tv of unit length: modal
// voltages the size of conductor voltages.  a = Tv^-1 (rows scaled), ti
// scaled so that Tv^T Ti stays the identity, z the scaled impedances.
struct ScaledModes {
  int n = 0;
  response::Matrix a{}, ti{};
  std::array<double, K> z{}, delay{};
};

bool scaled_modes(const LineData& line, ScaledModes& out, std::string& error) {
  ModalLine m;
  if (!response::compute_modes(line, m, error)) return false;
  const int n = line.n;
  out.n = n;
  for (int k = 0; k < n; ++k) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += m.tv[i * K + k] * m.tv[i * K + k];
    s = std::sqrt(s);
    for (int j = 0; j < n; ++j) out.a[k * K + j] = m.tv_inv[k * K + j] * s;
    for (int i = 0; i < n; ++i) out.ti[i * K + k] = m.ti[i * K + k] * s;
    out.z[k] = m.z[k] * s * s;
    out.delay[k] = m.delay[k];
  }
  return true;
}

// Coefficients below this share of the largest of their row are rounding
// of an exact 0 (a symmetric line's modes), and are left out.
constexpr double kNegligible = 1e-13;

// One end of the line: for each mode the voltage-controlled current
// sources (G) that sum the conductor voltages, times their coefficients,
// into 1 ohm, a buffer (E) that puts that sum on the mode's T element,
// and the 0 V source that senses the mode's current into it; for each
// conductor the F sources that draw its share of the modal currents.
// (A chain of E sources would sum the voltages as well, with one more
// unknown for the simulator per term.)
void write_end(const ScaledModes& s, int e, std::string& out) {
  const int n = s.n;
  const std::string end = std::to_string(e);
  for (int k = 0; k < n; ++k) {
    const std::string mode = end + "_" + std::to_string(k + 1);
    double largest = 0;
    for (int j = 0; j < n; ++j) largest = std::max(largest, std::fabs(s.a[k * K + j]));
    for (int j = 0; j < n; ++j)
      if (std::fabs(s.a[k * K + j]) > kNegligible * largest)
        out += "G" + mode + "_" + std::to_string(j + 1) + " ref s" + mode + " " + pin(e, j + 1) + " ref " +
               num(s.a[k * K + j], 15) + "\n";
    out += "Rs" + mode + " s" + mode + " ref 1\n";
    out += "E" + mode + " m" + mode + " ref s" + mode + " ref 1\n";
    out += "Vs" + mode + " m" + mode + " t" + mode + " 0\n";
  }
  for (int j = 0; j < n; ++j) {
    double largest = 0;
    for (int k = 0; k < n; ++k) largest = std::max(largest, std::fabs(s.ti[j * K + k]));
    for (int k = 0; k < n; ++k) {
      const double g = s.ti[j * K + k];
      if (!(std::fabs(g) > kNegligible * largest)) continue;
      const std::string mode = end + "_" + std::to_string(k + 1);
      out += "F" + end + "_" + std::to_string(j + 1) + "_" + std::to_string(k + 1) + " " + pin(e, j + 1) + " ref Vs" +
             mode + " " + num(g, 15) + "\n";
    }
    out += "Rleak" + end + "_" + std::to_string(j + 1) + " " + pin(e, j + 1) + " ref 1e12\n";
  }
}

// Conductor-end groups joined by shorts and interconnections: two nodes
// are joined by a 0 V source only when they are not joined already, so
// that no loop of voltage sources arises.  Index 0 is the reference.
class Joins {
 public:
  explicit Joins(int nodes) : parent_(static_cast<std::size_t>(nodes)) { std::iota(parent_.begin(), parent_.end(), 0); }
  bool join(int a, int b) {
    a = root(a);
    b = root(b);
    if (a == b) return false;
    parent_[static_cast<std::size_t>(a)] = b;
    return true;
  }

 private:
  int root(int a) {
    while (parent_[static_cast<std::size_t>(a)] != a) a = parent_[static_cast<std::size_t>(a)];
    return a;
  }
  std::vector<int> parent_;
};

// The EMF as a PWL list from t = 0: points before 0 are replaced by the
// EMF's value at 0, which a simulator then holds until the next point.
std::string pwl(const Element& g) {
  std::vector<std::pair<double, double>> p;
  const std::size_t count = g.x.size();
  for (std::size_t i = 0; i < count; ++i) {
    if (g.x[i] >= 0) {
      if (p.empty() && g.x[i] > 0 && i > 0) {
        const double f = (0 - g.x[i - 1]) / (g.x[i] - g.x[i - 1]);
        p.push_back({0, g.y[i - 1] + f * (g.y[i] - g.y[i - 1])});
      }
      p.push_back({g.x[i], g.y[i]});
    }
  }
  if (p.empty() && count > 0) p.push_back({0, g.y[count - 1]});
  std::string s = "PWL(";
  for (std::size_t i = 0; i < p.size(); ++i) s += (i ? " " : "") + num(p[i].first) + " " + num(p[i].second);
  return s + ")";
}

// The curve as the points of a table of the current against the
// voltage, its end segments continued far out (the solver's curve goes on
// beyond its end points with their slopes).
std::string table_points(const Element& r) {
  const std::vector<double>& x = r.x;
  const std::vector<double>& y = r.y;
  const std::size_t n = x.size();
  const double far = 1e4 * (x[n - 1] - x[0]) + 1e3;
  auto slope = [&](std::size_t i) { return (y[i + 1] - y[i]) / (x[i + 1] - x[i]); };
  std::string s = num(x[0] - far, 15) + "," + num(y[0] - far * slope(0), 15);
  for (std::size_t i = 0; i < n; ++i) s += "," + num(x[i], 15) + "," + num(y[i], 15);
  return s + "," + num(x[n - 1] + far, 15) + "," + num(y[n - 1] + far * slope(n - 2), 15);
}

// The piecewise-linear function of the points at 0: held at its end
// values beyond its ends (an EMF), or continued with its end segments (a
// curve).
double value_at_zero(const std::vector<double>& x, const std::vector<double>& y, bool continued) {
  const std::size_t n = x.size();
  if (n == 0) return 0;
  if (n == 1) return y[0];
  std::size_t i = 1;
  while (i + 1 < n && x[i] < 0) ++i;
  if (!continued && 0 <= x.front()) return y.front();
  if (!continued && 0 >= x.back()) return y.back();
  return y[i - 1] + (0 - x[i - 1]) / (x[i] - x[i - 1]) * (y[i] - y[i - 1]);
}

// Whether the operating point of the networks with the EMFs at their
// values at t = 0 is the line at rest: every EMF and every curve's
// current is 0 at 0.  A simulator then starts from its operating point
// and writes the point at t = 0; otherwise it starts from rest (uic) and
// writes its first point after 0.
bool starts_at_rest(const Problem& p) {
  for (const Element& e : p.elements) {
    if (e.kind == response::GENERATOR && value_at_zero(e.x, e.y, false) != 0) return false;
    if (e.kind == response::NONLINEAR_RESISTOR && value_at_zero(e.x, e.y, true) != 0) return false;
  }
  return true;
}

bool write_element(const Element& el, int e, int j, int n, Joins& joins, std::string& out, std::string& error) {
  const std::string id = std::to_string(e) + "_" + std::to_string(j);
  const std::string node = pin(e, j);
  const int index = (e - 1) * n + j;  // 0 is the reference
  auto to_reference = [&](const std::string& what) {
    if (joins.join(index, 0)) out += "V" + what + id + " " + node + " 0 0\n";
  };
  switch (el.kind) {
    case response::SHORT_CIRCUIT:
      to_reference("short");
      break;
    case response::OPEN_CIRCUIT:
      break;
    case response::RESISTOR_R:
      if (el.r > 0)
        out += "R" + id + " " + node + " 0 " + num(el.r) + "\n";
      else
        to_reference("r");
      break;
    case response::RESISTOR_G:
      if (el.g > 0) out += "R" + id + " " + node + " 0 " + num(1 / el.g) + "\n";
      break;
    case response::GENERATOR:
      if (el.x.empty()) {
        error = "end " + std::to_string(e) + " conductor " + std::to_string(j) + ": a generator without points";
        return false;
      }
      if (el.r > 0) {
        out += "Vg" + id + " g" + id + " 0 " + pwl(el) + "\n";
        out += "Rg" + id + " g" + id + " " + node + " " + num(el.r) + "\n";
      } else {
        out += "Vg" + id + " " + node + " 0 " + pwl(el) + "\n";
      }
      break;
    case response::INDUCTOR: {
      const std::string x = el.r > 0 ? "x" + id : node;
      if (el.r > 0) out += "Rs" + id + " " + node + " " + x + " " + num(el.r) + "\n";
      if (el.l > 0)
        out += "L" + id + " " + x + " 0 " + num(el.l) + "\n";
      else if (el.r > 0)
        out += "Vl" + id + " " + x + " 0 0\n";
      else
        to_reference("l");
      if (el.g > 0) out += "Rp" + id + " " + node + " 0 " + num(1 / el.g) + "\n";
      break;
    }
    case response::CAPACITOR: {
      const std::string x = el.r > 0 ? "x" + id : node;
      if (el.r > 0) out += "Rs" + id + " " + node + " " + x + " " + num(el.r) + "\n";
      if (el.c > 0) out += "C" + id + " " + x + " 0 " + num(el.c) + "\n";
      if (el.g > 0) out += "Rp" + id + " " + x + " 0 " + num(1 / el.g) + "\n";
      break;
    }
    case response::NONLINEAR_RESISTOR:
      if (el.x.size() < 2) {
        error = "end " + std::to_string(e) + " conductor " + std::to_string(j) +
                ": a nonlinear resistor needs at least two points";
        return false;
      }
      out += "Bn" + id + " " + node + " 0 I=pwl(V(" + node + ")," + table_points(el) + ")\n";
      break;
    case response::INTERCONNECTION:
      if (el.target < 1 || el.target > n || el.target == j) {
        error = "end " + std::to_string(e) + " conductor " + std::to_string(j) + ": interconnection to node " +
                std::to_string(el.target);
        return false;
      }
      if (joins.join(index, (e - 1) * n + el.target)) out += "Vj" + id + " " + node + " " + pin(e, el.target) + " 0\n";
      break;
    default:
      error =
          "end " + std::to_string(e) + " conductor " + std::to_string(j) + ": element kind " + std::to_string(el.kind);
      return false;
  }
  return true;
}

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string subcircuit_name(std::string_view wanted) {
  std::string s;
  for (char c : wanted) s += std::isalnum(static_cast<unsigned char>(c)) || c == '_' ? c : '_';
  if (s.empty()) return "line";
  if (!std::isalpha(static_cast<unsigned char>(s[0]))) s = "line_" + s;
  return s;
}

std::string end_node(int e, int j) { return pin(e, j); }

bool write_subcircuit(const LineData& line, const std::string& name, std::string& out, std::string& error) {
  ScaledModes s;
  if (line.n < 1 || line.n > kMaxConductors) {
    error = "a line of " + std::to_string(line.n) + " conductors (1 to 9)";
    return false;
  }
  if (!scaled_modes(line, s, error)) return false;
  const int n = line.n;
  std::string pins;
  for (int e = 1; e <= 2; ++e)
    for (int j = 1; j <= n; ++j) pins += " " + pin(e, j);
  pins += " ref";
  out = "* " + name + ": a lossless line of " + std::to_string(n) + " conductor" + (n > 1 ? "s" : "") + ", " +
        num(line.length) + " m, as " + std::to_string(n) + " mode" + (n > 1 ? "s" : "") +
        " (one T each) and linear controlled sources\n";
  out += "* pins: end 1 conductors 1.." + std::to_string(n) + ", end 2 conductors 1.." + std::to_string(n) +
         ", the reference conductor\n";
  for (int k = 0; k < n; ++k)
    out += "* mode " + std::to_string(k + 1) + ": delay " + num(s.delay[k], 6) + " s, impedance " + num(s.z[k], 6) +
           " ohm\n";
  out += ".subckt " + name + pins + "\n";
  write_end(s, 1, out);
  write_end(s, 2, out);
  for (int k = 0; k < n; ++k) {
    const std::string m = std::to_string(k + 1);
    out += "T" + m + " t1_" + m + " ref t2_" + m + " ref Z0=" + num(s.z[k], 15) + " TD=" + num(s.delay[k], 15) + "\n";
  }
  out += ".ends " + name + "\n";
  return true;
}

bool write_deck(const Problem& problem, const DeckOptions& options, std::string& out, std::string& error) {
  const int n = problem.line.n;
  std::string sub;
  if (!write_subcircuit(problem.line, options.name, sub, error)) return false;
  if (static_cast<int>(problem.elements.size()) != 2 * n) {
    error = "the networks hold " + std::to_string(problem.elements.size()) + " elements, not " + std::to_string(2 * n);
    return false;
  }
  const response::TimeData& t = problem.time;
  if (!(t.step > 0) || t.interval < 1) {
    error = "the time step must be above 0 and the printout interval at least 1";
    return false;
  }
  std::string d = "* " + options.title + "\n" + sub;
  d += "X1";
  for (int e = 1; e <= 2; ++e)
    for (int j = 1; j <= n; ++j) d += " " + pin(e, j);
  d += " 0 " + options.name + "\n";
  Joins joins(2 * n + 1);
  for (int e = 1; e <= 2; ++e) {
    d += "* network #" + std::to_string(e) + "\n";
    for (int j = 1; j <= n; ++j)
      if (!write_element(problem.elements[static_cast<std::size_t>((e - 1) * n + j - 1)], e, j, n, joins, d, error))
        return false;
  }
  const double stop = t.step * static_cast<double>(std::max(t.steps, 1L));
  const double print = options.print_step > 0 ? options.print_step : t.step * static_cast<double>(t.interval);
  const double max_step = options.max_step > 0 ? options.max_step : t.step / 10;
  std::string voltages;
  for (int e = 1; e <= 2; ++e)
    for (int j = 1; j <= n; ++j) voltages += " v(" + pin(e, j) + ")";
  if (!options.options.empty()) d += ".options " + options.options + "\n";
  // The results are asked for before the transient: the order does not
  // matter to SPICE, but gnucap carries out its commands in their order.
  if (options.ngspice_data.empty()) d += ".print tran" + voltages + "\n";
  d += ".tran " + num(print) + " " + num(stop) + " 0 " + num(max_step) + (starts_at_rest(problem) ? "" : " uic") + "\n";
  if (!options.ngspice_data.empty()) {
    if (options.interpolate) d += ".options interp\n";
    d += ".control\nset filetype=ascii\nset wr_singlescale\nset wr_vecnames\nrun\n";
    d += "wrdata " + options.ngspice_data + voltages + "\n.endc\n";
  }
  d += ".end\n";
  out = std::move(d);
  return true;
}

int Waveforms::find(std::string_view name) const {
  const std::string want = lower(name);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == want) return static_cast<int>(i);
  return -1;
}

double Waveforms::at(int v, double t) const {
  const std::vector<double>& y = values[static_cast<std::size_t>(v)];
  if (time.empty()) return 0;
  if (t <= time.front()) return y.front();
  if (t >= time.back()) return y.back();
  const std::size_t i = static_cast<std::size_t>(std::upper_bound(time.begin(), time.end(), t) - time.begin());
  const double t0 = time[i - 1], t1 = time[i];
  return t1 == t0 ? y[i] : y[i - 1] + (y[i] - y[i - 1]) * (t - t0) / (t1 - t0);
}

namespace {

std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> w;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const std::size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) w.emplace_back(line.substr(start, i - start));
  }
  return w;
}

bool number(const std::string& word, double& v) {
  textio::NumberReader reader(word);
  return reader.next(v) == textio::ReadStatus::kOk;
}

// A number with a SPICE scale factor after it, as a simulator prints it:
// "500.p", "1.2Meg", "0.", "-3.5m".
bool scaled_number(const std::string& word, double& v) {
  const std::size_t end = word.find_first_not_of("+-.0123456789eE");
  const std::string digits = word.substr(0, end);
  if (digits.empty() || !number(digits, v)) return false;
  if (end == std::string::npos) return true;
  const std::string scale = lower(word.substr(end));
  static constexpr std::pair<std::string_view, double> kScales[] = {
      {"f", 1e-15}, {"p", 1e-12}, {"n", 1e-9}, {"u", 1e-6}, {"m", 1e-3},
      {"k", 1e3},   {"meg", 1e6}, {"g", 1e9},  {"t", 1e12},
  };
  for (const auto& [name, factor] : kScales)
    if (scale == name) {
      v *= factor;
      return true;
    }
  return false;
}

}  // namespace

bool read_wrdata(std::string_view text, Waveforms& out) {
  out = Waveforms{};
  const std::vector<std::string_view> lines = textio::split_lines(text);
  if (lines.empty()) return false;
  const std::vector<std::string> head = words(lines[0]);
  if (head.size() < 2) return false;
  for (std::size_t i = 1; i < head.size(); ++i) out.names.push_back(lower(head[i]));
  out.values.assign(out.names.size(), {});
  for (std::size_t l = 1; l < lines.size(); ++l) {
    const std::vector<std::string> w = words(lines[l]);
    if (w.empty()) continue;
    if (w.size() != head.size()) return false;
    std::vector<double> row(w.size());
    for (std::size_t i = 0; i < w.size(); ++i)
      if (!number(w[i], row[i])) return false;
    out.time.push_back(row[0]);
    for (std::size_t i = 1; i < row.size(); ++i) out.values[i - 1].push_back(row[i]);
  }
  return !out.time.empty();
}

bool read_print_table(std::string_view text, Waveforms& out) {
  out = Waveforms{};
  const std::vector<std::string_view> lines = textio::split_lines(text);
  std::size_t l = 0;
  while (l < lines.size() && !lines[l].starts_with("#Time")) ++l;
  if (l == lines.size()) return false;
  const std::vector<std::string> head = words(lines[l]);
  if (head.size() < 2) return false;
  for (std::size_t i = 1; i < head.size(); ++i) out.names.push_back(lower(head[i]));
  out.values.assign(out.names.size(), {});
  for (++l; l < lines.size(); ++l) {
    const std::vector<std::string> w = words(lines[l]);
    if (w.size() != head.size()) break;  // the table ends where another text begins
    std::vector<double> row(w.size());
    for (std::size_t i = 0; i < w.size(); ++i)
      if (!scaled_number(w[i], row[i])) return false;
    out.time.push_back(row[0]);
    for (std::size_t i = 1; i < row.size(); ++i) out.values[i - 1].push_back(row[i]);
  }
  return !out.time.empty();
}

bool read_ascii_raw(std::string_view text, Waveforms& out) {
  out = Waveforms{};
  const std::vector<std::string_view> lines = textio::split_lines(text);
  std::size_t variables = 0, l = 0;
  auto value_of = [](std::string_view line, std::string_view key, std::size_t& v) {
    if (!line.starts_with(key)) return false;
    double d = 0;
    const std::vector<std::string> w = words(line.substr(key.size()));
    if (w.empty() || !number(w[0], d) || d < 0) return false;
    v = static_cast<std::size_t>(d);
    return true;
  };
  for (; l < lines.size(); ++l) {
    value_of(lines[l], "No. Variables:", variables);
    if (lines[l].starts_with("Variables:")) break;
  }
  if (l == lines.size() || variables < 2) return false;
  std::vector<std::string> names;
  for (std::size_t v = 0; v < variables; ++v) {
    if (++l >= lines.size()) return false;
    const std::vector<std::string> w = words(lines[l]);
    if (w.size() < 2) return false;
    names.push_back(lower(w[1]));
  }
  if (names[0] != "time") return false;
  if (++l >= lines.size() || !lines[l].starts_with("Values:")) return false;
  out.names.assign(names.begin() + 1, names.end());
  out.values.assign(out.names.size(), {});
  // Each point: its index and the first value on one line, then one value
  // a line.
  std::vector<double> flat;
  for (++l; l < lines.size(); ++l)
    for (const std::string& w : words(lines[l])) {
      double v = 0;
      if (!number(w, v)) return false;
      flat.push_back(v);
    }
  const std::size_t per_point = variables + 1;
  if (flat.size() % per_point != 0) return false;
  for (std::size_t p = 0; p < flat.size() / per_point; ++p) {
    out.time.push_back(flat[p * per_point + 1]);
    for (std::size_t v = 1; v < variables; ++v) out.values[v - 1].push_back(flat[p * per_point + 1 + v]);
  }
  return !out.time.empty();
}

}  // namespace spice
