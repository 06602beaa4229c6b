#include "formats/result_file.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "formats/limits.h"
#include "textio/number_format.h"
#include "textio/text_lines.h"

namespace formats {

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

long round_half_even(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(LONG_MAX)) return LONG_MAX;
  if (v <= static_cast<double>(LONG_MIN)) return LONG_MIN;
  return static_cast<long>(std::nearbyint(v));
}

bool fits_16_bits(long v) { return v >= INT16_MIN && v <= INT16_MAX; }

// `value` right-aligned in columns c of `line`, which is first padded
// with blanks up to them.
std::string& put_field(std::string& line, Columns c, const std::string& value) {
  const std::size_t width = static_cast<std::size_t>(c.last - c.first + 1);
  line.resize(std::max(line.size(), static_cast<std::size_t>(c.first - 1)), ' ');
  if (value.size() < width) line.append(width - value.size(), ' ');
  return line += value;
}

}  // namespace

std::string conductors_line(int n) {
  std::string line = " TRANSMISSION " + std::string(kConductorsKey);
  return put_field(line, kConductorsColumns, std::to_string(n)) + " SIGNAL CONDUCTORS";
}

std::string time_step_line(double step, long steps) {
  std::string line = " " + std::string(kTimeStepKey);
  put_field(line, kTimeStepColumns, textio::format_e4_plain(step)) += " s  NUMBER OF STEPS";
  return put_field(line, kStepsColumns, std::to_string(steps));
}

std::string printout_line(long interval) {
  std::string line = " " + std::string(kPrintoutKey) + " AFTER EVERY";
  return put_field(line, kIntervalColumns, std::to_string(interval)) + " STEPS";
}

double column_value(std::string_view line, int a, int b) {
  if (a < 1 || b < a || a > static_cast<int>(line.size())) return 0;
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
  if (!mant) return 0;
  // Only the capital letters open an exponent: "1.5e-09" reads as 1.5.
  if (j < f.size() && (f[j] == 'E' || f[j] == 'D')) {
    std::size_t k = j + 1;
    std::string e = "E";
    if (k < f.size() && (f[k] == '+' || f[k] == '-')) e += f[k++];
    bool ed = false;
    while (k < f.size() && digit(f[k])) e += f[k++], ed = true;
    if (ed) s += e;
  }
  return std::strtod(s.c_str(), nullptr);
}

long column_int(std::string_view line, int a, int b) { return round_half_even(column_value(line, a, b)); }

ResultData read_result_file(std::string_view text, const std::function<void()>& between_blocks) {
  ResultData d;
  const auto lines = textio::split_lines(text);
  std::size_t i = 0;
  // The next line from i on that contains `key`; i moves past it.
  auto find = [&](std::string_view key) -> long {
    for (; i < lines.size(); ++i)
      if (lines[i].find(key) != std::string_view::npos) return static_cast<long>(i++);
    return -1;
  };
  auto field = [&](long at, Columns c) { return column_value(lines[at], c.first, c.last); };
  auto count = [&](long at, Columns c) { return column_int(lines[at], c.first, c.last); };

  long at = find(kConductorsKey);
  if (at < 0) return d;
  const long n = count(at, kConductorsColumns);
  at = find(kTimeStepKey);
  if (at < 0) return d;
  d.step = static_cast<float>(field(at, kTimeStepColumns));
  const long steps = count(at, kStepsColumns);
  at = find(kPrintoutKey);
  if (at < 0) return d;
  const long interval = count(at, kIntervalColumns);
  if (!fits_16_bits(n) || !fits_16_bits(steps) || !fits_16_bits(interval)) return d;
  d.n = static_cast<int>(n);
  d.steps = static_cast<int>(steps);
  d.interval = static_cast<int>(interval);
  if (d.interval == 0 || d.n < 1) return d;
  long pmax = round_half_even(static_cast<double>(d.steps) / d.interval + 1);
  if (static_cast<long>(d.n) * pmax > kMaxPlotPoints) {
    pmax = round_half_even(static_cast<double>(kMaxPlotPoints) / d.n);
    d.truncated = true;
  }
  if (pmax < 1) return d;
  d.max_points = static_cast<int>(pmax);
  auto values = [&](std::size_t line, float* out) {
    for (int j = 0; j < d.n; ++j)
      out[j] = static_cast<float>(column_value(lines[line], kValueWidth * j + 1, kValueWidth * (j + 1)));
  };
  while (find(kVoltagesKey) >= 0) {
    if (static_cast<long>(d.blocks.size()) + 1 > pmax) break;
    d.blocks.emplace_back(static_cast<std::size_t>(2 * d.n), 0.0f);
    std::vector<float>& blk = d.blocks.back();
    // i is the line after the opening line.
    const std::size_t end1 = i + kEnd1Offset - 1;
    if (end1 >= lines.size()) break;
    values(end1, blk.data());
    if (end1 + 1 >= lines.size()) break;
    values(end1 + 1, blk.data() + d.n);
    i = end1 + 2;
    if (between_blocks) between_blocks();
  }
  d.ok = d.blocks.size() > 1;
  return d;
}

}  // namespace formats
