// The scale step on the cases that pin it down: the decades and prefixes,
// the grid steps, the outward rounding with its 2 % rule, the widening of
// narrow ranges, the reset rule, and the seven-character axis values.
#include "plotter/axis_scale.h"

#include <gtest/gtest.h>

#include <string>

#include "formats/units.h"

namespace plotter {
namespace {

// Scales `value` with a plain time axis of 0 to 1 s beside it.
bool scale_values(float lower, float upper, AxisScale& out, PlotScale* whole = nullptr) {
  PlotLimits limits{{0, 1}, {lower, upper}};
  PlotScale scale;
  const bool ok = scale_axes(limits, scale);
  out = scale.value;
  if (whole) *whole = scale;
  return ok;
}

TEST(ScaleStep, NanosecondTimeAxis) {
  PlotLimits limits{{0, 3.7e-8f}, {-1.2f, 2.5f}};
  PlotScale s;
  ASSERT_TRUE(scale_axes(limits, s));
  EXPECT_EQ(s.time.e, -8);
  EXPECT_EQ(s.time.e3, -9);
  EXPECT_EQ(s.time.prefix, 'n');
  EXPECT_EQ(s.time.f, 10.0f);
  EXPECT_EQ(s.time.decimals, 2);
  EXPECT_FLOAT_EQ(s.time.step, 5e-9f);
  EXPECT_EQ(s.time.lower, 0.0f);
  EXPECT_FLOAT_EQ(s.time.upper, 4e-8f);
  EXPECT_EQ(s.time.divisions, 8);
  EXPECT_EQ(format_axis_value(s.time, s.time.lower), "   0.00");
  EXPECT_EQ(format_axis_value(s.time, s.time.upper), "  40.00");
  EXPECT_EQ(format_axis_value(s.time, s.time.step), "   5.00");
  EXPECT_EQ(s.time_label, "t [ns]");
  // The working scale becomes the rounded one.
  EXPECT_EQ(limits.time.lower, s.time.lower);
  EXPECT_EQ(limits.time.upper, s.time.upper);

  // -1.2 to 2.5 V: M becomes the span 3.7.
  EXPECT_EQ(s.value.e3, 0);
  EXPECT_EQ(s.value.prefix, ' ');
  EXPECT_EQ(s.value.decimals, 3);
  EXPECT_EQ(s.value.step, 0.5f);
  EXPECT_EQ(s.value.lower, -1.5f);
  EXPECT_EQ(s.value.upper, 2.5f);
  EXPECT_EQ(s.value.divisions, 8);
  EXPECT_EQ(s.value_label, "v [ V]");
  EXPECT_EQ(format_axis_value(s.value, s.value.lower), " -1.500");
}

TEST(ScaleStep, GridStepsAndOutwardRounding) {
  const struct {
    float lower, upper;
    float step, want_lower, want_upper;
    int divisions;
  } cases[] = {
      {0, 1.5f, 0.1f, 0, 1.5f, 15},  // R below 1.55
      {0, 1.6f, 0.2f, 0, 1.6f, 8},   // R below 2.55
      {0, 2.6f, 0.5f, 0, 3.0f, 6},   // R below 6.1
      {0, 6.0f, 0.5f, 0, 6.0f, 12},
      {0, 6.1f, 1.0f, 0, 7.0f, 7},                 // R of 6.1 and above
      {0.199f, 1.001f, 0.1f, 0.2f, 1.0f, 8},       // both within 2 % of a step of a line
      {0.21f, 0.99f, 0.1f, 0.2f, 1.0f, 8},         // both moved outward
      {-2.001f, -0.999f, 0.1f, -2.0f, -1.0f, 10},  // the same below zero
      {-2.01f, -0.99f, 0.1f, -2.1f, -0.9f, 12},
      {-0.7f, 0.3f, 0.1f, -0.7f, 0.3f, 10},
  };
  for (const auto& c : cases) {
    AxisScale a;
    ASSERT_TRUE(scale_values(c.lower, c.upper, a)) << c.lower << " " << c.upper;
    EXPECT_FLOAT_EQ(a.step, c.step) << c.lower << " " << c.upper;
    EXPECT_FLOAT_EQ(a.lower, c.want_lower) << c.lower << " " << c.upper;
    EXPECT_FLOAT_EQ(a.upper, c.want_upper) << c.lower << " " << c.upper;
    EXPECT_EQ(a.divisions, c.divisions) << c.lower << " " << c.upper;
  }
}

TEST(ScaleStep, ANarrowRangeIsWidenedToOnePercentOfItsMagnitude) {
  AxisScale a;
  ASSERT_TRUE(scale_values(4.99f, 5.01f, a));
  // The lower limit 0.99 x 5.01 = 4.9599 lies within 2 % of a step below
  // the grid line 4.96 and is raised onto it.
  EXPECT_FLOAT_EQ(a.step, 0.005f);
  EXPECT_FLOAT_EQ(a.lower, 4.96f);
  EXPECT_FLOAT_EQ(a.upper, 5.01f);
  EXPECT_EQ(a.divisions, 10);
  ASSERT_TRUE(scale_values(-5.01f, -4.99f, a));
  EXPECT_FLOAT_EQ(a.step, 0.005f);
  EXPECT_FLOAT_EQ(a.lower, -5.01f);
  EXPECT_FLOAT_EQ(a.upper, -4.96f);
  EXPECT_EQ(a.divisions, 10);
  // A range of the smallest floats cannot be opened at all.
  EXPECT_FALSE(scale_values(1e-45f, 1.4e-45f, a));
}

TEST(ScaleStep, PrefixesAndFormatsFollowTheDecade) {
  const struct {
    float upper;
    std::uint8_t prefix;
    int decimals;
    const char* shown;  // the upper limit as shown
  } cases[] = {
      {2e-6f, formats::kMicroSign, 3, "  2.000"},
      {5e-13f, 'f', 1, "  500.0"},
      {1.2e4f, 'k', 2, "  12.00"},
      {9e14f, 'T', 1, "  900.0"},
      {1e-15f, 'f', 3, "  1.000"},
      {20e-3f, 'm', 2, "  20.00"},
      {3e8f, 'M', 1, "  300.0"},
      {4.5e9f, 'G', 3, "  4.500"},
      {7e-11f, 'p', 2, "  70.00"},
  };
  for (const auto& c : cases) {
    AxisScale a;
    PlotScale whole;
    ASSERT_TRUE(scale_values(0, c.upper, a, &whole)) << c.upper;
    EXPECT_EQ(a.prefix, c.prefix) << c.upper;
    EXPECT_EQ(a.decimals, c.decimals) << c.upper;
    EXPECT_EQ(format_axis_value(a, a.upper), c.shown) << c.upper;
    EXPECT_EQ(static_cast<std::uint8_t>(whole.value_label[kPrefixPosition]), c.prefix) << c.upper;
  }
}

TEST(ScaleStep, MagnitudesWithoutAPrefixCannotBeScaled) {
  for (float upper : {1e15f, 3e20f, 9e-16f, 1e-30f}) {
    AxisScale a;
    EXPECT_FALSE(scale_values(0, upper, a)) << upper;
    EXPECT_FALSE(scale_values(-upper, 0, a)) << upper;
  }
  AxisScale a;
  EXPECT_FALSE(scale_values(2, 2, a));
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(scale_values(-inf, inf, a));
  EXPECT_FALSE(scale_values(-3e38f, 3e38f, a));  // a span beyond single precision
}

TEST(ScaleStep, TheResetRuleFailsTheFirstDrawingAndFallsBackLater) {
  const PlotLimits file{{0, 3.7e-8f}, {-1.2f, 2.5f}};
  PlotLimits working{{0, 2e-20f}, {-1.2f, 2.5f}};
  PlotScale s;
  EXPECT_FALSE(scale_step(working, file, false, s));
  working = PlotLimits{{0, 2e-20f}, {-1.2f, 2.5f}};
  ASSERT_TRUE(scale_step(working, file, true, s));
  EXPECT_FLOAT_EQ(working.time.upper, 4e-8f);
  EXPECT_EQ(working.value.lower, -1.5f);
  // Limits in the wrong order are put right before anything else.
  working = PlotLimits{{3.7e-8f, 0}, {2.5f, -1.2f}};
  ASSERT_TRUE(scale_step(working, file, false, s));
  EXPECT_EQ(s.value.lower, -1.5f);
  EXPECT_EQ(s.time.lower, 0.0f);
}

TEST(AxisValues, SevenCharactersInTheFormatOfTheAxis) {
  const struct {
    float unit;
    int decimals;
    float value;
    const char* shown;
  } cases[] = {
      {1e-9f, 2, 0, "   0.00"},    {1e-9f, 2, 4e-8f, "  40.00"}, {1e-9f, 2, 5e-9f, "   5.00"}, {1, 3, -1.5f, " -1.500"},
      {1, 1, 250, "  250.0"},      {1, 4, 0.25f, " 0.2500"},     {1, 3, -1e-12f, "  0.000"},  // rounds to zero: no sign
      {1, 3, 12345.6f, "12345.6"},  // too wide for three decimals
      {1, 3, 1e9f, "*******"},
  };
  for (const auto& c : cases) {
    AxisScale a;
    a.unit = c.unit;
    a.decimals = c.decimals;
    EXPECT_EQ(format_axis_value(a, c.value), c.shown) << c.value;
  }
  EXPECT_EQ(decimals_for(100), 1);
  EXPECT_EQ(decimals_for(10), 2);
  EXPECT_EQ(decimals_for(1), 3);
  EXPECT_EQ(decimals_for(0.5f), 4);
}

}  // namespace
}  // namespace plotter
