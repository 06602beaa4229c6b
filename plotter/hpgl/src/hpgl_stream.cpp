#include "plotter/hpgl_stream.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace plotter::hpgl {

namespace {

// The sheet in plotter units: the corner P1, the corner P2 and the axes
// box within them.  The sheet has 88 character columns and 60 lines; the
// axes box leaves 8 columns on the left and 3 lines below, 5 above.
constexpr int kP1x = 250, kP1y = 279, kP2x = 10250, kP2y = 7479;
constexpr int kBoxLeft = 1159, kBoxBottom = 639, kBoxRight = 10250, kBoxTop = 6879;
constexpr int kLabelSize = 10;  // of "VS": the pen speed

// One character cell in user units: 2000 over the 80 columns and the 52
// lines inside the margins.
constexpr double kW = 2000.0 / 80;
constexpr double kH = 2000.0 / 52;
constexpr int kLeftColumns = 8, kBottomLines = 3, kTopLines = 5;

constexpr int kCurveLineTypes = 7;

// The user-defined characters for the label characters that HP-GL's
// character set does not have: pen moves in character-grid units, 99 pen
// down, -99 pen up.
struct DefinedCharacter {
  std::uint8_t code;
  const char* command;
};
constexpr DefinedCharacter kDefined[] = {
    {229,
     "UC1.5,0,99,-1,1,-0.5,1,0,1,0.5,1,1,1,-0.5,1,3,0,-99,-2.5,-1,99,1,0,1,-1,0.5,-1,0,-1,-0.5,-1,-1,-1,-1,0,-99,0,6,"
     "99,2.5,0,-99;"},
    {230, "UC0,-2,99,1,8,0,-4,0.5,-2,1.5,0,0.5,1,0.5,5,0,-6,-99;"},
    {233, "UC1.5,0,99,-1,1,-0.5,1,0,4,0.5,1,1,1,1,0,1,-1,0.5,-1,0,-4,-0.5,-1,-1,-1,-1,0,-99,-1.5,4,99,4,0,-99;"},
    {234, "UC99,1.5,0,0,3,-1,1,-0.5,1,0,1,0.5,1,1,1,1,0,1,-1,0.5,-1,0,-1,-0.5,-1,-1,-1,0,-3,1.5,0,-99;"},
    {237, "UC1.5,0,99,-1,1,-0.5,1,0,2,0.5,1,1,1,1,0,1,-1,0.4,-1,0,-2,-0.5,-1,-1,-1,-1,0,-99,-1.5,0,99,4,6,-99;"},
    {239, "UC99,2.1,3.1,-99,-2.1,4.9,99,0.5,0,3.5,-8,-99;"},
    {248, "UC1.5,4,99,-0.5,1,0,2,0.5,1,1,0,0.5,-1,0,-2,-0.5,-1,-1,0,-99;"},
    {251, "UC0,3,99,2,-3,0,8,2,0,-99;"},
    {253, "UC1,7,99,0.5,1,1,0,0.5,-1,0,-1,-2,-2,2,0,-99;"},
};

// A coordinate of one axis in user units.
double user(const AxisScale& a, double value) {
  const double lower = a.lower, upper = a.upper;
  return (value - (lower + upper) / 2) * 2000 / (upper - lower);
}

double limited(double x) {
  if (x > kCoordinateLimit) return kCoordinateLimit;
  if (!(x >= -kCoordinateLimit)) return -kCoordinateLimit;  // and a point that is no number
  return x;
}

std::string line(std::string_view text) {
  std::string s(text);
  s += kEndOfLine;
  return s;
}

std::string label(std::string_view text) {
  std::string s = "LB";
  s += text;
  s += kLabelTerminator;
  s += kEndOfLine;
  return s;
}

// The stream with the sink's refusals carried along: once the sink has
// refused, nothing more is sent.
class Stream {
 public:
  explicit Stream(Sink& sink) : sink_(sink) {}
  bool ok() const { return ok_; }
  // A command after the handshake.
  Stream& h(std::string_view text) {
    ok_ = ok_ && sink_.handshake();
    return send(text);
  }
  Stream& send(std::string_view text) {
    ok_ = ok_ && sink_.send(text);
    return *this;
  }

