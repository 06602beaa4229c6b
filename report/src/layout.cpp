// The layout of a report picture: margins from the measured texts, the
// axes and their ticks, the legend beside the plot area, and the curves
// clipped to the plot area.

#include <algorithm>
#include <cmath>
#include <limits>

#include "axis.h"
#include "scene.h"

namespace report {

namespace {

// Seven colours that readers with any common colour-vision deficiency
// tell apart (Okabe and Ito, without their yellow, which is too light on
// white), and four line styles; curve k takes colour k mod 7 and style
// k mod 4, so that no two of the first 28 curves look alike and curves
// side by side differ in both.
constexpr Rgb kPalette[] = {0x0072B2, 0xD55E00, 0x009E73, 0xCC79A7, 0xE69F00, 0x56B4E9, 0x000000};
constexpr int kStyles = 4;

constexpr Rgb kGrid = 0xDDDDDD;
constexpr Rgb kFrame = 0x444444;
constexpr Rgb kText = 0x222222;

std::vector<double> dash_of(int style, double w) {
  switch (style % kStyles) {
    case 1:
      return {7 * w, 4 * w};
    case 2:
      return {1.5 * w, 2.5 * w};
    case 3:
      return {7 * w, 3 * w, 1.5 * w, 3 * w};
    default:
      return {};
  }
}

const char* axis_name(Axis a) { return a == Axis::kVoltage ? "Voltage" : "Current"; }
const char* unit_of(Axis a) { return a == Axis::kVoltage ? "V" : "A"; }

bool finite(Range r) { return std::isfinite(r.lower) && std::isfinite(r.upper); }

// The first index of a curve whose time is not below t (times increase).
std::size_t first_at(const Curve& c, double t) {
  return static_cast<std::size_t>(std::lower_bound(c.t.begin(), c.t.end(), t) - c.t.begin());
}

// The smallest and largest value of the curves on `axis` in the window,
// the values at the window's edges included.
bool value_span(const Picture& p, Axis axis, Range window, double& lo, double& hi) {
  lo = std::numeric_limits<double>::infinity();
  hi = -lo;
  auto take = [&](double v) {
    if (std::isfinite(v)) lo = std::min(lo, v), hi = std::max(hi, v);
  };
  for (const Curve& c : p.curves) {
    if (c.axis != axis || c.t.empty()) continue;
    // The value at an edge, between the points around it.
    auto at = [&](double t) {
      const std::size_t k = first_at(c, t);
      if (k == 0 || k == c.t.size()) return;
      const double f = (t - c.t[k - 1]) / (c.t[k] - c.t[k - 1]);
      take(c.y[k - 1] + f * (c.y[k] - c.y[k - 1]));
    };
    at(window.lower);
    at(window.upper);
    for (std::size_t k = first_at(c, window.lower); k < c.t.size() && c.t[k] <= window.upper; ++k) take(c.y[k]);
  }
  return lo <= hi;
}

// Cuts the segment (x0, y0)-(x1, y1) to the box (Liang and Barsky);
// false when nothing of it is inside.
bool clip(const Box& b, double& x0, double& y0, double& x1, double& y1) {
  double t0 = 0, t1 = 1;
  const double dx = x1 - x0, dy = y1 - y0;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {x0 - b.left, b.right - x0, y0 - b.top, b.bottom - y0};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
    } else {
      const double r = q[i] / p[i];
      if (p[i] < 0)
        t0 = std::max(t0, r);
      else
        t1 = std::min(t1, r);
      if (t0 > t1) return false;
    }
  }
  const double ax = x0 + t0 * dx, ay = y0 + t0 * dy;
  x1 = x0 + t1 * dx;
  y1 = y0 + t1 * dy;
  x0 = ax;
  y0 = ay;
  return true;
}

// The curve as lines within the frame: one line for each stretch that
// stays inside, broken where it leaves the frame or a value is missing.
void add_curve(const Curve& c, const Geometry& g, const Line& style, std::vector<Line>& out) {
  if (c.t.empty()) return;
  std::size_t k = first_at(c, g.time.lower);
  if (k > 0) --k;
  Line line = style;
  auto flush = [&] {
    if (line.xy.size() >= 4) out.push_back(std::move(line));
    line = style;
  };
  bool have_previous = false;
  double px = 0, py = 0;
  for (; k < c.t.size(); ++k) {
    const double x = g.x(c.t[k]), y = g.y(c.axis, c.y[k]);
    if (!std::isfinite(x) || !std::isfinite(y)) {
      flush();
      have_previous = false;
      continue;
    }
    if (have_previous) {
      double x0 = px, y0 = py, x1 = x, y1 = y;
      if (clip(g.frame, x0, y0, x1, y1)) {
        const std::size_t n = line.xy.size();
        if (n == 0 || line.xy[n - 2] != x0 || line.xy[n - 1] != y0) {
          flush();
          line.xy = {x0, y0};
        }
        line.xy.push_back(x1);
        line.xy.push_back(y1);
        if (x1 != x || y1 != y) flush();  // it leaves the frame
      }
    }
    px = x;
    py = y;
    have_previous = true;
    if (c.t[k] > g.time.upper) break;
  }
  flush();
}

