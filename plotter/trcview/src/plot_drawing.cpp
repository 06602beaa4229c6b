/*
 * Draws the whole plot, with frame, grid, labels and curves, on a graphics screen or as characters
 * on a text screen. draw_plot() has the scale worked out first, and draw_view() draws with the
 * scale held in the state. In graphics the frame step leaves the viewport on the plot area, so
 * grid and curves count their pixels from that area's corner. Curves come last, read point by
 * point from the store, and a failed read ends the drawing with kPointFile.
 */
#include "plotter/plot_drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "graphics/graphics.h"
#include "screen/window.h"

namespace plotter {

namespace {

constexpr std::uint16_t kCurvePatterns[7] = {0xA000, 0xFFFF, 0xFC66, 0xFF0A, 0xFF04, 0xFFA0, 0xFA00};
constexpr int kFrameColour = 1;
constexpr double kClampSpans = 10;  // points farther off are drawn at this distance

constexpr int kFirstCurveChar = 42;  // "*"
constexpr int kLastCurveChar = 254;  // code 255 shows nothing

int pixel(double x) { return static_cast<int>(std::lround(x)); }

// A curve drawn point after point in one colour and dash pattern: the
// pattern runs on from one segment to the next, as along one line, so that
// the dashes show on curves of many short segments too.
class PatternedPath {
 public:
  PatternedPath(int colour, std::uint16_t pattern) : colour_(colour), pattern_(pattern) {}

  void to(int x, int y) {
    // The first point becomes its own starting point, so this call draws a line of no length and
    // the phase stays 0.
    if (!started_) {
      x_ = x;
      y_ = y;
      started_ = true;
    }
    // Rotates the 16-bit pattern left by the phase. At phase 0 the mask makes the right shift 0
    // instead of 16, and the pattern stays as it is.
    const std::uint16_t shifted = static_cast<std::uint16_t>((pattern_ << phase_) | (pattern_ >> ((16 - phase_) & 15)));
    graphics::draw_line(x_, y_, x, y, colour_, shifted);
    // The longer of the two distances is the number of pixel steps, without counting the shared
    // end point twice. After 20 steps from phase 0 the phase is 4, and a pattern 0xFF0A goes on as
    // 0xF0AF.
    const long steps = std::max(std::labs(static_cast<long>(x) - x_), std::labs(static_cast<long>(y) - y_));
    phase_ = static_cast<int>((phase_ + steps) % 16);
    x_ = x;
    y_ = y;
  }