 private:
  Sink& sink_;
  bool ok_ = true;
};

void axis_label(Stream& s, std::string_view text) {
  for (char c : text) s.h(label_character(static_cast<std::uint8_t>(c)));
}

// A point of a curve in user units.
struct Point {
  double x, y;
};

// The frame in user units.  A point counts as in it within the last
// decimal written, so that a curve on the frame's edge (a plateau at the
// upper limit) is sent as it is.
constexpr double kFrame = 1000;
constexpr double kFrameTolerance = 0.0005;
constexpr double kFrameEdge = kFrame + kFrameTolerance;

bool in_frame(Point p) { return std::fabs(p.x) <= kFrameEdge && std::fabs(p.y) <= kFrameEdge; }

// The part of the segment from a to b that lies in the frame, as the
// fractions t0 <= t1 of the way from a; false when none of it does, or
// only a single point.
bool clip_to_frame(Point a, Point b, double& t0, double& t1) {
  t0 = 0;
  t1 = 1;
  const double d[2] = {b.x - a.x, b.y - a.y};
  const double from[2] = {a.x, a.y};
  for (int axis = 0; axis < 2; ++axis) {
    // -edge <= from + t d <= edge
    for (double side : {-1.0, 1.0}) {
      const double q = kFrameEdge - side * from[axis];  // room to this side
      const double p = side * d[axis];
      if (p == 0) {
        if (q < 0) return false;
        continue;
      }
      const double r = q / p;
      if (p < 0)
        t0 = std::max(t0, r);
      else
        t1 = std::min(t1, r);
    }
  }
  return t0 < t1;
}

// A point on the way from a to b, put on the frame's edge where the
// tolerance left it just outside.
Point along(Point a, Point b, double f) {
  auto on_frame = [](double c) { return std::clamp(c, -kFrame, kFrame); };
  return Point{on_frame(a.x + f * (b.x - a.x)), on_frame(a.y + f * (b.y - a.y))};
}

// Sends the segment from a to b as far as it lies in the frame, the pen
// down at a when `down`: the pen goes down where the segment comes into
// the frame and up where it leaves.  Whether the pen is down at b.
bool send_segment(Stream& s, Point a, Point b, bool down) {
  if (down && in_frame(b)) {
    s.h(coordinates(b.x, b.y));
    return true;
  }
  double t0, t1;
  if (!clip_to_frame(a, b, t0, t1)) {
    if (down) s.send(line("PU;"));
    return false;
  }
  if (!down) {
    const Point in = along(a, b, t0);
    s.h(coordinates(in.x, in.y, Pen::kDown));
  }
  if (in_frame(b)) {
    s.h(coordinates(b.x, b.y));
    return true;
  }
  const Point out = along(a, b, t1);
  s.h(coordinates(out.x, out.y, Pen::kUp));
  return false;
}

}  // namespace

ScalingWindow scaling_window() {
  return ScalingWindow{static_cast<int>(std::floor(-1000 - kLeftColumns * kW)), static_cast<int>(std::floor(1000.0)),
                       static_cast<int>(std::floor(-1000 - kBottomLines * kH)),
                       static_cast<int>(std::floor(1000 + kTopLines * kH))};
}

std::string number(long n) {
  std::string s = n < 0 ? "" : " ";
  s += std::to_string(n);
  s += ' ';
  return s;
}

std::string coordinates(double x, double y, Pen pen) {
  // A coordinate that rounds to 0 is written without its sign.
  if (std::fabs(x) < 0.0005) x = 0;
  if (std::fabs(y) < 0.0005) y = 0;
  char buf[64];
  const char* after = "";
  if (pen == Pen::kDown) after = "PD; ";
  if (pen == Pen::kUp) after = "PU; ";
  std::snprintf(buf, sizeof buf, "PA %10.3f, %10.3f; %s", x, y, after);
  return line(buf);
}

std::string label_character(std::uint8_t code) {
  for (const DefinedCharacter& d : kDefined)
    if (d.code == code) return d.command;
  std::string s = "LB";
  s += code >= 32 && code <= 127 ? static_cast<char>(code) : ' ';
  s += kLabelTerminator;
  return s;
}

std::string park_command() {
  const ScalingWindow w = scaling_window();
  return line("PA" + number(w.sx1) + "," + number(w.sy1) + ";SP0;IN;");
}

