/*
 * Checks the twelve-column exponent fields in two ways: against tables of exact texts for the
 * special cases, and against printf-style output for many pseudo-random values of both signs. The
 * generators start from fixed seeds, so a failing value comes up again on the next run.
 */
#include "textio/report_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "textio/number_format.h"

namespace {

struct FieldCase {
  double value;
  const char* text;
};

TEST(ReportFormat, TwelveCharacterField) {
  // Zero loses its sign here, where printf would write -0.0000E+00. Three-digit exponents use up
  // the padding: -1.0000E-100 fills all twelve columns.
  const FieldCase cases[] = {
      {1.25e-7, "  1.2500E-07"},
      {-3.1e-11, " -3.1000E-11"},
      {0.0, "  0.0000E+00"},
      {-0.0, "  0.0000E+00"},
      {1.0, "  1.0000E+00"},
      {50.0, "  5.0000E+01"},
      {2.0e8, "  2.0000E+08"},
      {9.99996e-5, "  1.0000E-04"},  // rounding carries into the exponent
      {-9.99994e-5, " -9.9999E-05"},
      {static_cast<float>(1e-10), "  1.0000E-10"},
      {3.4028235e38, "  3.4028E+38"},
      {1e-100, " 1.0000E-100"},
      {-1e-100, "-1.0000E-100"},
      {std::numeric_limits<double>::quiet_NaN(), "         NaN"},
      {std::numeric_limits<double>::infinity(), "    Infinity"},
      {-std::numeric_limits<double>::infinity(), "   -Infinity"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(textio::format_e4(c.value), c.text) << "value " << c.value;
  }
}

TEST(ResultField, FieldsHoldFiveSignificantDigitsInTwelveColumns) {
  struct Case {
    double value;
    const char* text;
  };
  // Unlike format_e4, result_field writes 1e-120 as zero and gives up a decimal for -1.5e150,
  // which keeps the field at twelve columns.
  for (const Case& c : {Case{0, "  0.0000E+00"}, Case{-0.0, "  0.0000E+00"}, Case{1.23456e-7, "  1.2346E-07"},
                        Case{-5, " -5.0000E+00"}, Case{1e-120, "  0.0000E+00"}, Case{-1.5e150, " -1.500E+150"}})
    EXPECT_EQ(textio::result_field(c.value), c.text) << c.value;
}

TEST(ResultField, FieldsMatchPrintfForValuesOfEveryMagnitude) {
  // Log-uniform magnitudes from 1e-99 to 1e99 of both signs, and values
  // right at the rounding ties of five digits.
  std::uint64_t x = 88172645463325252ull;
  // A xorshift step; the state must not start at zero or it would stay there. The top 53 bits
  // divided by 2^53 give a double from 0 up to, but not including, 1.
  auto next = [&] {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    return static_cast<double>(x >> 11) / 9007199254740992.0;
  };
  for (int i = 0; i < 200000; ++i) {
    const double v = (i % 2 ? -1 : 1) * std::pow(10.0, -99 + 198 * next());
    ASSERT_EQ(textio::result_field(v), textio::format_exp("%12.4E", v, 2)) << v;
  }
  for (double v : {1.23455, 9.99995, 9.99994999, 1.00005e-7, 99999.5, 0.5, 2.5e-3})
    EXPECT_EQ(textio::result_field(v), textio::format_exp("%12.4E", v, 2)) << v;
}

TEST(ReportFormat, ModalFieldIsPrintfForValuesOfEveryMagnitude) {
  // The modal field shares the result field's digits where both write
  // four decimals; both must still be printf's "%12.4E".
  std::uint64_t x = 2463534242ull;
  for (int i = 0; i < 20000; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    // The exponents run from -120 to 120, so three-digit ones are compared with printf too.
    const double v =
        (i % 2 ? -1 : 1) * std::pow(10.0, -120 + 240 * (static_cast<double>(x >> 11) / 9007199254740992.0));
    char want[40];
    std::snprintf(want, sizeof want, "%12.4E", v);
    ASSERT_EQ(textio::format_e4(v), want) << v;
  }
}

}  // namespace
