// The HP-GL stream byte for byte: two small plots against the golden
// streams written out by hand from the sheet layout, the handshake
// before the commands that take one, the number forms, the character
// writer, the curve line types and the coordinate limit.
#include "plotter/hpgl_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace plotter::hpgl {
namespace {

const std::string kEol = "\r\n";
const std::string kT = "\x03";  // the label terminator

// A loaded store of `curves` curves of the points given curve after curve.
struct Plot {
  PlotScale scale;
  PointStore store;
  std::string title = std::string(76, ' ');

  Plot(PlotLimits limits, int curves, std::vector<float> times, std::vector<float> values) {
    EXPECT_TRUE(scale_axes(limits, scale));
    const int points = static_cast<int>(times.size()) / curves;
    store.assign(curves, points, std::move(times), std::move(values));
  }
  std::string stream(const std::string& mark = "") const {
    MemorySink sink;
    sink.handshake_mark = mark;
    EXPECT_TRUE(write_plot(sink, scale, store, title));
    return sink.text;
  }
};

TEST(NumberForms, PlainNumbersAndCoordinates) {
  EXPECT_EQ(number(250), " 250 ");
  EXPECT_EQ(number(-1200), "-1200 ");
  EXPECT_EQ(number(0), " 0 ");
  EXPECT_EQ(coordinates(-1000, 1000), "PA  -1000.000,   1000.000; " + kEol);
  EXPECT_EQ(coordinates(1.5, -0.25, Pen::kDown), "PA      1.500,     -0.250; PD; " + kEol);
  EXPECT_EQ(coordinates(-32000, 32000, Pen::kUp), "PA -32000.000,  32000.000; PU; " + kEol);
  EXPECT_EQ(coordinates(-0.0004, -1e-12), "PA      0.000,      0.000; " + kEol) << "no sign on a zero";
  EXPECT_EQ(coordinates(2.0 / 3, -1115.3846), "PA      0.667,  -1115.385; " + kEol);
  const ScalingWindow w = scaling_window();
  EXPECT_EQ(w.sx1, -1200);
  EXPECT_EQ(w.sx2, 1000);
  EXPECT_EQ(w.sy1, -1116);
  EXPECT_EQ(w.sy2, 1192);
  EXPECT_EQ(park_command(), "PA-1200 ,-1116 ;SP0;IN;" + kEol);
}

TEST(CharacterWriter, PrintableLabelsAndUserDefinedCharacters) {
  EXPECT_EQ(label_character('t'), "LBt" + kT);
  EXPECT_EQ(label_character(' '), "LB " + kT);
  EXPECT_EQ(label_character(127), "LB\x7f" + kT);
  EXPECT_EQ(label_character(31), "LB " + kT);
  EXPECT_EQ(label_character(128), "LB " + kT);
  EXPECT_EQ(label_character(255), "LB " + kT);
  const struct {
    std::uint8_t code;
    const char* command;
  } defined[] = {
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
  for (const auto& d : defined) EXPECT_EQ(label_character(d.code), d.command) << int(d.code);
}

// The whole stream of two plots against golden files (tests/data/), which
// were written out by hand from the sheet layout.  In user units the axes
// box runs from -1000 to 1000, a character column is w = 25 and a line
// h = 2000 / 52: the time label stands at (1000 - 6 w, -1000 - 3 h), the
// time values at -1000 - 1.5 h (the upper at 1000 - 7 w, the step at
// -1000 + 15 w, the lower at -1000 - 2 w), the title at (-1000 + 3 w,
// 1000 + 2.5 h), the value label at (-1000 - 6.5 w, 1000 + 0.5 h) and the
// value values at x = -1000 - 7.5 w (the upper at 1000 - h, the step at
// -1000 + 15 h, "/div" at -1000 + 13.5 h, the lower at -1000).  A label's
// characters run on into the line type that follows them.
std::string golden(const std::string& name) {
  std::ifstream in(std::string(SURGE_SOURCE_DIR "/plotter/hpgl/tests/data/") + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// 0 to 3 s in steps of 0.5 s, -1 to 2 V in steps of 0.5 V: six divisions
// on both axes, the grid lines at -666.667, -333.333, 0, 333.333 and
// 666.667 user units.  One curve of four points.
TEST(HpglStream, OneCurveByteForByte) {
  const Plot plot({{0, 3}, {-1, 2}}, 1, {0, 1, 2, 3}, {0, 2, -1, 1});
  EXPECT_EQ(plot.stream(), golden("one_curve.hpgl"));
}

// Which commands wait for the handshake: every one but the label's
// position, the grid lines' ends, the line types of the grid and the
// curves, the clipping window, "PU;" and "IW;".
//
// The clipping window is set with scaling off ("SC;" before it, the
// scaling again after it): a plotter of the first HP-GL takes the window
// in plotter units whatever the scaling, HP-GL/2 takes it in the units of
// the moment, so only this way both clip to the axes box.
TEST(HpglStream, HandshakeBeforeTheMarkedCommands) {
  const Plot plot({{0, 3}, {-1, 2}}, 1, {0, 1, 2, 3}, {0, 2, -1, 1});
  const std::string s = plot.stream("[H]");
  std::vector<std::string> got;
  for (std::size_t at = 0; at < s.size();) {
    const std::size_t end = s.find(kEol, at);
    got.push_back(s.substr(at, end - at));
    at = end + kEol.size();
  }
  auto expect_line = [&](std::size_t i, const std::string& want) {
    ASSERT_LT(i, got.size());
    EXPECT_EQ(got[i], want) << "line " << i;
  };
  expect_line(0, "[H]IN;SP1;IP 250  279  10250  7479 ;");
  expect_line(1, "[H]SC-1200 , 1000 ,-1116 , 1192 ;");
  expect_line(2, "[H]VS 10 ;");
  for (std::size_t i = 3; i <= 7; ++i) EXPECT_EQ(got[i].substr(0, 5), "[H]PA") << "frame line " << i;
  expect_line(8, "[H]DI1,0; ");
  expect_line(9, "PA    850.000,  -1115.385; ");
  expect_line(10,
              "[H]LBt" + kT + "[H]LB " + kT + "[H]LB[" + kT + "[H]LB " + kT + "[H]LBs" + kT + "[H]LB]" + kT + "LT2,2;");
  expect_line(11, "[H]PA   -666.667,  -1000.000; PD; ");
  expect_line(12, "PA   -666.667,   1000.000; PU; ");
  expect_line(21, "[H]PA    825.000,  -1057.692; ");
  expect_line(22, "LB  3.000" + kT);
  expect_line(27, "[H]PA   -925.000,   1096.154; ");
  expect_line(29, "[H]PA  -1162.500,   1019.231; ");
  expect_line(30,
              "[H]LBv" + kT + "[H]LB " + kT + "[H]LB[" + kT + "[H]LB " + kT + "[H]LBV" + kT + "[H]LB]" + kT + "LT2,2;");
  expect_line(31, "[H]PA  -1000.000,   -666.667; PD; ");
  expect_line(32, "PA   1000.000,   -666.667; PU; ");
  expect_line(47, "[H]PA  -1187.500,  -1000.000; ");
  expect_line(49, "[H]LT;");
  expect_line(50, "SC;");
  expect_line(51, "IW 1159 , 639 , 10250 , 6879 ;");
  expect_line(52, "SC-1200 , 1000 ,-1116 , 1192 ;");
  expect_line(53, "LT;");
  expect_line(54, "[H]PA-1200 ,-1116 ;");
  for (std::size_t i = 55; i <= 59; ++i) EXPECT_EQ(got[i].substr(0, 5), "[H]PA") << "curve line " << i;
  expect_line(60, "PU;");
  expect_line(61, "IW;");
  expect_line(62, "[H]PA-1200 ,-1116 ;SP0;IN;");
  EXPECT_EQ(got.size(), 63u);
}

// 0 to 3 us, 0 to 3 V, three curves of three points and a title: the
// micro sign through its user-defined character, the curve line types
// solid, 6 and 5.
TEST(HpglStream, ThreeCurvesMicroPrefixAndTitleByteForByte) {
  Plot plot({{0, 3e-6f}, {0, 3}}, 3, {0, 1.5e-6f, 3e-6f, 0, 1.5e-6f, 3e-6f, 0, 1.5e-6f, 3e-6f},
            {0, 3, 0, 1.5f, 1.5f, 1.5f, 3, 0, 3});
  plot.title.replace(0, 20, "Surge at the far end");
  ASSERT_EQ(plot.scale.time_label, "t [\xe6s]");
  EXPECT_EQ(plot.stream(), golden("three_curves.hpgl"));
}

std::vector<std::string> curve_lines(const std::string& s) {
  const std::size_t from = s.find("PA-1200 ,-1116 ;" + kEol);
  const std::size_t to = s.find("PU;" + kEol, from);
  std::vector<std::string> out;
  for (std::size_t at = s.find(kEol, from) + 2; at < to;) {
    const std::size_t end = s.find(kEol, at);
    out.push_back(s.substr(at, end - at));
    at = end + 2;
  }
  return out;
}

TEST(HpglStream, AHundredPointCurveSendsAHundredAndOneCoordinates) {
  std::vector<float> t, v;
  for (int i = 0; i < 100; ++i) {
    t.push_back(static_cast<float>(i));
    v.push_back(static_cast<float>(i % 10));
  }
  const Plot plot({{0, 99}, {0, 9}}, 1, t, v);
  const std::vector<std::string> got = curve_lines(plot.stream());
  ASSERT_EQ(got.size(), 101u);
  EXPECT_EQ(got[0].substr(got[0].size() - 4), "PD; ");
  EXPECT_EQ(got[1], got[0].substr(0, got[1].size()));
  for (std::size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i].substr(got[i].size() - 2), "; ") << i;
}

TEST(HpglStream, PointsFarOutsideAreClippedAtTheFrameAndEightCurvesCycleLineTypes) {
  // 0 to 10 on both axes (span 10): 50 spans away is 500 user units, and
  // beyond the limit of 32000; what lies outside the frame is not sent.
  std::vector<float> t, v;
  const float far[][2] = {{5, 5}, {505, 5}, {-495, 5}, {5, 505}, {5, -495}};
  for (int k = 0; k < 8; ++k)
    for (const auto& p : far) {
      t.push_back(p[0]);
      v.push_back(p[1]);
    }
  const Plot plot({{0, 10}, {0, 10}}, 8, t, v);
  const std::string s = plot.stream();
  const std::vector<std::string> want_curve = {
      "PA      0.000,      0.000; PD; ",  // the first point
      "PA      0.000,      0.000; ",      // and again
      "PA   1000.000,      0.000; PU; ",  // to the right, out of the frame
      "PA   1000.000,      0.000; PD; ",  // back in from the right
      "PA  -1000.000,      0.000; PU; ",  // and out to the left
      // from the left to the top: outside all the way
      "PA      0.000,   1000.000; PD; ",  // top to bottom through the frame
      "PA      0.000,  -1000.000; PU; ",
  };
  EXPECT_EQ(curve_lines(s), want_curve);

  std::vector<std::string> types;
  for (std::size_t at = s.find("IW 1159"); (at = s.find("PU;" + kEol, at)) != std::string::npos; at += 5) {
    const std::size_t next = at + 5;
    const std::size_t end = s.find(kEol, next);
    types.push_back(s.substr(next, end - next));
  }
  const std::vector<std::string> want = {"LT 6 ;", "LT 5 ;", "LT 4 ;", "LT 3 ;", "LT 2 ;", "LT 1 ;", "LT;", "IW;"};
  EXPECT_EQ(types, want);
}

// The pen of a plotter that follows the curve commands: the segments it
// draws, in user units.
struct Segment {
  double x0, y0, x1, y1;
};
std::vector<Segment> drawn(const std::string& stream) {
  std::vector<Segment> out;
  bool down = false;
  double x = 0, y = 0;
  std::size_t at = stream.find("IW 1159");
  for (std::size_t end; (end = stream.find(kEol, at)) != std::string::npos; at = end + 2) {
    const std::string l = stream.substr(at, end - at);
    double nx, ny;
    if (std::sscanf(l.c_str(), "PA %lf, %lf;", &nx, &ny) == 2) {
      if (down) out.push_back({x, y, nx, ny});
      x = nx;
      y = ny;
      if (l.find("PD;") != std::string::npos) down = true;
      if (l.find("PU;") != std::string::npos) down = false;
    } else if (l.rfind("PA", 0) == 0 || l == "PU;") {
      down = false;  // the pen-up move to the corner, the end of a curve
    }
  }
  return out;
}

// A zoom that cuts the curves: what the stream draws lies in the frame and
// is the part of each curve in it (measured along the curve by samples).
TEST(HpglStream, ACutCurveIsDrawnAsFarAsItLiesInTheFrame) {
  std::vector<float> t, v;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 200; ++i) {
      t.push_back(static_cast<float>(i));
      v.push_back(static_cast<float>((k + 1) * 3 * std::sin(i * 0.05 * (k + 1)) + (k == 2 ? 1e6 * (i == 100) : 0)));
    }
  // The middle of the time axis and a narrow band of values.
  const Plot plot({{50, 150}, {-2, 2}}, 3, t, v);
  const std::vector<Segment> pen = drawn(plot.stream());
  double pen_length = 0;
  for (const Segment& g : pen) {
    for (double c : {g.x0, g.y0, g.x1, g.y1}) EXPECT_LE(std::fabs(c), 1000.0005);
    pen_length += std::hypot(g.x1 - g.x0, g.y1 - g.y0);
  }
  auto user = [](const AxisScale& a, double value) {
    return std::clamp((value - (a.lower + a.upper) / 2.0) * 2000 / (a.upper - a.lower), -kCoordinateLimit,
                      kCoordinateLimit);
  };
  double inside_length = 0;
  for (int k = 0; k < 3; ++k)
    for (int i = 1; i < 200; ++i) {
      const std::size_t a = static_cast<std::size_t>(k * 200 + i - 1);
      const double x0 = user(plot.scale.time, t[a]), y0 = user(plot.scale.value, v[a]);
      const double x1 = user(plot.scale.time, t[a + 1]), y1 = user(plot.scale.value, v[a + 1]);
      // The frame is convex: the part inside is one piece, found from a
      // sample in it by halving towards both ends.
      auto inside = [&](double f) {
        return std::fabs(x0 + f * (x1 - x0)) <= 1000 && std::fabs(y0 + f * (y1 - y0)) <= 1000;
      };
      double found = -1;
      for (int n = 0; n <= 4096 && found < 0; ++n)
        if (inside(n / 4096.0)) found = n / 4096.0;
      if (found < 0) continue;
      double ends[2];
      for (int side = 0; side < 2; ++side) {
        double in = found, out = side;
        if (inside(out)) {
          ends[side] = out;
          continue;
        }
        for (int halving = 0; halving < 60; ++halving) {
          const double mid = (in + out) / 2;
          (inside(mid) ? in : out) = mid;
        }
        ends[side] = in;
      }
      inside_length += std::hypot(x1 - x0, y1 - y0) * (ends[1] - ends[0]);
    }
  ASSERT_GT(inside_length, 4000);
  EXPECT_NEAR(pen_length, inside_length, 0.01);
}

// A sink that refuses after a number of handshakes.
class RefusingSink : public MemorySink {
 public:
  explicit RefusingSink(int allowed) : allowed_(allowed) {}
  bool handshake() override { return MemorySink::handshake() && handshakes <= allowed_; }

 private:
  int allowed_;
};

TEST(HpglStream, ARefusalEndsTheStreamThere) {
  const Plot plot({{0, 3}, {-1, 2}}, 1, {0, 1, 2, 3}, {0, 2, -1, 1});
  RefusingSink sink(3);
  EXPECT_FALSE(write_plot(sink, plot.scale, plot.store, plot.title));
  EXPECT_EQ(sink.handshakes, 4);
  EXPECT_EQ(sink.text,
            "IN;SP1;IP 250  279  10250  7479 ;" + kEol + "SC-1200 , 1000 ,-1116 , 1192 ;" + kEol + "VS 10 ;" + kEol);
}

}  // namespace
}  // namespace plotter::hpgl