bool write_plot(Sink& sink, const PlotScale& scale, const PointStore& points, std::string_view title) {
  const AxisScale& t = scale.time;
  const AxisScale& v = scale.value;
  const ScalingWindow win = scaling_window();
  Stream s(sink);

  s.h(line("IN;SP1;IP" + number(kP1x) + number(kP1y) + number(kP2x) + number(kP2y) + ";"));
  const std::string scaling =
      line("SC" + number(win.sx1) + "," + number(win.sx2) + "," + number(win.sy1) + "," + number(win.sy2) + ";");
  s.h(scaling);
  s.h(line("VS" + number(kLabelSize) + ";"));

  // The frame.
  s.h(coordinates(-1000, -1000, Pen::kDown));
  s.h(coordinates(1000, -1000));
  s.h(coordinates(1000, 1000));
  s.h(coordinates(-1000, 1000));
  s.h(coordinates(-1000, -1000, Pen::kUp));

  // The time axis: its label right-aligned under the frame, the grid, the
  // upper limit, the grid step and the lower limit.
  s.h(line("DI1,0; "));
  s.send(coordinates(1000 - static_cast<double>(scale.time_label.size()) * kW, -1000 - 3 * kH));
  axis_label(s, scale.time_label);
  s.send(line("LT2,2;"));
  for (int i = 1; i < t.divisions; ++i) {
    const double x = user(t, static_cast<double>(t.lower) + i * static_cast<double>(t.step));
    s.h(coordinates(x, -1000, Pen::kDown));
    s.send(coordinates(x, 1000, Pen::kUp));
  }
  const double values_y = -1000 - 1.5 * kH;
  s.h(coordinates(1000 - 7 * kW, values_y)).send(label(format_axis_value(t, t.upper)));
  s.h(coordinates(-1000 + 15 * kW, values_y)).send(label(format_axis_value(t, t.step) + "/div"));
  s.h(coordinates(-1000 - 2 * kW, values_y)).send(label(format_axis_value(t, t.lower)));

  s.h(coordinates(-1000 + 3 * kW, 1000 + 2.5 * kH)).send(label(title));

  // The value axis: its label above the frame, the grid, the upper limit,
  // the grid step and the lower limit.
  s.h(coordinates(-1000 - 6.5 * kW, 1000 + 0.5 * kH));
  axis_label(s, scale.value_label);
  s.send(line("LT2,2;"));
  for (int i = 1; i < v.divisions; ++i) {
    const double y = user(v, static_cast<double>(v.lower) + i * static_cast<double>(v.step));
    s.h(coordinates(-1000, y, Pen::kDown));
    s.send(coordinates(1000, y, Pen::kUp));
  }
  const double values_x = -1000 - 7.5 * kW;
  s.h(coordinates(values_x, 1000 - kH)).send(label(format_axis_value(v, v.upper)));
  s.h(coordinates(values_x, -1000 + 15 * kH)).send(label(format_axis_value(v, v.step)));
  s.h(coordinates(values_x, -1000 + 13.5 * kH)).send(label("   /div"));
  s.h(coordinates(values_x, -1000)).send(label(format_axis_value(v, v.lower)));

  // The curves, clipped to the axes box.  The window is in plotter units;
  // HP-GL/2 readers take its numbers in user units while scaling is on,
  // so scaling is off while it is set: the same window for both.
  s.h(line("LT;"));
  s.send(line("SC;"));
  s.send(
      line("IW" + number(kBoxLeft) + "," + number(kBoxBottom) + "," + number(kBoxRight) + "," + number(kBoxTop) + ";"));
  s.send(scaling);
  const std::string corner = line("PA" + number(win.sx1) + "," + number(win.sy1) + ";");
  for (int k = 1; k <= points.curves() && s.ok(); ++k) {
    const int m = (k - 1) % kCurveLineTypes;
    s.send(m == 0 ? line("LT;") : line("LT" + number(kCurveLineTypes - m) + ";"));
    s.h(corner);
    // The first point with the pen down, then every point, the first one
    // again included: each segment as far as it lies in the frame.
    Point previous{};
    bool down = false;
    for (int j = 0; j <= points.points() && s.ok(); ++j) {
      const std::size_t i = points.index(k, j == 0 ? 1 : j);
      const Point p{limited(user(t, points.time(i))), limited(user(v, points.value(i)))};
      if (j == 0) {
        down = in_frame(p);
        if (down) s.h(coordinates(p.x, p.y, Pen::kDown));
      } else {
        down = send_segment(s, previous, p, down);
      }
      previous = p;
    }
    s.send(line("PU;"));
  }

  s.send(line("IW;"));
  s.h(park_command());
  return s.ok();
}

}  // namespace plotter::hpgl