// Whether `s` is UTF-8 text without control characters (what both cairo
// and an XML text element take): no stray, overlong or surrogate forms.
bool is_text(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x20 || c == 0x7F) return false;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // The sequence's length, and the range its second byte must lie in.
    std::size_t n = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const unsigned char b = static_cast<unsigned char>(s[i + k]);
      if (k == 1 ? (b < low || b > high) : (b & 0xC0) != 0x80) return false;
    }
    i += n;
  }
  return true;
}

// Half a pixel on: a one-pixel line on a whole coordinate would straddle
// two pixels.
double crisp(double v) { return std::floor(v) + 0.5; }

}  // namespace

Rgb curve_colour(int k) { return kPalette[k % 7]; }

double Geometry::x(double t) const {
  return frame.left + (t - time.lower) / (time.upper - time.lower) * (frame.right - frame.left);
}

double Geometry::y(Axis axis, double v) const {
  const Range& r = axis == Axis::kVoltage ? *voltage : *current;
  return frame.bottom - (v - r.lower) / (r.upper - r.lower) * (frame.bottom - frame.top);
}

bool lay_out(const Picture& p, const TextWidth& text_width, Scene& s, Geometry& g, std::string& error) {
  if (p.width < kMinSize || p.width > kMaxSize || p.height < kMinSize || p.height > kMaxSize) {
    error = "the picture's size must be " + std::to_string(kMinSize) + " to " + std::to_string(kMaxSize) +
            " pixels each way";
    return false;
  }
  if (p.curves.empty()) {
    error = "there is no curve to draw";
    return false;
  }
  if (!is_text(p.title)) {
    error = "the title is not UTF-8 text";
    return false;
  }
  bool has[2] = {false, false};
  Range data{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const Curve& c : p.curves) {
    if (!is_text(c.name)) {
      error = "a curve's name is not UTF-8 text";
      return false;
    }
    if (c.t.empty() || c.t.size() != c.y.size()) {
      error = "the curve " + c.name + " has no points to draw";
      return false;
    }
    has[c.axis == Axis::kVoltage ? 0 : 1] = true;
    data.lower = std::min(data.lower, c.t.front());
    data.upper = std::max(data.upper, c.t.back());
  }
  g = Geometry{};
  g.time = p.time.value_or(data);
  if (!finite(g.time) || !(g.time.upper > g.time.lower)) {
    error = "the time window is empty";
    return false;
  }
  // The axes: volts on the left, amperes on the right, or amperes alone
  // on the left.
  const Axis left_axis = has[0] ? Axis::kVoltage : Axis::kCurrent;
  const bool right_axis = has[0] && has[1];

  const double W = p.width, H = p.height;
  const double fs = std::clamp(std::min(W / 80, H / 50), 8.0, 32.0);
  const double pad = fs;
  const double tick = 0.4 * fs;
  const double title_size = 1.3 * fs;
  // A pixel-wide line at 1200 x 750, wider in proportion on larger pictures.
  const double thin = std::max(1.0, std::round(fs / 15));
  const double curve_width = 1.6 * fs / 15;

  s = Scene{};
  s.width = p.width;
  s.height = p.height;
  s.title = p.title;

  // Vertical budget: the title on top; tick labels and the time axis's
  // name below.
  const double top = pad + (p.title.empty() ? 0 : title_size * 1.5);
  const double bottom = pad + 1.4 * fs + tick + 1.4 * fs;
  const double frame_height = H - top - bottom;
  const int value_count = std::max(2, static_cast<int>(frame_height / (3.5 * fs)));

  Ticks value_ticks[2];
  for (const Axis a : {Axis::kVoltage, Axis::kCurrent}) {
    const int i = a == Axis::kVoltage ? 0 : 1;
    if (!has[i]) continue;
    const std::optional<Range>& given = a == Axis::kVoltage ? p.voltage : p.current;
    if (given) {
      if (!finite(*given) || !(given->upper > given->lower)) {
        error = std::string("the ") + (i == 0 ? "voltage" : "current") + " range is empty";
        return false;
      }
      value_ticks[i] = ticks_within(*given, value_count);
    } else {
      double lo, hi;
      if (!value_span(p, a, g.time, lo, hi)) lo = hi = 0;
      value_ticks[i] = ticks_around(lo, hi, value_count);
    }
    (a == Axis::kVoltage ? g.voltage : g.current) = value_ticks[i].range;
  }
  const Ticks& left_ticks = value_ticks[left_axis == Axis::kVoltage ? 0 : 1];

  auto widest = [&](const Ticks& t) {
    double w = 0;
    for (double v : t.at) w = std::max(w, text_width(t.label(v), fs, false));
    return w;
  };
  const double left_labels = widest(left_ticks);
  const double right_labels = right_axis ? widest(value_ticks[1]) : 0;

  // The legend: one row per curve, in columns as the height allows.
  double label_width = 0;
  for (const Curve& c : p.curves) label_width = std::max(label_width, text_width(c.name, fs, false));
  const double row = 1.5 * fs;
  const double sample = 2.6 * fs;
  const int rows = std::max(1, static_cast<int>((frame_height - 0.4 * fs) / row));
  const int columns = (static_cast<int>(p.curves.size()) + rows - 1) / rows;
  const double column_width = sample + 0.6 * fs + label_width + fs;
  const double legend_width = columns * column_width;

  const double left = pad + 1.4 * fs + left_labels + tick + 0.4 * fs;
  const double right_margin = (right_axis ? tick + 0.4 * fs + right_labels + 1.6 * fs : 0.8 * fs) + legend_width + pad;
  g.frame = {crisp(left), crisp(top), crisp(W - right_margin), crisp(H - bottom)};
  s.frame = g.frame;
  const Box& f = g.frame;
  if (f.right - f.left < 4 * fs || f.bottom - f.top < 4 * fs) {
    error = "the picture is too small for its labels and legend";
    return false;
  }
  const Ticks time_ticks = ticks_within(g.time, std::max(2, static_cast<int>((f.right - f.left) / (7 * fs))));

  // Grid, frame, ticks.
  auto line = [&](std::vector<double> xy, Rgb colour) { s.lines.push_back({std::move(xy), colour, thin, {}}); };
  auto on_edge = [](double v, double a, double b) { return std::fabs(v - a) < 1 || std::fabs(v - b) < 1; };
  for (double t : time_ticks.at) {
    const double x = crisp(g.x(t));
    if (!on_edge(x, f.left, f.right)) line({x, f.top, x, f.bottom}, kGrid);
  }
  for (double v : left_ticks.at) {
    const double y = crisp(g.y(left_axis, v));
    if (!on_edge(y, f.top, f.bottom)) line({f.left, y, f.right, y}, kGrid);
  }
  line({f.left, f.top, f.right, f.top, f.right, f.bottom, f.left, f.bottom, f.left, f.top}, kFrame);

  auto text = [&](std::string t, double x, double y, Anchor a, double size = 0, bool bold = false,
                  bool upright = false) {
    s.labels.push_back({std::move(t), x, y, size > 0 ? size : fs, a, bold, upright, kText});
  };
  const double baseline_shift = 0.36 * fs;  // from a label's middle to its baseline
  for (double t : time_ticks.at) {
    const double x = crisp(g.x(t));
    line({x, f.bottom, x, f.bottom + tick}, kFrame);
    text(time_ticks.label(t), x, f.bottom + tick + 1.1 * fs, Anchor::kMiddle);
  }
  text("Time (" + time_ticks.prefix + "s)", (f.left + f.right) / 2, H - pad, Anchor::kMiddle);
  for (double v : left_ticks.at) {
    const double y = crisp(g.y(left_axis, v));
    line({f.left - tick, y, f.left, y}, kFrame);
    text(left_ticks.label(v), f.left - tick - 0.3 * fs, y + baseline_shift, Anchor::kEnd);
  }
  text(std::string(axis_name(left_axis)) + " (" + left_ticks.prefix + unit_of(left_axis) + ")", pad + fs,
       (f.top + f.bottom) / 2, Anchor::kMiddle, 0, false, true);
  if (right_axis) {
    const Ticks& rt = value_ticks[1];
    for (double v : rt.at) {
      const double y = crisp(g.y(Axis::kCurrent, v));
      line({f.right, y, f.right + tick, y}, kFrame);
      text(rt.label(v), f.right + tick + 0.3 * fs, y + baseline_shift, Anchor::kStart);
    }
    text("Current (" + rt.prefix + "A)", f.right + tick + 0.4 * fs + right_labels + 1.3 * fs, (f.top + f.bottom) / 2,
         Anchor::kMiddle, 0, false, true);
  }
  if (!p.title.empty()) text(p.title, W / 2, pad + title_size, Anchor::kMiddle, title_size, true);

  // The legend and the curves.
  const double legend_left = W - pad - legend_width;
  g.legend = {legend_left, f.top, W - pad, f.top + 0.2 * fs + std::min<double>(rows, p.curves.size()) * row};
  for (std::size_t k = 0; k < p.curves.size(); ++k) {
    const Curve& c = p.curves[k];
    const int i = static_cast<int>(k);
    const Line style{{}, curve_colour(i), curve_width, dash_of(i % kStyles, curve_width)};
    const double x = legend_left + (i / rows) * column_width;
    const double y = f.top + 0.2 * fs + (i % rows + 0.5) * row;
    Line swatch = style;
    swatch.xy = {x, y, x + sample, y};
    s.lines.push_back(std::move(swatch));
    text(c.name, x + sample + 0.6 * fs, y + baseline_shift, Anchor::kStart);
    add_curve(c, g, style, s.curves);
  }
  return true;
}

bool picture_geometry(const Picture& picture, Geometry& geometry, std::string& error) {
  Scene scene;
  return lay_out(picture, cairo_text_width(), scene, geometry, error);
}

}  // namespace report
