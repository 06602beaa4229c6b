// trcview as a measuring instrument: the view model (values between the
// points, the fitted value axis, zoom and pan windows, the peak order),
// and the keys and the mouse in the key loop, checked against the plot
// data: the read-out at the cursor drawn, the peaks, the views restored,
// the legend.
#include "plotter/instrument.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "formats/si_number.h"
#include "platform/keys.h"
#include "plot_rig.h"
#include "plotter/trcview.h"
#include "plotter/view.h"
#include "plotter/view_picture.h"
#include "readout_text.h"

namespace plotter {
namespace {

using graphics::Adapter;
namespace keys = platform::keys;

// A store of `curves` curves at times 0, 1, 2, ... with the given values.
void fill(PointStore& store, const std::vector<std::vector<float>>& curves) {
  std::vector<float> t, v;
  for (const auto& c : curves)
    for (std::size_t j = 0; j < c.size(); ++j) {
      t.push_back(static_cast<float>(j));
      v.push_back(c[j]);
    }
  store.assign(static_cast<int>(curves.size()), static_cast<int>(curves[0].size()), t, v);
}

PlotScale scale_of(PlotLimits limits) {
  PlotScale s;
  EXPECT_TRUE(scale_axes(limits, s));
  return s;
}

TEST(View, ValuesAtThePointsAndOnTheSegmentsBetween) {
  PointStore store;
  fill(store, {{0, 2, 2, -4}, {1, 1, 1, 1}});
  const struct {
    int curve;
    double t;
    std::optional<double> v;
  } cases[] = {
      {1, 0, 0},   {1, 0.5, 1},   {1, 1, 2},    {1, 1.75, 2}, {1, 2.5, -1}, {1, 3, -4},
      {2, 2.2, 1}, {1, -0.1, {}}, {1, 3.1, {}}, {0, 1, {}},   {3, 1, {}},
  };
  for (const auto& c : cases) {
    double v = 99;
    EXPECT_EQ(value_at(store, c.curve, c.t, v), c.v.has_value()) << c.curve << " at " << c.t;
    if (c.v) {
      EXPECT_DOUBLE_EQ(v, *c.v) << c.curve << " at " << c.t;
    }
  }
}

TEST(View, TheValueAxisFitsThePointsInViewWithHeadroom) {
  PointStore store;
  fill(store, {{0, 10, 20, 30, 40}, {0, -10, 0, 5, 5}});
  const AxisLimits file{-10, 40};
  const struct {
    AxisLimits window;
    AxisLimits want;
  } cases[] = {
      {{1, 3}, {-10 - 2, 30 + 2}},            // the points in view of both curves
      {{0.5, 1.5}, {-10 - 1.25, 15 + 1.25}},  // where the curves cross the window's ends
      {{3, 4}, {5 - 1.75, 40 + 1.75}},
  };
  for (const auto& c : cases) {
    const AxisLimits got = fitted_values(store, c.window, file);
    EXPECT_FLOAT_EQ(got.lower, c.want.lower) << c.window.lower << ".." << c.window.upper;
    EXPECT_FLOAT_EQ(got.upper, c.want.upper) << c.window.lower << ".." << c.window.upper;
  }
  // A plateau is taken together with 0; nothing but 0 gives the file's.
  PointStore flat;
  fill(flat, {{0, 0, 2, 2, 2}});
  EXPECT_FLOAT_EQ(fitted_values(flat, {2, 4}, file).lower, -0.1f);
  EXPECT_FLOAT_EQ(fitted_values(flat, {2, 4}, file).upper, 2.1f);
  EXPECT_EQ(fitted_values(flat, {0, 1}, file), file);
  EXPECT_EQ(fitted_values(flat, {7, 9}, file), file);
  // A window over the whole range is the automatic view.
  const PlotLimits whole{{0, 4}, file};
  EXPECT_EQ(view_of_window(store, {0, 4}, whole), whole);
}

TEST(View, AfterTheScaleStepThePointsInViewStandClearOfTheFrame) {
  // The fitted values rounded onto grid lines as the drawing rounds them:
  // the highest and the lowest point in view at least a tenth of a grid
  // step inside the frame, flat plateaus with a little noise included.
  const struct {
    float lo, hi;
  } cases[] = {
      {0.49999f, 0.5f}, {-0.5f, -0.49999f},  {1.0f, 1.00001f},  {4.99f, 5.01f},  {1e-3f, 1.0001e-3f},
      {0, 0.5f},        {-0.0237f, 0.5363f}, {-45e-3f, 29e-3f}, {-2.5f, -2.45f}, {7.2e3f, 7.3e3f},
  };
  for (const auto& c : cases) {
    PointStore store;
    fill(store, {{0, c.lo, c.hi, c.lo, c.hi}});
    const AxisLimits window{1, 4};
    PlotLimits view{window, fitted_values(store, window, {-1, 1})};
    PlotScale sc;
    ASSERT_TRUE(scale_axes(view, sc)) << c.lo << ".." << c.hi;
    EXPECT_GE(sc.value.upper - c.hi, 0.1 * sc.value.step) << c.lo << ".." << c.hi << ": " << sc.value.upper;
    EXPECT_GE(c.lo - sc.value.lower, 0.1 * sc.value.step) << c.lo << ".." << c.hi << ": " << sc.value.lower;
  }
}

TEST(View, ZoomAndPanWindows) {
  PointStore store;
  fill(store, {std::vector<float>(101, 1.0f)});  // times 0 to 100
  const PlotLimits file{{0, 100}, {0, 1}};
  const PlotScale whole = scale_of(file);
  const PlotScale middle = scale_of({{40, 60}, {0, 1}});
  const struct {
    const char* what;
    const PlotScale& now;
    double centre, factor, anchor;
    std::optional<AxisLimits> want;
  } zooms[] = {
      {"in around the middle", whole, 50, 0.5, 0.5, AxisLimits{25, 75}},
      {"in near the start: kept inside", whole, 10, 0.5, 0.5, AxisLimits{0, 50}},
      {"in near the end", whole, 95, 0.5, 0.5, AxisLimits{50, 100}},
      {"the pointer stays where it is", whole, 20, 0.5, 0.2, AxisLimits{10, 60}},
      {"out to the whole range", scale_of({{20, 70}, {0, 1}}), 50, 2, 0.5, AxisLimits{0, 100}},
      {"out, within the range", middle, 50, 2, 0.5, AxisLimits{30, 70}},
      {"out from the whole range", whole, 50, 2, 0.5, {}},
      {"out, part of the range", scale_of({{40, 50}, {0, 1}}), 45, 2, 0.5, AxisLimits{35, 55}},
  };
  for (const auto& z : zooms) {
    PlotLimits out{};
    ASSERT_EQ(zoomed_view(store, file, z.now, z.centre, z.factor, out, z.anchor), z.want.has_value()) << z.what;
    if (z.want) {
      EXPECT_FLOAT_EQ(out.time.lower, z.want->lower) << z.what;
      EXPECT_FLOAT_EQ(out.time.upper, z.want->upper) << z.what;
    }
  }
  // Too narrow for the scale rule: 1.1 % of the magnitude at most.
  PlotLimits out{};
  EXPECT_FALSE(zoomed_view(store, file, scale_of({{99, 100}, {0, 1}}), 99.5, 0.5, out));
  const struct {
    const char* what;
    const PlotScale& now;
    double fraction;
    std::optional<AxisLimits> want;
  } pans[] = {
      {"later", middle, 0.5, AxisLimits{50, 70}},
      {"earlier", middle, -0.5, AxisLimits{30, 50}},
      {"stops at the end", scale_of({{70, 90}, {0, 1}}), 0.5, AxisLimits{80, 100}},
      {"at the end already", scale_of({{80, 100}, {0, 1}}), 0.5, {}},
      {"at the start already", scale_of({{0, 20}, {0, 1}}), -0.5, {}},
      {"the whole range", whole, 0.5, {}},
  };
  for (const auto& p : pans) {
    ASSERT_EQ(panned_view(store, file, p.now, p.fraction, out), p.want.has_value()) << p.what;
    if (p.want) {
      EXPECT_FLOAT_EQ(out.time.lower, p.want->lower) << p.what;
      EXPECT_FLOAT_EQ(out.time.upper, p.want->upper) << p.what;
    }
  }
  EXPECT_TRUE(boxed_view(30, 10, 0.8, 0.2, out));
  EXPECT_EQ(out, (PlotLimits{{10, 30}, {0.2f, 0.8f}}));
  EXPECT_FALSE(boxed_view(10, 10, 0.2, 0.8, out));
}

TEST(View, PeaksByMagnitudeTheLargestFirst) {
  PointStore store;
  //             j: 1  2  3  4   5   6  7  8  9  10
  fill(store, {{0, 3, 1, -5, -5, 2, 4, 0, 4, 4}});
  EXPECT_EQ(peak_order(store, 1, {0, 9}), (std::vector<int>{4, 7, 2, 8}));
  // In a window: the largest there first, then the extrema inside it;
  // the points at 4 from 9 on are a run at the end, no extremum.
  EXPECT_EQ(peak_order(store, 1, {5, 9}), (std::vector<int>{7, 8}));
  EXPECT_EQ(peak_order(store, 1, {0.5, 2.5}), (std::vector<int>{2}));
  EXPECT_TRUE(peak_order(store, 1, {20, 30}).empty());
  EXPECT_TRUE(peak_order(store, 2, {0, 9}).empty());
}

TEST(View, TheHistoryGivesBackTheNewestFirstAndKeepsItsLimit) {
  ViewHistory h;
  PlotScale v;
  EXPECT_FALSE(h.pop(v));
  for (int i = 0; i < static_cast<int>(ViewHistory::kMaxViews) + 10; ++i) {
    v.time.upper = static_cast<float>(i + 1);
    h.push(v);
  }
  EXPECT_EQ(h.size(), ViewHistory::kMaxViews);
  ASSERT_TRUE(h.pop(v));
  EXPECT_EQ(v.time.upper, ViewHistory::kMaxViews + 10);
}

// --- The key loop -----------------------------------------------------------

// Four significant digits agree.
void expect_shown(double shown, double exact, const std::string& what) {
  EXPECT_NEAR(shown, exact, std::fabs(exact) * 6e-4 + 1e-15) << what;
}

// Damped ringing of different strength per curve, 2 ns a point.
float ringing(int k, int j, float) {
  const double x = j / 200.0;
  return static_cast<float>(k * std::exp(-2 * x) * std::sin(9 * x + k));
}

class Instrument : public PlotRig {
 protected:
  void draw(Adapter a, int curves = 3, int points = 201, const CurveFunction& f = ringing) {
    use_adapter(a);
    state.measure = MeasureState{};
    write_plot(curves, points, 0, 2e-9f, f);
    ASSERT_EQ(load_and_draw(), LoadFailure::kNone);
  }
  void run_keys() {
    con.push_key(keys::kF10);
    key_loop(plot, state);
    EXPECT_EQ(con.pending(), 0u);
  }
  // The data's value of curve k at time t, along the straight line between
  // the points of the plot files.
  double data_at(int k, double t) const {
    const PointStore& s = state.store;
    for (int j = 1; j < s.points(); ++j) {
      const double t0 = s.time(s.index(k, j)), t1 = s.time(s.index(k, j + 1));
      if (t >= t0 && t <= t1) {
        const double v0 = s.value(s.index(k, j)), v1 = s.value(s.index(k, j + 1));
        return t == t0 ? v0 : v0 + (v1 - v0) * (t - t0) / (t1 - t0);
      }
    }
    ADD_FAILURE() << "no data at " << t;
    return 0;
  }
  // The value read out at the time read out: within the data's values
  // over the times that round to the one shown (four digits), to four
  // digits.
  void expect_value(const Readout& r, int k, const std::string& what) const {
    const double dt = 5e-4 * std::fabs(r.t);
    double lo = INFINITY, hi = -INFINITY;
    for (int i = 0; i <= 20; ++i) {
      const double t = std::clamp(r.t - dt + i * dt / 10, state.scale.time.lower * 1.0, state.scale.time.upper * 1.0);
      const double v = data_at(k, std::clamp(t, 0.0, 4e-7));
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    const double tol = 6e-4 * std::max(std::fabs(lo), std::fabs(hi)) + 1e-12;
    EXPECT_TRUE(r.v >= lo - tol && r.v <= hi + tol) << what << ": " << r.v << " not in " << lo << " .. " << hi;
  }
  // The pixel column (in the plot area) of the solid cursor of a frame:
  // the column lit from the top of the area to its bottom; -1 if none.
  int cursor_column(const graphics::GraphicsFrame& f) const {
    const PlotArea a = plot_area(plot.geometry());
    for (int x = a.left; x <= a.right; ++x) {
      bool full = true;
      for (int y = a.top; y <= a.bottom && full; ++y) full = f.pixels.at(x, y) != 0;
      if (full) return x - a.left;
    }
    return -1;
  }
  // The time of a pixel column as the drawing maps it.
  double column_time(int x) const {
    const PlotArea a = plot_area(plot.geometry());
    return state.scale.time.lower + static_cast<double>(x) * state.scale.time.span / (a.right - a.left);
  }
  Readout readout_of(const graphics::GraphicsFrame& f) const { return parse_readout(marks(f, plot.rows() - 1, 1, 65)); }
  Readout readout_of(const platform::VideoState& v) const { return parse_readout(snap_text(v, 24, 1, 65)); }
  // The cursor bar of the character plot: the column whose cells inside
  // the frame are all shown inverted; 0 if none.
  static int bar_column(const platform::VideoState& v) {
    for (int col = 1; col <= 80; ++col) {
      bool all = true;
      for (int row = 4; row <= 21 && all; ++row) all = v.cells[row - 1][col - 1].attr == 0x70;
      if (all) return col;
    }
    return 0;
  }
};

TEST_F(Instrument, TheReadOutAgreesWithThePlotDataAtTheCursorDrawn) {
  ASSERT_NO_FATAL_FAILURE(draw(Adapter::kVga));
  con.type("c");
  con.push_keys({keys::kRight, keys::kRight, keys::kRight, keys::kPgDn, keys::kLeft});
  con.push_key(keys::kTab);
  con.push_keys({keys::kHome, keys::kEnd});
  con.type("c");
  run_keys();
  const auto& frames = graphics->frames;
  // Frame i is the screen as key i is read: the first one is the plot.
  ASSERT_EQ(frames.size(), 11u);
  EXPECT_EQ(cursor_column(frames[0]), -1);
  EXPECT_EQ(marks(frames[0], 29, 1, 65), std::string(65, ' '));
  const std::string names[] = {"curve 1", "curve 1", "curve 1", "curve 1", "curve 1",
                               "curve 1", "curve 2", "curve 2", "curve 2"};
  int last = -1;
  for (std::size_t i = 1; i < 10; ++i) {
    const Readout r = readout_of(frames[i]);
    ASSERT_TRUE(r.ok) << i << ": " << marks(frames[i], 29, 1, 65);
    EXPECT_EQ(r.name, names[i - 1]) << i;
    const int x = cursor_column(frames[i]);
    ASSERT_GE(x, 0) << i;
    // The time is that of the column drawn (within the column's width),
    // the value the curve's there.
    EXPECT_NEAR(r.t, column_time(x), 0.5 * state.scale.time.span / 574) << i;
    expect_value(r, r.name == "curve 1" ? 1 : 2, "frame " + std::to_string(i));
    switch (i) {
      case 1:
        EXPECT_EQ(x, 287) << "the middle of the window";
        break;
      case 2:
      case 3:
      case 4:
        EXPECT_EQ(x, last + 1) << "one pixel column to the right";
        break;
      case 5:
        EXPECT_NEAR(r.t - readout_of(frames[4]).t, state.scale.time.step, 1e-12) << "one grid division";
        break;
      case 6:
        EXPECT_EQ(x, last - 1) << "one to the left";
        break;
      case 8:
        EXPECT_EQ(x, 0) << "Home";
        break;
      case 9:
        EXPECT_EQ(x, 574) << "End";
        break;
    }
    last = x;
  }
  // A second C takes the cursor and the read-out away: the plot as drawn first.
  EXPECT_EQ(frames[10].pixels.pixels, frames[0].pixels.pixels);
  EXPECT_EQ(marks(frames[10], 29, 1, 80), marks(frames[0], 29, 1, 80));
}

TEST_F(Instrument, TwoCursorsReadTheirDifferences) {
  ASSERT_NO_FATAL_FAILURE(draw(Adapter::kNone));
  con.type("c");
  con.push_keys({keys::kRight, keys::kRight});
  con.type("d");
  con.push_keys(std::vector<platform::Key>(5, keys::kRight));
  con.type("d");
  con.clear_snaps();
  run_keys();
  const auto& snaps = con.snaps();
  ASSERT_EQ(snaps.size(), 11u);
  // The snaps: c, Right, Right, d, five Rights, d, F10 were read.
  const Readout first = readout_of(snaps[3]);
  ASSERT_TRUE(first.ok);
  const Readout both = readout_of(snaps[4]);
  ASSERT_TRUE(both.ok && both.two) << snap_text(snaps[4], 24);
  EXPECT_EQ(both.dt, 0);
  EXPECT_EQ(both.dv, 0);
  const Readout apart = readout_of(snaps[9]);
  ASSERT_TRUE(apart.ok && apart.two) << snap_text(snaps[9], 24);
  expect_shown(apart.dt, 5 * state.scale.time.span / kCharColumns, "dt");
  expect_shown(apart.t - apart.dt, first.t, "the first cursor stays");
  expect_value(apart, 1, "the second cursor");
  expect_value(first, 1, "the first cursor");
  EXPECT_NEAR(apart.dv, apart.v - first.v, 2e-3 * std::max(std::fabs(apart.v), std::fabs(first.v))) << "dv";
  // The moving cursor is the bar, the first one a line on the blank cells.
  EXPECT_EQ(bar_column(snaps[9]), bar_column(snaps[3]) + 5);
  int line = 0;
  for (int row = 4; row <= 21; ++row) line += snaps[9].cells[row - 1][bar_column(snaps[3]) - 1].ch == 0xB3;
  EXPECT_GT(line, 10);
  // D again: one cursor, the second one's place.
  const Readout back = readout_of(snaps[10]);
  ASSERT_TRUE(back.ok);
  EXPECT_FALSE(back.two);
}

TEST_F(Instrument, MFindsTheLargestMagnitudeThenTheNextExtrema) {
  ASSERT_NO_FATAL_FAILURE(draw(Adapter::kEga));
  con.type("mmm");
  run_keys();
  const auto& frames = graphics->frames;
  ASSERT_EQ(frames.size(), 4u);
  // The largest |v| of curve 1 in the data, and its local extrema.
  const PointStore& s = state.store;
  std::vector<std::pair<double, double>> extrema;  // |v|, time
  int largest = 1;
  for (int j = 1; j <= s.points(); ++j) {
    const double v = s.value(s.index(1, j));
    if (std::fabs(v) > std::fabs(s.value(s.index(1, largest)))) largest = j;
    if (j > 1 && j < s.points()) {
      const double before = s.value(s.index(1, j - 1)), after = s.value(s.index(1, j + 1));
      if ((v > before && v > after) || (v < before && v < after))
        extrema.push_back({std::fabs(v), s.time(s.index(1, j))});
    }
  }
  std::sort(extrema.rbegin(), extrema.rend());
  ASSERT_GE(extrema.size(), 2u);
  const Readout peak = readout_of(frames[1]);
  ASSERT_TRUE(peak.ok);
  expect_shown(peak.t, s.time(s.index(1, largest)), "the peak's time");
  expect_shown(peak.v, s.value(s.index(1, largest)), "the peak's value");
  const Readout next = readout_of(frames[2]);
  expect_shown(next.t, extrema[1].second, "the next extremum");
  expect_shown(std::fabs(next.v), extrema[1].first, "the next extremum");
  expect_shown(readout_of(frames[3]).t, extrema[2].second, "the third");
}

TEST_F(Instrument, ZoomPanAndBackspaceRestoreTheViews) {
  ASSERT_NO_FATAL_FAILURE(draw(Adapter::kNone));
  con.type("++>");
  con.push_keys({keys::kBackspace, keys::kBackspace, keys::kBackspace});
  con.type("+-");
  con.push_key(keys::kBackspace);  // back to the zoomed view, then
  con.push_key(keys::kBackspace);  // the first
  con.push_key(keys::kBackspace);  // nothing more to go back to
  con.clear_snaps();
  run_keys();
  const auto& snaps = con.snaps();
  ASSERT_EQ(snaps.size(), 12u);
  const platform::VideoState& first = snaps[0];
  const auto same = [&](const platform::VideoState& a, const platform::VideoState& b) {
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c)
        if (a.cells[r][c].ch != b.cells[r][c].ch || a.cells[r][c].attr != b.cells[r][c].attr) return false;
    return true;
  };
  // snaps[i] before key i: + + > BS BS BS + - BS BS BS F10.
  EXPECT_EQ(snap_text(first, 23, 74, 7), "  400.0");
  EXPECT_EQ(snap_text(snaps[1], 23, 4, 7), "  100.0") << "half of 0 to 400 ns, around the middle";
  EXPECT_EQ(snap_text(snaps[1], 23, 74, 7), "  300.0");
  EXPECT_EQ(snap_text(snaps[2], 23, 4, 7), "  150.0");
  EXPECT_EQ(snap_text(snaps[2], 23, 74, 7), "  250.0");
  EXPECT_EQ(snap_text(snaps[3], 23, 4, 7), "  200.0") << "later by half a window";
  EXPECT_EQ(snap_text(snaps[3], 23, 74, 7), "  300.0");
  EXPECT_TRUE(same(snaps[4], snaps[2]));
  EXPECT_TRUE(same(snaps[5], snaps[1]));
  EXPECT_TRUE(same(snaps[6], first));
  EXPECT_TRUE(same(snaps[8], first)) << "- goes back to the whole range";
  EXPECT_TRUE(same(snaps[9], snaps[7]));
  EXPECT_TRUE(same(snaps[10], first));
  // Nothing more to go back to: a beep, the view stays.
  EXPECT_EQ(con.beeps(), 1);
  EXPECT_TRUE(same(snaps[11], first));
  // The zoomed value axis fits the points in view.
  EXPECT_NE(snap_text(snaps[2], 3, 1, 7), snap_text(first, 3, 1, 7));
}

// Two curves of -27 to 65 mV: the scale step makes -30 to 70 mV of it, a
// span of a whole decade, which a second scaling would label in another
// format ("70.0" for "70.00").
float decade_spans(int k, int j, float) {
  const float shape = std::sin(std::numbers::pi_v<float> * static_cast<float>(j) / 95);
  return k == 1 ? 0.065f * shape : -0.027f * shape;
}

TEST_F(Instrument, KeysThatKeepTheViewDrawTheSameAxes) {
  // The rows of the axis values and labels, and the time label on row R-1
  // beside the read-out.
  const auto axes = [&](const graphics::GraphicsFrame& f) {
    const int r = plot.rows();
    std::string s;
    for (const int row : {2, 3, r - 8, r - 7, r - 3, r - 2}) s += marks(f, row, 1, 80) + "\n";
    s += marks(f, r - 1, kReadoutWidth + 1, 80 - kReadoutWidth);
    std::replace(s.begin(), s.end(), '\0', ' ');
    return s;
  };
  ASSERT_NO_FATAL_FAILURE(draw(Adapter::kVga, 2, 96, decade_spans));
  ASSERT_NE(scale_of(drawn_limits(state.scale)), state.scale) << "a plot whose rounded limits scale otherwise";
  // On and off again: the legend, the cursors and their moves, the
  // curves, the peaks.
  con.type("lcd");
  con.push_keys({keys::kRight, keys::kTab, keys::kShiftTab});
  con.type("m");
  con.push_keys({keys::kPgDn, keys::kHome, keys::kEnd});
  con.type("dcl");
  // A view and back.
  con.type("+");
  con.push_key(keys::kBackspace);
  run_keys();
  const auto& frames = graphics->frames;
  ASSERT_EQ(frames.size(), 16u);
  for (std::size_t i = 1; i < frames.size(); ++i) {
    if (i == 14) continue;  // the zoomed view
    EXPECT_EQ(axes(frames[i]), axes(frames[0])) << "frame " << i;
  }
  EXPECT_NE(axes(frames[14]), axes(frames[0]));
  // Everything off again, and the view back: the plot as drawn first.
  for (const std::size_t i : {13u, 15u}) {
    EXPECT_EQ(frames[i].pixels.pixels, frames[0].pixels.pixels) << i;
    for (int row = 1; row <= plot.rows(); ++row) EXPECT_EQ(marks(frames[i], row, 1, 80), marks(frames[0], row, 1, 80));
  }

  // The character plot, with a click that places the cursor.
  ASSERT_NO_FATAL_FAILURE(draw(Adapter::kNone, 2, 96, decade_spans));
  con.set_mouse_present(true);
  const platform::VideoState first = con.video();
  con.push_mouse(1, 9, 29);
  con.push_key(keys::kF1);
  con.type("l");
  con.clear_snaps();
  run_keys();
  const auto& snaps = con.snaps();
  ASSERT_EQ(snaps.size(), 3u);
  for (const platform::VideoState& v : snaps)
    for (const int row : {2, 3, 22, 23}) EXPECT_EQ(snap_text(v, row), snap_text(first, row)) << row;
  for (const platform::VideoState& v : snaps) EXPECT_EQ(snap_text(v, 24, 66, 15), snap_text(first, 24, 66, 15));
}

TEST_F(Instrument, TheZoomedViewGoesToThePenPlotterAndThePictureAsDrawn) {
  ASSERT_NO_FATAL_FAILURE(draw(Adapter::kVga));
  con.type("+");
  con.push_key(keys::kF7);
  con.type("view");
  con.push_key(keys::kEnter);
  // Writing takes the keys typed meanwhile (only Escape would act): the
  // loop then finds no more.
  EXPECT_THROW(key_loop(plot, state), platform::ScriptExhausted);
  const std::string plt = read_file("view.plt");
  // The limits of the zoomed window, 100 to 300 ns, in the axis labels.
  EXPECT_NE(plt.find("LB  300.0\x03"), std::string::npos) << plt.substr(0, 900);
  EXPECT_NE(plt.find("LB  100.0\x03"), std::string::npos) << plt.substr(0, 900);
  EXPECT_FLOAT_EQ(state.scale.time.upper, 3e-7f);
  // The picture key draws the same window.
  const report::Picture picture = view_picture(state);
  ASSERT_TRUE(picture.time.has_value());
  EXPECT_FLOAT_EQ(static_cast<float>(picture.time->lower), 1e-7f);
  EXPECT_FLOAT_EQ(static_cast<float>(picture.time->upper), 3e-7f);
}

TEST_F(Instrument, TheLegendNamesEveryCurveAndMarksTheSelectedOne) {
  ASSERT_NO_FATAL_FAILURE(draw(Adapter::kNone, 18, 40));
  // The chain's names of the first two (conductors 1 and 2 at line end 1).
  state.setup.names = formats::CurveNames(
      9, {formats::CurveId{formats::CurveKind::kVoltage, 1, 1}, formats::CurveId{formats::CurveKind::kVoltage, 1, 2}});
  con.type("l");
  con.push_key(keys::kTab);
  con.push_key(keys::kShiftTab);
  con.push_key(keys::kShiftTab);
  con.type("l");
  con.clear_snaps();
  run_keys();
  const auto& snaps = con.snaps();
  ASSERT_EQ(snaps.size(), 6u);
  // Eighteen curves in two columns of nine inside the frame.
  std::string box;
  for (int row = 4; row <= 14; ++row) box += snap_text(snaps[1], row, 10, 70) + "\n";
  for (int k = 1; k <= 18; ++k) {
    const std::string name = k == 1 ? "v1 end 1" : k == 2 ? "v2 end 1" : "curve " + std::to_string(k);
    const std::string entry = std::string(1, static_cast<char>(curve_char(k))) + " " + name;
    EXPECT_NE(box.find(entry), std::string::npos) << entry << "\n" << box;
  }
  EXPECT_NE(box.find("\x10* v1 end 1"), std::string::npos) << box;
  EXPECT_NE(snap_text(snaps[2], 6, 10, 70).find("\x10+ v2 end 1"), std::string::npos);  // Tab
  // Shift-Tab twice: the last curve, at the foot of the second column.
  EXPECT_NE(snap_text(snaps[4], 13, 10, 70).find(std::string("\x10") + static_cast<char>(curve_char(18)) + " curve 18"),
            std::string::npos)
      << snap_text(snaps[4], 13, 10, 70);
  // L again: the plot as it was.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(snap_text(snaps[5], row), snap_text(snaps[0], row)) << row;
}

TEST_F(Instrument, ALegendOfMoreCurvesThanItHoldsSaysHowManyMore) {
  // 200 curves: five columns of sixteen inside the character frame, the
  // last entry for the 121 not listed; the frame and the rows below stay.
  ASSERT_NO_FATAL_FAILURE(draw(Adapter::kNone, 200, 3));
  con.type("l");
  con.clear_snaps();
  run_keys();
  const platform::VideoState& v = con.snaps().at(1);  // as F10 is read
  EXPECT_EQ(snap_text(v, 4, 10, 1), "\xDA");
  EXPECT_EQ(snap_text(v, 4, 79, 1), "\xBF");
  EXPECT_EQ(snap_text(v, 21, 10, 1), "\xC0");
  EXPECT_NE(snap_text(v, 20, 10, 70).find("+121 more"), std::string::npos) << snap_text(v, 20, 10, 70);
  EXPECT_NE(snap_text(v, 5, 10, 70).find("* curve 1 "), std::string::npos) << snap_text(v, 5, 10, 70);
  EXPECT_EQ(snap_text(v, 22, 9, 1), "\xC0");  // the plot's frame
  // In graphics the box stays inside the plot area as well.
  ASSERT_NO_FATAL_FAILURE(draw(Adapter::kVga, 200, 3));
  con.type("l");
  run_keys();
  const graphics::GraphicsFrame& f = graphics->frames.at(1);
  std::string shown;
  for (int row = 1; row <= 30; ++row) shown += marks(f, row, 1, 80) + "\n";
  EXPECT_NE(shown.find("more"), std::string::npos);
  EXPECT_EQ(marks(f, 30, 1, 80), std::string(kKeyBar));
}

TEST_F(Instrument, TheLegendInGraphicsDrawsEachCurvesStyleBesideItsName) {
  ASSERT_NO_FATAL_FAILURE(draw(Adapter::kEga, 3));
  con.type("l");
  run_keys();
  const graphics::GraphicsFrame& f = graphics->frames[1];
  // The names at the top right, inside the plot area.
  int found = 0;
  for (int row = 1; row <= 25; ++row)
    for (int k = 1; k <= 3; ++k) {
      const std::string text = marks(f, row, 72, 7);
      if (text == "curve " + std::to_string(k)) {
        ++found;
        // The line style in the four cells before the name, in the curve's colour.
        const int y = (row - 1) * 14 + 7;
        int lit = 0;
        for (int x = (72 - 6) * 8; x < (72 - 2) * 8; ++x) lit += f.pixels.at(x, y) == curve_colour(plot.geometry(), k);
        EXPECT_GT(lit, k == 1 ? 28 : 10) << k;
      }
    }
  EXPECT_EQ(found, 3);
}

TEST_F(Instrument, TheMouseClicksDragsAndZoomsWithTheWheel) {
  ASSERT_NO_FATAL_FAILURE(draw(Adapter::kNone));
  con.set_mouse_present(true);
  const platform::VideoState first = con.video();
  // A click at column 30 (from 1), row 10: the cursor there.
  con.push_mouse(1, 9, 29);
  con.push_key(keys::kF1);  // a key to take a picture at
  // A drag from column 20 to 50 on one row: the time axis zoomed to it.
  con.push_pointer({1, 19 * 8, 12 * 8, 0}, 1, false);
  con.push_pointer({1, 35 * 8, 12 * 8, 0}, 1, false);
  con.push_pointer({1, 49 * 8, 12 * 8, 0}, 1, true);
  con.push_key(keys::kF1);
  // The wheel away from the user: in, around the pointer; towards: out.
  con.push_key(keys::kBackspace);
  con.type("c");
  con.push_pointer({0, 44 * 8, 12 * 8, -1});
  con.push_key(keys::kF1);
  con.push_pointer({0, 44 * 8, 12 * 8, 1});
  con.push_key(keys::kF1);
  con.clear_snaps();
  run_keys();
  const auto& snaps = con.snaps();
  ASSERT_EQ(snaps.size(), 7u);
  EXPECT_EQ(bar_column(snaps[0]), 30);
  const Readout r = readout_of(snaps[0]);
  ASSERT_TRUE(r.ok);
  expect_shown(r.t, (30 - kCharLeft) * 4e-7 / kCharColumns, "the click's time");
  // The drag from column 20 to 50: 4e-7 * 11 / 71 to 4e-7 * 41 / 71 s,
  // 62 to 231 ns, rounded onto the grid lines of 20 ns.
  EXPECT_EQ(snap_text(snaps[1], 23, 4, 7), "   60.0");
  EXPECT_EQ(snap_text(snaps[1], 23, 74, 7), "  240.0");
  // The wheel at column 45 (203 ns): half the window, 101 to 301 ns with
  // that time where it was, rounded onto the grid; then twice that, which
  // holds the whole range.
  EXPECT_EQ(snap_text(snaps[4], 23, 4, 7), "  100.0");
  EXPECT_EQ(snap_text(snaps[4], 23, 74, 7), "  320.0");
  for (int row = 1; row <= 24; ++row) EXPECT_EQ(snap_text(snaps[5], row), snap_text(first, row)) << row;
}

}  // namespace
}  // namespace plotter
