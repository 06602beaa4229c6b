/*
 * Reads a result report by fixed columns into plot data. The header lines are found by their
 * wording and give the conductor count, time step and printout interval, from which the largest
 * number of points follows; the voltage blocks are then collected up to that number. The search
 * only moves forward, so the header lines must come in the order in which they are looked for.
 */
#include "trcgen_reader.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace response_test {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The views point into text, which must outlive them. A final line without a line end is kept, and
// a closing line end adds no empty line.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view l = text.substr(start, end - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    out.push_back(l);
    start = end + 1;
  }
  return out;
}

// In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
long round_half_even(double v) { return static_cast<long>(std::nearbyint(v)); }

}  // namespace

// Columns a to b count from 1 and include both ends. A line that stops inside the field is read as
// far as it goes.
double column_value(std::string_view line, int a, int b) {
  if (a > static_cast<int>(line.size())) return 0;
  std::string_view f = line.substr(a - 1, std::min<std::size_t>(b - a + 1, line.size() - (a - 1)));
  std::size_t i = 0;
  while (i < f.size() && f[i] == ' ') ++i;
  // Longest prefix that spells a number: [sign] digits [. digits] [E|D [sign] digits].
  std::string s;
  std::size_t j = i;
  if (j < f.size() && (f[j] == '+' || f[j] == '-')) s += f[j++];
  bool mant = false;
  while (j < f.size() && digit(f[j])) s += f[j++], mant = true;
  if (j < f.size() && f[j] == '.') {
    s += f[j++];
    while (j < f.size() && digit(f[j])) s += f[j++], mant = true;
  }
  // A blank field, or a sign or point without digits, counts as 0.
  if (!mant) return 0;
  // Only the capital letters open an exponent: "1.5e-09" reads as 1.5.
  if (j < f.size() && (f[j] == 'E' || f[j] == 'D')) {
    std::size_t k = j + 1;
    // strtod does not know D, so 1.25D-3 is passed on as 1.25E-3. An exponent letter without
    // digits is dropped: 1.5E+ reads as 1.5.
    std::string e = "E";
    if (k < f.size() && (f[k] == '+' || f[k] == '-')) e += f[k++];
    bool ed = false;
    while (k < f.size() && digit(f[k])) e += f[k++], ed = true;
    if (ed) s += e;
  }
  return std::strtod(s.c_str(), nullptr);
}

long column_int(std::string_view line, int a, int b) { return round_half_even(column_value(line, a, b)); }

PlotData read_as_plot_data(std::string_view text) {
  PlotData d;
  const auto lines = lines_of(text);
  std::size_t i = 0;
  // A hit leaves i on the following line; a miss leaves it at the end, so later searches fail too.
  auto find = [&](std::string_view key) -> long {
    for (; i < lines.size(); ++i)
      if (lines[i].find(key) != std::string_view::npos) return static_cast<long>(i++);
    return -1;
  };
  long at = find("LINE HAS");
  if (at < 0) return d;
  d.n = static_cast<int>(column_int(lines[at], 23, 25));
  at = find("TIME STEP");
  if (at < 0) return d;
  d.step = static_cast<float>(column_value(lines[at], 12, 21));
  d.steps = static_cast<int>(column_int(lines[at], 41, 46));
  at = find("PRINTOUT MADE");
  if (at < 0) return d;
  d.interval = static_cast<int>(column_int(lines[at], 27, 31));
  if (d.interval == 0 || d.n < 1) return d;
  // With 2 conductors, 5000 steps and interval 1, 5001 points would need 10002 values per end, so
  // the limit becomes 4000 points and truncated is set.
  long pmax = round_half_even(static_cast<double>(d.steps) / d.interval + 1);
  if (static_cast<long>(d.n) * pmax > 8000) {
    pmax = round_half_even(8000.0 / d.n);
    d.truncated = true;
  }
  if (pmax < 1) return d;
  d.max_points = static_cast<int>(pmax);
  while (true) {
    if (find("LINE VOLTAGES (V)") < 0) break;
    if (static_cast<long>(d.blocks.size()) + 1 > pmax) break;
    // The block is stored as zeros before its lines are read, so a report that breaks off here
    // still leaves a block.
    std::vector<float> v(2 * d.n, 0.0f);
    d.blocks.push_back(v);
    auto& blk = d.blocks.back();
    // Two lines skipped, then end 1, then end 2.
    if (i + 2 >= lines.size()) break;
    for (int j = 0; j < d.n; ++j) blk[j] = static_cast<float>(column_value(lines[i + 2], 12 * j + 1, 12 * j + 12));
    if (i + 3 >= lines.size()) break;
    for (int j = 0; j < d.n; ++j) blk[d.n + j] = static_cast<float>(column_value(lines[i + 3], 12 * j + 1, 12 * j + 12));
    i += 4;
  }
  d.ok = d.blocks.size() > 1;
  return d;
}

}  // namespace response_test
