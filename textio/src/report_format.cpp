/*
 * Writes doubles as exponent-form text for reports. Values in the common range get their digits
 * from the shared rounding helpers, and the rest go to the standard library or to fixed texts. The
 * functions that take a char pointer write into the caller's buffer, while the others return
 * strings.
 */
#include "textio/report_format.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "textio/field_digits.h"
#include "textio/number_format.h"

namespace textio {

using detail::kDigitPairs;
using detail::kFourDecimalsBelow;
using detail::put_exponent;
using detail::round_to_digits;

namespace {

char* put_text(char* p, const char* text, std::size_t size) {
  std::memcpy(p, text, size);
  return p + size;
}

}  // namespace

void put_result_field(char* out, double value) { detail::put_result_field(out, value); }

std::string result_field(double value) {
  char buf[12];
  put_result_field(buf, value);
  // The length is given because the twelve characters fill the buffer and leave no room for a
  // terminator.
  return std::string(buf, 12);
}

std::string format_e4(double value) {
  char buf[40];
  const double a = std::fabs(value);
  if (std::isnan(value)) {
    std::snprintf(buf, sizeof buf, "%12s", "NaN");
  } else if (std::isinf(value)) {
    std::snprintf(buf, sizeof buf, "%12s", value > 0 ? "Infinity" : "-Infinity");
  } else if (value == 0.0) {
    std::snprintf(buf, sizeof buf, "%12s", "0.0000E+00");
  } else if (a >= 1e-99 && a < kFourDecimalsBelow) {
    return result_field(value);  // the two fields agree in this range
  } else {
    // glibc writes at least two exponent digits, exactly the field's form.
    std::snprintf(buf, sizeof buf, "%12.4E", value);
  }
  return buf;
}

char* put_e5(char* p, double t) {
  long r;
  int e;
  if (t == 0) return put_text(p, "0.00000E+00", 11);
  if (t >= 1e-99 && t < 1e99 && round_to_digits<6>(t, r, e)) {
    // With r = 123456, lead is 1, rest is 23456, top is 23 and mid is 45; the final 6 is written
    // alone, giving 1.23456 before the exponent.
    const unsigned lead = static_cast<unsigned>(r) / 100000;
    const unsigned rest = static_cast<unsigned>(r) - lead * 100000;  // five digits
    const unsigned top = rest / 1000, mid = rest / 10 % 100;
    p[0] = static_cast<char>('0' + lead);
    p[1] = '.';
    std::memcpy(p + 2, &kDigitPairs[2 * top], 2);
    std::memcpy(p + 4, &kDigitPairs[2 * mid], 2);
    p[6] = static_cast<char>('0' + rest % 10);
    put_exponent(p + 7, e);
    return p + 11;
  }
  char* const number = p;
  // The caller must provide 32 characters from p on, since to_chars is allowed that many. No
  // terminator is written; the returned pointer marks the end.
  p = std::to_chars(p, p + 32, t, std::chars_format::scientific, 5).ptr;
  for (char* c = number; c < p; ++c)
    if (*c == 'e') *c = 'E';
  return p;
}

}  // namespace textio
