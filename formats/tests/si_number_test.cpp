/*
 * Checks numbers with SI prefixes in both directions: values become short text with a prefix and
 * unit, and typed text becomes values again. The last test also feeds si_text output back through
 * parse_si_number, so writer and parser must agree on prefixes and spacing.
 */
#include "formats/si_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// Four significant digits are kept and the prefix is settled after rounding: 999.96e-3 would be
// 1000 mV, so it becomes 1 V.
TEST(SiNumber, ScreenTextInTheCodePageOfTheScreen) {
  const struct {
    double value;
    const char* unit;
    const char* text;
  } cases[] = {
      {12.345678e-9, "s", "12.35 ns"},
      {-67.514e-3, "V", "-67.51 mV"},
      {2.5e-6, "s", "2.5 \xE6s"},
      {0.0, "V", "0 V"},
      {1e5, "s", "100 ks"},
      {1.0, "V", "1 V"},
      {static_cast<double>(1e-9f), "s", "1 ns"},  // 9.9999997e-10 rounds up to the next prefix
      {999.96e-3, "V", "1 V"},
  };
  for (const auto& c : cases) EXPECT_EQ(formats::si_screen_text(c.value, c.unit), c.text) << c.value;
}

// Exponents are multiples of three, rounded down (0.5 gives -3) and held within -15..12; zero and
// NaN give 0.
TEST(SiNumber, EngineeringExponentWithinThePrefixes) {
  const struct {
    double magnitude;
    int exponent;
  } cases[] = {{1e-9, -9}, {999e-9, -9}, {1e-6, -6}, {0.5, -3}, {1, 0}, {1e-18, -15}, {1e15, 12}, {0, 0}, {NAN, 0}};
  for (const auto& c : cases) EXPECT_EQ(formats::engineering_exponent(c.magnitude), c.exponent) << c.magnitude;
}

TEST(SiNumber, TypedNumbersWithAPrefix) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"20n", 20e-9}, {"2.5u", 2.5e-6}, {"-80m", -0.08}, {"1.5k", 1500}, {"3M", 3e6}, {"7p", 7e-12}, {"2.5E3", 2500},
  };
  for (const auto& c : cases) {
    double v = 0;
    ASSERT_TRUE(formats::parse_si_number(c.text, "", v)) << c.text;
    EXPECT_DOUBLE_EQ(v, c.value) << c.text;
  }
  double v = 0;
  for (const char* bad : {"", "n", "1nn", "1x"}) EXPECT_FALSE(formats::parse_si_number(bad, "", v)) << bad;
  // With a unit, and as si_text writes the values.
  for (const double t : {15e-9, 2.5e-6, 0.0, -80e-3}) {
    // ASSERT stops here on a failed parse, so v from an earlier value is never compared.
    ASSERT_TRUE(formats::parse_si_number(formats::si_text(t, "s"), "s", v)) << formats::si_text(t, "s");
    EXPECT_DOUBLE_EQ(v, t);
  }
  for (const char* bad : {"15 n s", "15 s s", "15 x"}) EXPECT_FALSE(formats::parse_si_number(bad, "s", v)) << bad;
  for (const char c : std::string("fpnumkMGT\xE6")) EXPECT_TRUE(formats::is_si_prefix_char(c)) << c;
  // E and e must stay out of the prefixes, since 2.5E3 is read as 2500.
  for (const char c : std::string(" eE.+-0xs")) EXPECT_FALSE(formats::is_si_prefix_char(c)) << c;
}

}  // namespace
