#include "textio/number_format.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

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
  EXPECT_EQ(textio::format_e8_space_decimal(static_cast<float>(250 * 1e-9)), " 2.50000000e-007");
  EXPECT_EQ(textio::format_e8_space_decimal(static_cast<float>(-20 * 1e-12)), "-2.00000000e-011");
  EXPECT_EQ(textio::format_e8_space_decimal(1e-9f), " 1.00000000e-009");
  EXPECT_EQ(textio::format_e8_space_decimal(0.0f), " 0.00000000e+000");
  // The decimal reads back as the same float.
  const float odd = 1.2345678e-7f;
  EXPECT_EQ(static_cast<float>(std::strtod(textio::format_e8_space_decimal(odd).c_str(), nullptr)), odd);
}

TEST(NumberFormat, WidthCountsTheWideExponent) {
  EXPECT_EQ(textio::format_exp("%16.4e", 1.0, 3), "     1.0000e+000");
  EXPECT_EQ(textio::format_exp("%-12.2e", 1.0, 3), "1.00e+000   ");
  EXPECT_EQ(textio::format_exp("%10.4E", 1.25e-7, 2), "1.2500E-07");
}

}  // namespace
