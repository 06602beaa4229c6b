// Reading numbers back from a modal report, for the property tests.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace modan_test {

// The lines of a report without their CR LF.
inline std::vector<std::string> report_lines(const std::string& report) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < report.size()) {
    std::size_t end = report.find("\r\n", start);
    if (end == std::string::npos) end = report.size();
    lines.push_back(report.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// The 12-character fields of one line; false when the line is not made of
// whole fields of the report's form.
inline bool parse_fields(const std::string& line, std::vector<double>& out) {
  out.clear();
  if (line.empty() || line.size() % 12 != 0) return false;
  for (std::size_t at = 0; at < line.size(); at += 12) {
    const std::string field = line.substr(at, 12);
    const std::size_t e = field.find('E');
    if (e == std::string::npos || field.find('.') == std::string::npos || e + 4 != field.size()) return false;
    char* end = nullptr;
    const double v = std::strtod(field.c_str(), &end);
    if (end != field.c_str() + field.size()) return false;
    out.push_back(v);
  }
  return true;
}

// The `rows` number lines that follow `heading` and one empty line; empty
// when the heading is missing or the lines are not number lines.
inline std::vector<std::vector<double>> section(const std::vector<std::string>& lines, const std::string& heading,
                                                int rows) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i] != heading) continue;
    std::vector<std::vector<double>> result;
    if (i + 1 >= lines.size() || !lines[i + 1].empty()) return {};
    for (int r = 0; r < rows; ++r) {
      std::vector<double> values;
      if (i + 2 + r >= lines.size() || !parse_fields(lines[i + 2 + r], values)) return {};
      result.push_back(values);
    }
    return result;
  }
  return {};
}

// One unit in the last place of a report field holding `value`.
inline double last_place(double value) {
  if (value == 0.0) return 1e-4;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4E", value);
  const int exponent = std::atoi(std::strchr(buf, 'E') + 1);
  return std::pow(10.0, exponent - 4);
}

}  // namespace modan_test
