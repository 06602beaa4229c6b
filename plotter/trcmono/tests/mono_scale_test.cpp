// trcmono's arithmetic: its rounding rule, the axis scaling with ticks and
// margins, the screen window and origin cell, the pixel mapping, the label
// texts and where they go.
#include "plotter/mono_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace plotter::mono {
namespace {

TEST(MonoRounding, TruncatesPositivesAndTakesNegativesDownUnlessWithinATolerance) {
  struct Case {
    double x, want;
  };
  const Case cases[] = {
      {0, 0},      {2.7, 2},       {7.5, 7},        {-2.5, -3},          {-0.1, -1}, {-3, -3},
      {-7.43, -8}, {-8 / 3.0, -3}, {-3.000001, -3}, {-9.0000000121, -9}, {-1e-6, 0},  // closer to 0 than the tolerance
  };
  for (const Case& c : cases) EXPECT_EQ(round_down(c.x), c.want) << c.x;
}

TEST(MonoScale, TimeFromZeroTo37Nanoseconds) {
  const MonoAxis a = scale_axis(0, static_cast<double>(3.7e-8f));
  EXPECT_EQ(a.e, -8);
  EXPECT_EQ(a.e3, -9);
  EXPECT_EQ(a.factor, 0.5);
  EXPECT_NEAR(a.step, 5e-9, 1e-22);
  EXPECT_DOUBLE_EQ(a.display_step, 5);
  EXPECT_EQ(a.below, 0);
  EXPECT_EQ(a.above, 7);
  // 7 x 5e-9 x 1.05 is below the upper limit, which stays.
  EXPECT_EQ(a.lower, 0);
  EXPECT_EQ(a.upper, static_cast<double>(3.7e-8f));
  EXPECT_EQ(exponent_text(a.e3), "E -9");
  const char* labels[] = {" 10. ", " 20. ", " 30. "};
  for (int i = 2; i <= 6; i += 2) EXPECT_EQ(tick_label(i * a.display_step), labels[i / 2 - 1]) << i;
}

TEST(MonoScale, ValuesFromMinusOneToOneAreWidenedByTheMargins) {
  const MonoAxis a = scale_axis(-1, 1);
  EXPECT_EQ(a.e, 0);
  EXPECT_EQ(a.e3, 0);
  EXPECT_EQ(a.step, 0.5);
  EXPECT_EQ(a.below, 2);
  EXPECT_EQ(a.above, 2);
  EXPECT_DOUBLE_EQ(a.lower, -1.05);
  EXPECT_DOUBLE_EQ(a.upper, 1.05);
  EXPECT_EQ(tick_label(-2 * a.display_step), "-1.0 ");
  EXPECT_EQ(tick_label(2 * a.display_step), " 1.0 ");
}

TEST(MonoScale, StepFactorsExponentsAndTickCounts) {
  struct Case {
    double lower, upper;
    int e, e3;
    double factor, below, above;
  };
  const Case cases[] = {
      {0, 1.5, 0, 0, 0.2, 0, 7},               // R < 2
      {-4.99, 0, 0, 0, 0.5, 10, 0},            // R < 5, the upper limit 0 exactly
      {0, 950, 2, 0, 1, 0, 9},                 // R >= 5
      {0, 12e3, 4, 3, 0.2, 0, 6},              // E3 = 3
      {-2e-12, 2.5e-12, -12, -12, 0.5, 4, 5},  // E3 = -12
      {1, 2, 0, 0, 0.2, -5, 10},               // both limits above 0: N- below 0, no ticks there
  };
  for (const Case& c : cases) {
    const MonoAxis a = scale_axis(c.lower, c.upper);
    EXPECT_EQ(a.e, c.e) << c.lower << " " << c.upper;
    EXPECT_EQ(a.e3, c.e3) << c.lower << " " << c.upper;
    EXPECT_EQ(a.factor, c.factor) << c.lower << " " << c.upper;
    EXPECT_EQ(a.below, c.below) << c.lower << " " << c.upper;
    EXPECT_EQ(a.above, c.above) << c.lower << " " << c.upper;
  }
}

TEST(MonoWindow, OriginCellEdgesAndPixelsOfTheTwoColourMode) {
  const MonoAxis t = scale_axis(0, static_cast<double>(3.7e-8f));
  const MonoAxis v = scale_axis(-1, 1);
  const MonoWindow w = screen_window(t, v);
  // The data span fills 66 of 80 columns; x = 0 in the middle of column 6.
  EXPECT_NEAR(w.wx, static_cast<double>(3.7e-8f) * 80 / 66, 1e-22);
  EXPECT_EQ(w.icol, 6);
  EXPECT_NEAR(w.left, -6.5 * w.cw, 1e-24);
  EXPECT_NEAR(w.right - w.left, w.wx, 1e-22);
  // 21 of 25 rows: -1.05..1.05 in 2.5; y = 0 in the middle of row 12 from
  // the bottom.
  EXPECT_DOUBLE_EQ(w.wy, 2.5);
  EXPECT_EQ(w.irow, 12);
  EXPECT_DOUBLE_EQ(w.bottom, -1.25);
  EXPECT_DOUBLE_EQ(w.top, 1.25);

  const PixelMapping m{w, 619, 199};
  EXPECT_EQ(static_cast<int>(m.px(0)), 50);
  EXPECT_EQ(static_cast<int>(m.px(5e-9)), 119);
  EXPECT_NEAR(m.px(w.right), 619, 1e-9);
  EXPECT_EQ(static_cast<int>(m.py(0)), 99);
  EXPECT_EQ(static_cast<int>(m.py(1)), 179);
  EXPECT_EQ(static_cast<int>(m.py(-1)), 19);
  EXPECT_NEAR(m.py(w.top), 199, 1e-9);

  // Labels: " 10." below the axis about its tick; the value labels on the
  // rows of their ticks.
  EXPECT_EQ(time_label_col(w, 1e-8), 22);
  EXPECT_EQ(time_label_col(w, 2e-8), 40);
  EXPECT_EQ(value_label_row(w, -1), 22);
  EXPECT_EQ(value_label_row(w, 1), 2);
}

TEST(MonoWindow, TheOriginMayLieFarOutsideTheScreen) {
  // 1000 to 1001 s: the origin cell is far to the left of the screen.
  const MonoAxis t = scale_axis(1000, 1001);
  const MonoAxis v = scale_axis(-1, 1);
  const MonoWindow w = screen_window(t, v);
  EXPECT_LT(w.icol, -1000);
  EXPECT_LT(w.left, 1000);
  EXPECT_GT(w.right, 1001);
  const PixelMapping m{w, 719, 347};
  EXPECT_GE(m.px(1000), 0);
  EXPECT_LE(m.px(1001), 719);
}

TEST(MonoLabels, FieldsByMagnitudeAndAsterisksWhenTooLong) {
  struct Case {
    double v;
    const char* want;
  };
  const Case cases[] = {
      {10, " 10. "},   {-10, "-10. "},   {50, " 50. "},    {99.9, "100. "},  {9.99, "10.0 "}, {100, " 100."},
      {-100, "-100."}, {1000, "1000."},  {10000, "*****"}, {2.5, " 2.5 "},   {-1, "-1.0 "},   {1, " 1.0 "},
      {0.4, " 0.40"},  {-0.25, "-0.25"}, {0.99, " 0.99"},  {-0.04, "-0.04"},
  };
  for (const Case& c : cases) EXPECT_EQ(tick_label(c.v), c.want) << c.v;
  EXPECT_EQ(exponent_text(3), "E  3");
  EXPECT_EQ(exponent_text(-12), "E-12");
  EXPECT_EQ(exponent_text(36), "E 36");
}

TEST(MonoTicks, OnlyTicksNearTheScreenAreVisited) {
  struct Case {
    double count, step, from, to;
    std::int64_t first, last;
  };
  const Case cases[] = {
      {7, 1, -100, 100, 1, 7},        // all of them
      {0, 1, -100, 100, 1, 0},        // none
      {-5, 1, -100, 100, 1, 0},       // a negative count: none
      {1e15, 1, 100, 200, 100, 200},  // a huge count near the screen
      {1e15, 1, -300, -200, 1, 0},    // the screen on the other side
      {50, 2, 7, 1e9, 4, 50},
  };
  for (const Case& c : cases) {
    const TickRange r = visible_ticks(c.count, c.step, c.from, c.to);
    EXPECT_EQ(r.first, c.first) << c.count << " " << c.from << " " << c.to;
    EXPECT_EQ(r.last, c.last) << c.count << " " << c.from << " " << c.to;
  }
}

TEST(MonoScale, ExtremeSinglePrecisionLimitsStayFinite) {
  const float big = std::numeric_limits<float>::max();
  const float tiny = std::numeric_limits<float>::denorm_min();
  for (auto [lo, hi] : {std::pair<double, double>{-big, big}, {0, tiny}, {big * 0.999999, big}}) {
    const MonoAxis a = scale_axis(lo, hi);
    const MonoWindow w = screen_window(a, a);
    for (double d : {a.step, a.lower, a.upper, w.left, w.right, w.bottom, w.top, a.below, a.above})
      EXPECT_TRUE(std::isfinite(d)) << lo << " " << hi;
    EXPECT_LT(w.left, w.right);
    EXPECT_LE(exponent_text(a.e3).size(), 4u);
  }
}

}  // namespace
}  // namespace plotter::mono
