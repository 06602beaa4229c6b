/*
 * Checks the number writers against fixed strings, the package's own reader and the standard
 * library. The tables pin exponent width, padding, signs and rounding. The free form is also read
 * back, and then compared over a large set of values with a reference built on to_chars. The
 * generator has a fixed seed, so a failure can be repeated.
 */
#include "textio/number_format.h"

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "textio/number_reader.h"

namespace {

// One value with its text without and with the blank flag. The two texts differ only where there
// is no minus sign, since the flag fills the sign's place with a blank.
struct Case {
  double value;
  const char* e8;
  const char* e8_space;
};

TEST(NumberFormat, ThreeDigitExponent) {
  const Case cases[] = {
      {50.0, "5.00000000e+001", " 5.00000000e+001"},
      {-2e-11, "-2.00000000e-011", "-2.00000000e-011"},
      {static_cast<double>(1e-9f), "9.99999972e-010", " 9.99999972e-010"},
      {0.0, "0.00000000e+000", " 0.00000000e+000"},
      {1.5, "1.50000000e+000", " 1.50000000e+000"},
      {1e100, "1.00000000e+100", " 1.00000000e+100"},
      {-1e-300, "-1.00000000e-300", "-1.00000000e-300"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(textio::format_e8(c.value), c.e8) << c.value;
    EXPECT_EQ(textio::format_e8_space(c.value), c.e8_space) << c.value;
  }
}

TEST(NumberFormat, ShortestDecimalOfAFloat) {
  // The product is computed in double and then narrowed to float. Widening that float directly
  // would show its binary error in the eight decimals; the shortest decimal gives a clean 2.5.
  EXPECT_EQ(textio::format_e8_space_decimal(static_cast<float>(250 * 1e-9)), " 2.50000000e-007");
  EXPECT_EQ(textio::format_e8_space_decimal(static_cast<float>(-20 * 1e-12)), "-2.00000000e-011");
  EXPECT_EQ(textio::format_e8_space_decimal(1e-9f), " 1.00000000e-009");
  EXPECT_EQ(textio::format_e8_space_decimal(0.0f), " 0.00000000e+000");
  // The decimal reads back as the same float.
  const float odd = 1.2345678e-7f;
  EXPECT_EQ(static_cast<float>(std::strtod(textio::format_e8_space_decimal(odd).c_str(), nullptr)), odd);
}

TEST(NumberFormat, WidthCountsTheWideExponent) {
  // The padding counts the third exponent digit: 1.0000e+000 has 11 characters and gets five
  // blanks in front, 1.00e+000 has 9 and gets three behind, and 1.2500E-07 already fills its 10.
  EXPECT_EQ(textio::format_exp("%16.4e", 1.0, 3), "     1.0000e+000");
  EXPECT_EQ(textio::format_exp("%-12.2e", 1.0, 3), "1.00e+000   ");
  EXPECT_EQ(textio::format_exp("%10.4E", 1.25e-7, 2), "1.2500E-07");
}

}  // namespace

namespace {

// The first character is the minus sign or a blank, and a blank follows the number. As in the
// general form, the exponent decides the notation: 1234567 and 0.0001 stay plain, while 1e7 and
// 0.00001 switch to an exponent.
TEST(NumberFormat, FreeFormOfAtMostSevenDigits) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, " 0 "},
      {-0.0, " 0 "},
      {1e-9, " 1E-09 "},
      {static_cast<double>(1e-9f), " 1E-09 "},  // the float's binary tail is cut at seven digits
      {static_cast<double>(3 * 5e-10f), " 1.5E-09 "},
      {-2.5, "-2.5 "},
      {0.5, " 0.5 "},
      {1234567.0, " 1234567 "},
      {12345678.0, " 1.234568E+07 "},  // eighth digit rounded away, exponent form
      {1e7, " 1E+07 "},
      {0.0001, " 0.0001 "},
      {-0.00001, "-1E-05 "},
      {0.12345675, " 0.1234568 "},
      {-9.999999e-21, "-9.999999E-21 "},
      {static_cast<double>(3.4028235e38f), " 3.402823E+38 "},
      {static_cast<double>(1.4e-45f), " 1.401298E-45 "},
      {1e-300, " 1E-300 "},
  };
  for (const auto& c : cases) EXPECT_EQ(textio::format_free7(c.value), c.text) << c.value;
}

