#include "textio/report_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct FieldCase {
  double value;
  const char* text;
};

TEST(ReportFormat, TwelveCharacterField) {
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

}  // namespace
