// The digits of the fast number fields, inline so that the writer of a
// line of fields compiles into its caller's loop: the solver's result
// blocks hold up to millions of them.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "textio/number_format.h"

namespace textio::detail {

// Powers of ten 1e-130 .. 1e130, within an ulp: the rounding below
// leaves ties to printf.  The readers' exact powers (src/exact_powers.h)
// are another table: 10^0 .. 10^22 exactly, for one rounding only.
inline const std::array<double, 261> kPowers = [] {
  std::array<double, 261> p{};
  for (int k = -130; k <= 130; ++k) p[static_cast<std::size_t>(k + 130)] = std::pow(10.0, k);
  return p;
}();

// "000102...99": the two digits of 0..99.
inline constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> d{};
  for (int k = 0; k < 100; ++k)
    d[2 * k] = static_cast<char>('0' + k / 10), d[2 * k + 1] = static_cast<char>('0' + k % 10);
  return d;
}();

// Rounds a (1e-99 <= a < 1e99) to `digits` significant digits: the integer
// 10^(digits-1) <= r < 10^digits and the decimal exponent e, as printf's
// %E would.  False near a rounding tie, where the product below may round
// either way: printf decides those.
template <int digits>
bool round_to_digits(double a, long& r, int& e) {
  constexpr double low = [] {
    double p = 1;
    for (int k = 1; k < digits; ++k) p *= 10;
    return p - 0.5;
  }();
  constexpr double high = 10 * (low + 0.5) - 0.5;
  std::uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  const int e2 = static_cast<int>((bits >> 52) & 0x7ff) - 1023;  // a = 1.f * 2^e2
  e = (e2 * 78913) >> 18;                                        // floor(e2 log10(2)), one too low at most
  double scaled = a * kPowers[static_cast<std::size_t>(digits - 1 - e + 130)];
  if (scaled >= high) scaled = a * kPowers[static_cast<std::size_t>(digits - 1 - ++e + 130)];
  if (scaled < low) scaled = a * kPowers[static_cast<std::size_t>(digits - 1 - --e + 130)];
  const long whole = static_cast<long>(scaled);
  const double frac = scaled - static_cast<double>(whole);
  if (!(std::fabs(frac - 0.5) > 1e-6 && scaled >= low && scaled < high && e >= -99 && e <= 99)) return false;
  r = whole + (frac > 0.5 ? 1 : 0);
  return true;
}

// "E+dd" or "E-dd" at out, |e| <= 99.
inline void put_exponent(char* out, int e) {
  out[0] = 'E';
  out[1] = e < 0 ? '-' : '+';
  std::memcpy(out + 2, &kDigitPairs[static_cast<std::size_t>(2 * std::abs(e))], 2);
}

// The largest magnitude the result field writes with four decimals.
inline constexpr double kFourDecimalsBelow = 9.99995e99;

inline void put_result_field(char* out, double value) {
  const double a = std::fabs(value);
  if (!(a >= 1e-99)) {
    std::memcpy(out, "  0.0000E+00", 12);
    return;
  }
  long r;
  int e;
  if (a < 1e99 && round_to_digits<5>(a, r, e)) {
    const unsigned lead = static_cast<unsigned>(r) / 10000;
    const unsigned rest = static_cast<unsigned>(r) - lead * 10000;
    const unsigned high = rest / 100;
    out[0] = ' ';
    out[1] = value < 0 ? '-' : ' ';
    out[2] = static_cast<char>('0' + lead);
    out[3] = '.';
    std::memcpy(out + 4, &kDigitPairs[2 * high], 2);
    std::memcpy(out + 6, &kDigitPairs[2 * (rest - high * 100)], 2);
    put_exponent(out + 8, e);
    return;
  }
  const std::string s = a >= kFourDecimalsBelow ? format_exp("%12.3E", value, 2) : format_exp("%12.4E", value, 2);
  std::memcpy(out, s.data(), 12);
}

}  // namespace textio::detail