 private:
  int colour_;
  std::uint16_t pattern_;
  int phase_ = 0;
  bool started_ = false;
  int x_ = 0, y_ = 0;
};

std::string value_text(const AxisScale& a, float v) { return format_axis_value(a, v); }

void draw_frame(const PlotArea& a, const ScreenGeometry& g) {
  graphics::set_viewport(0, 0, g.xm, g.ym, false);
  draw_box(a.left - 1, a.top - 1, a.right + 1, a.bottom + 1, kFrameColour);
  // Must come after the box, which lies one pixel outside the plot area and is given in
  // whole-screen coordinates.
  graphics::set_viewport(a.left, a.top, a.right, a.bottom, true);
}

void draw_character_frame(const PlotScreen& s) {
  const int r = s.rows();
  s.put(kCharTop, kCharLeft, "\xDA" + std::string(70, '\xC4') + "\xBF");
  for (int row = kCharTop + 1; row <= r - 4; ++row) s.put(row, kCharLeft, "\xB3" + std::string(70, ' ') + "\xB3");
  s.put(r - 3, kCharLeft, "\xC0" + std::string(70, '\xC4') + "\xD9");
}

LoadFailure draw_graphics_curves(const PlotScreen& s, PlotState& st, const PlotMapping& m) {
  const ScreenGeometry& g = s.geometry();
  const AxisScale& ta = st.scale.time;
  const AxisScale& va = st.scale.value;
  // Keeps far-off points within a range that still converts to whole pixels, while their lines
  // still run out of the plot area. With limits 0 to 5 and a span of 5, times are held between -50
  // and 55.
  const double tlo = ta.lower - kClampSpans * ta.span, thi = ta.upper + kClampSpans * ta.span;
  const double vlo = va.lower - kClampSpans * va.span, vhi = va.upper + kClampSpans * va.span;
  PointStore& store = st.store;
  for (int k = 1; k <= store.curves(); ++k) {
    PatternedPath path(curve_colour(g, k), curve_pattern(k));
    for (int j = 1; j <= store.points(); ++j) {
      float t, v;
      if (!store.read(store.index(k, j), t, v)) return LoadFailure::kPointFile;
      const int x = pixel(m.x(std::clamp(static_cast<double>(t), tlo, thi)));
      const int y = pixel(m.y(std::clamp(static_cast<double>(v), vlo, vhi)));
      if (j == 1) graphics::draw_line(x, y, x, y, s.foreground());
      path.to(x, y);
    }
  }
  return LoadFailure::kNone;
}

LoadFailure draw_character_curves(const PlotScreen& s, PlotState& st) {
  const AxisScale& ta = st.scale.time;
  const AxisScale& va = st.scale.value;
  const int last_row = s.rows() - 3;
  PointStore& store = st.store;
  for (int k = 1; k <= store.curves(); ++k) {
    const std::string ch(1, static_cast<char>(curve_char(k)));
    for (int j = 1; j <= store.points(); ++j) {
      float t, v;
      if (!store.read(store.index(k, j), t, v)) return LoadFailure::kPointFile;
      const double col = (static_cast<double>(t) - ta.lower) * kCharColumns / ta.span + kCharLeft;
      // Counts down from the upper limit, because rows grow downwards. On 25 rows the span covers
      // 19 row steps: the upper limit falls on row 3 and the lower one on row 22, which is R-3.
      const double row = (static_cast<double>(va.upper) - v) * (s.rows() - 6) / va.span + kCharTop;
      // Rounded, the column must lie in 8..80 and the row in 3..R-3.
      if (!(col >= 7.5 && col < 80.5 && row >= kCharTop - 0.5 && row < last_row + 0.5)) continue;
      // The range test above comes before these conversions, so only small values reach the int
      // casts; written as a negation, it also skips a NaN. Where curves meet in one cell, the
      // later curve's character stays.
      s.put(static_cast<int>(std::floor(row + 0.5)), static_cast<int>(std::floor(col + 0.5)), ch);
    }
  }
  return LoadFailure::kNone;
}

}  // namespace

// Curve 1 takes entry 1 and curve 7 takes entry 0; curve 8 starts the round again.
std::uint16_t curve_pattern(int k) { return kCurvePatterns[k % 7]; }

int curve_colour(const ScreenGeometry& g, int k) {
  if (g.style_colours) return g.style_colours[k % 7];
  // Without a colour table, curves 1, 8, 15 and so on share curve1_colour, in step with the
  // repeating patterns.
  return k % 7 == 1 ? g.curve1_colour : g.other_colour;
}

// Curves count from 1. There are 213 codes: curve 1 gets 42, curve 213 gets 254, and curve 214
// starts again at 42.
std::uint8_t curve_char(int k) {
  constexpr int kCount = kLastCurveChar - kFirstCurveChar + 1;
  return static_cast<std::uint8_t>(kFirstCurveChar + (k - 1) % kCount);
}

void draw_box(int left, int top, int right, int bottom, int colour, std::uint16_t pattern) {
  graphics::draw_line(left, top, right, top, colour, pattern);
  graphics::draw_line(right, top, right, bottom, colour, pattern);
  graphics::draw_line(right, bottom, left, bottom, colour, pattern);
  graphics::draw_line(left, bottom, left, top, colour, pattern);
}

// Width and height are differences of the edges, so the upper time limit falls on the last pixel
// column inside the area and not one beyond it.
PlotMapping plot_mapping(const PlotScale& scale, const PlotArea& area) {
  return PlotMapping{scale.time.lower, scale.time.span,        scale.value.upper,
                     scale.value.span, area.right - area.left, area.bottom - area.top};
}

bool scale_view(PlotState& st) { return scale_step(st.working, st.setup.file_limits, st.store.loaded(), st.scale); }

LoadFailure draw_plot(const PlotScreen& s, PlotState& st) {
  // Leaves before anything is cleared, so a scale that cannot be made keeps the old picture on the
  // screen.
  if (!scale_view(st)) return LoadFailure::kOutOfRange;
  return draw_view(s, st);
}

// Uses st.scale as it stands, so scale_view() must have succeeded before a direct call.
LoadFailure draw_view(const PlotScreen& s, PlotState& st) {
  const ScreenGeometry& g = s.geometry();
  const PlotScale& sc = st.scale;
  const AxisScale& ta = sc.time;
  const AxisScale& va = sc.value;
  // This local does not get in the way of the graphics:: calls below, as a name before :: is
  // looked up without regard to variables.
  const bool graphics = s.graphics();
  const int r = s.rows();
  const PlotArea area = plot_area(g);
  const PlotMapping m = plot_mapping(sc, area);

  s.clear();
  if (graphics)
    draw_frame(area, g);
  else
    draw_character_frame(s);
  if (!graphics) screen::hide_cursor();

  // Sets the label flush right: one of 10 characters starts in column 71 and ends in column 80.
  s.put(r - 1, 80 - static_cast<int>(sc.time_label.size()) + 1, sc.time_label);
  // Only the inner lines are drawn, since the frame marks both ends: 10 divisions give 9 lines.
  if (graphics)
    for (int i = 1; i < ta.divisions; ++i) {
      const int x = pixel(m.x(ta.lower + static_cast<float>(i) * ta.step));
      graphics::draw_line(x, m.height, x, 0, g.grid_colour, kGridPattern);
    }
  s.put(r - 2, 74, value_text(ta, ta.upper));
  if (graphics) s.put(r - 2, 15, value_text(ta, ta.step) + "/div");
  s.put(r - 2, 4, value_text(ta, ta.lower));
  s.put(1, 3, st.title);
  s.put(2, 1, sc.value_label);
  if (graphics)
    for (int i = 1; i < va.divisions; ++i) {
      const int y = pixel(m.y(va.lower + static_cast<float>(i) * va.step));
      graphics::draw_line(0, y, m.width, y, g.grid_colour, kGridPattern);
    }
  s.put(3, 1, value_text(va, va.upper));
  if (graphics) {
    s.put(r - 8, 1, value_text(va, va.step));
    s.put(r - 7, 1, "   /div");
  }
  s.put(r - 3, 1, value_text(va, va.lower));
  return graphics ? draw_graphics_curves(s, st, m) : draw_character_curves(s, st);
}

}  // namespace plotter
