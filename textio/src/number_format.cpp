/*
 * Writes doubles in exponent form with a chosen minimum number of exponent digits. The short
 * helpers pass fixed formats to one general routine, which lets snprintf make the digits and then
 * edits the text. Padding comes last, because widening the exponent changes the length. A float
 * can first pass through its shortest decimal, so that its binary tail does not show.
 */
#include "textio/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace textio {

std::string format_exp(const char* printf_format, double value, int exp_digits) {
  // Split "%<flags><width>.<prec>e" into its width and the rest, format
  // without the width, widen the exponent, then pad to the width as the
  // old runtime did with its three-digit exponent.
  std::string_view f(printf_format);
  std::string fmt;
  std::size_t i = 0;
  for (; i < f.size() && f[i] != '%'; ++i) fmt.push_back(f[i]);
  const std::string prefix = fmt;
  fmt.clear();
  bool left = false;
  int width = 0;
  if (i < f.size()) {
    fmt.push_back('%');
    ++i;
    while (i < f.size() && (f[i] == '-' || f[i] == '+' || f[i] == ' ' || f[i] == '#' || f[i] == '0')) {
      if (f[i] == '-') left = true;
      if (f[i] != '0') fmt.push_back(f[i]);
      ++i;
    }
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') width = width * 10 + (f[i++] - '0');
  }
  fmt.append(f.substr(i));

  char buf[512];
  int n = std::snprintf(buf, sizeof buf, fmt.c_str(), value);
  if (n < 0) return prefix;
  std::string s(buf, static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1);
  std::size_t e = s.find_last_of("eE");
  if (e != std::string::npos && e + 1 < s.size() && (s[e + 1] == '+' || s[e + 1] == '-')) {
    std::size_t d0 = e + 2, d1 = d0;
    while (d1 < s.size() && s[d1] >= '0' && s[d1] <= '9') ++d1;
    const int have = static_cast<int>(d1 - d0);
    // The zeros go in front of the exponent digits: e+01 with three wanted becomes e+001. An
    // exponent that is already long enough, such as e+100, stays as it is.
    if (have < exp_digits) s.insert(d0, static_cast<std::size_t>(exp_digits - have), '0');
  }
  if (static_cast<int>(s.size()) < width) {
    const std::size_t pad = static_cast<std::size_t>(width) - s.size();
    if (left)
      s.append(pad, ' ');
    else
      s.insert(0, pad, ' ');
  }
  return prefix + s;
}

std::string format_e4_plain(double value) { return format_exp("%.4E", value, 2); }

std::string format_e8(double value) { return format_exp("%12.8e", value, 3); }

std::string format_e8_space(double value) { return format_exp("% 12.8e", value, 3); }

double float_decimal(float value) {
  char buf[64];
  // Without a precision, to_chars gives the fewest digits that read back as the same float, so
  // 1e-9f yields 1e-9 and not 9.99999972e-10. The byte held back leaves room for the terminator
  // that strtod needs.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf - 1, value);
  if (ec != std::errc()) return value;
  *end = '\0';
  return std::strtod(buf, nullptr);
}

std::string format_e8_space_decimal(float value) { return format_e8_space(float_decimal(value)); }

}  // namespace textio
