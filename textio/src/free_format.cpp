// The free-form print of at most seven significant digits ("%.7G" with a
// sign position and a trailing blank).  The plot files hold tens of
// thousands of these numbers, so the common case is done here in double
// arithmetic; a value whose eighth digit is too close to a half to decide
// that way takes the exact, slower path of the standard library.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "exact_powers.h"
#include "textio/number_format.h"

namespace textio {

namespace {

constexpr int kDigits = 7;

using detail::kExactPow10;

// |v| x 10^k with at most three roundings, for |k| up to 66.
double scaled(double v, int k) {
  constexpr int kTop = detail::kMaxExactPower;
  while (k > kTop) {
    v *= kExactPow10[kTop];
    k -= kTop;
  }
  while (k < -kTop) {
    v /= kExactPow10[kTop];
    k += kTop;
  }
  return k >= 0 ? v * kExactPow10[k] : v / kExactPow10[-k];
}

// The seven significant digits of |v| (> 0, finite) as an integer of
// seven digits and the decimal exponent of the first; false when the
// double arithmetic cannot tell the rounding for sure.
bool seven_digits(double v, std::uint32_t& digits, int& exponent) {
  // The decimal exponent from the binary one (floor(x log10 2) as
  // x * 78913 >> 18): right, or one too small.
  const int binary = static_cast<int>(std::bit_cast<std::uint64_t>(v) >> 52 & 0x7FF) - 1023;
  int e = (binary * 78913) >> 18;
  if (e < -290 || e > 290) return false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const double q = scaled(v, kDigits - 1 - e);  // 999999.5 .. 9999999.x when e is right
    if (q >= 1e7) {
      ++e;
      continue;
    }
    if (q < 999999.5) return false;
    const auto whole = static_cast<std::uint32_t>(q);
    const double frac = q - whole;
    // The error of q is a few units of 1e-16 relative: within 1e-7 of a
    // half the rounding could go either way.
    if (std::fabs(frac - 0.5) < 1e-7) return false;
    digits = whole + (frac > 0.5 ? 1 : 0);
    exponent = e;
    if (digits == 10000000) {  // 9999999.5 and above: 1000000 of the next decade
      digits = 1000000;
      ++exponent;
    }
    return true;
  }
  return false;
}

// "00" .. "99".
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

void put_pair(char* p, unsigned n) { std::memcpy(p, kPairs + 2 * n, 2); }

// Writes the digits of "%.7G" for |v| > 0 from its seven digits and
// exponent: fixed notation when -4 <= exponent < 7, else d.ddddddE+xx,
// trailing zeros removed either way.
char* write_general(char* p, std::uint32_t digits, int exponent) {
  char d[8];
  d[0] = static_cast<char>('0' + digits / 1000000);
  const unsigned rest = digits % 1000000;
  put_pair(d + 1, rest / 10000);
  put_pair(d + 3, rest / 100 % 100);
  put_pair(d + 5, rest % 100);
  int used = kDigits;
  while (used > 1 && d[used - 1] == '0') --used;
  if (exponent >= -4 && exponent < kDigits) {
    if (exponent < 0) {
      const int lead = 1 - exponent;  // "0." and the zeros before the digits
      std::memcpy(p, "0.0000", static_cast<std::size_t>(lead));
      std::memcpy(p + lead, d, static_cast<std::size_t>(used));
      return p + lead + used;
    }
    const int whole = exponent + 1;
    std::memcpy(p, d, static_cast<std::size_t>(whole));
    p += whole;
    if (used > whole) {
      *p++ = '.';
      std::memcpy(p, d + whole, static_cast<std::size_t>(used - whole));
      p += used - whole;
    }
    return p;
  }
  *p++ = d[0];
  if (used > 1) {
    *p++ = '.';
    std::memcpy(p, d + 1, static_cast<std::size_t>(used - 1));
    p += used - 1;
  }
  *p++ = 'E';
  *p++ = exponent < 0 ? '-' : '+';
  const unsigned x = static_cast<unsigned>(exponent < 0 ? -exponent : exponent);
  if (x >= 100) *p++ = static_cast<char>('0' + x / 100);
  put_pair(p, x % 100);
  return p + 2;
}

}  // namespace

char* write_free7(char* p, double value) {
  if (value == 0) value = 0;  // -0 is not negative
  char* const start = p;
  *p++ = std::signbit(value) ? '-' : ' ';
  const double a = std::fabs(value);
  std::uint32_t digits = 0;
  int exponent = 0;
  if (a == 0) {
    *p++ = '0';
  } else if (std::isfinite(a) && seven_digits(a, digits, exponent)) {
    p = write_general(p, digits, exponent);
  } else {
    // The exact "%.7g" of the standard library, without its locale.
    const auto [end, ec] = std::to_chars(p, start + kFree7Size - 1, a, std::chars_format::general, kDigits);
    char* e = ec == std::errc() ? end : p;
    for (; p < e; ++p)
      if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
  }
  *p++ = ' ';
  return p;
}

void append_free7(std::string& out, double value) {
  char buf[kFree7Size];
  out.append(buf, static_cast<std::size_t>(write_free7(buf, value) - buf));
}

std::string format_free7(double value) {
  std::string s;
  append_free7(s, value);
  return s;
}

}  // namespace textio