TEST(NumberFormat, FreeFormReadsBackWithinSevenDigits) {
  // Every float written reads back through the package's reader to within
  // half a unit of the seventh digit.
  std::vector<float> values;
  // The range reaches both ends of float: 1.23e-40 is subnormal, and 1.23e38 lies just under the
  // largest finite value.
  for (int i = -40; i <= 38; ++i) {
    const float v = static_cast<float>(std::pow(10.0, i) * 1.2345678);
    values.push_back(v);
    values.push_back(-v);
  }
  for (float v : values) {
    const std::string s = textio::format_free7(v);
    ASSERT_EQ(s.back(), ' ') << v;
    EXPECT_EQ(s.front(), v < 0 ? '-' : ' ') << v;
    double back = 0;
    textio::NumberReader reader(s);
    ASSERT_EQ(reader.next(back), textio::ReadStatus::kOk) << s;
    // Half a unit of the seventh digit is 5e-7 when the leading part is 1. Relative to v this is
    // the worst case, so the bound holds for larger leading digits too.
    EXPECT_NEAR(back, v, std::fabs(v) * 5e-7) << s;
  }
  std::string appended = "x";
  textio::append_free7(appended, 2);
  textio::append_free7(appended, -3);
  EXPECT_EQ(appended, "x 2 -3 ");  // two numbers: trailing blank, then the sign position
}

}  // namespace

namespace {

// "%.7G" of the standard library with the sign position and trailing
// blank: what format_free7 must give for every value.
std::string reference_free7(double v) {
  // Negative zero compares equal to 0, so this replaces it with positive zero and to_chars writes
  // no minus sign.
  if (v == 0) v = 0;
  char buf[64];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
  std::string s(buf, end);
  // to_chars writes a small e. The cast to unsigned char is needed because toupper is undefined
  // for negative character values.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return (s[0] == '-' ? "" : " ") + s + " ";
}

TEST(NumberFormat, FreeFormIsExactlyTheSevenDigitGeneralForm) {
  std::mt19937_64 rng(7);
  // Picked by hand around the hard spots: ties at the eighth digit such as 12345675, values such
  // as 9999999.5 that round up into exponent form, and the extremes of double.
  std::vector<double> values = {
      12345675.0, 12345665.0, 9999999.5, 9999999.4, 999999.95, 0.00099999995, 1e-5,     9.9999995e-5,          1e7,
      1e-4,       8388607.5,  1.0000005, 0.5e-45,   1e300,     -1e-300,       4.9e-324, 1.7976931348623157e308};
  for (int k = -45; k <= 38; ++k) {
    const float p = static_cast<float>(std::pow(10.0, k));
    // A power of ten and its two float neighbours lie where the decimal exponent changes, so a
    // wrong estimate of the exponent would show here.
    values.push_back(p);
    values.push_back(std::nextafter(p, 0.0f));
    values.push_back(std::nextafter(p, std::numeric_limits<float>::infinity()));
  }
  for (int i = 0; i < 300000; ++i) {
    // Random bit patterns spread the values over the whole exponent range, subnormals included,
    // which a uniform distribution of numbers would hardly reach. Patterns that are infinite or
    // NaN are left out.
    const std::uint32_t bits = static_cast<std::uint32_t>(rng());
    float f;
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
    const std::uint64_t dbits = rng();
    double d;
    std::memcpy(&d, &dbits, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
    // Values that a solver writes: five digits and a small exponent.
    values.push_back(
        static_cast<float>(static_cast<double>(rng() % 100000) * std::pow(10.0, static_cast<int>(rng() % 30) - 20)));
  }
  int failures = 0;
  for (double v : values) {
    const std::string got = textio::format_free7(v);
    const std::string want = reference_free7(v);
    // Only a mismatch raises the count, and only the first ten are printed, so a broad failure
    // does not flood the log. The total is still checked after the loop.
    if (got != want && ++failures <= 10) ADD_FAILURE() << v << ": " << got << " instead of " << want;
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
