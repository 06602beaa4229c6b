// Report pictures: the axes' round ticks and prefixes, headroom, the
// curves kept in the frame, the pixels of the PNG where the data put them,
// the SVG's text as text, and what cannot be drawn.
#include "report/picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "axis.h"
#include "pixels.h"
#include "scene.h"

namespace {

using report::Axis;
using report::Curve;
using report::Picture;
using report::Range;

// A curve of `n` points over 0..span seconds.
Curve curve(const std::string& name, Axis axis, double span, int n, double (*f)(double)) {
  // f gets the fraction of the span, 0 to 1, not seconds, so one shape serves any span. n must be
  // at least 2, as the step divides by n - 1.
  Curve c{name, axis, {}, {}};
  for (int k = 0; k < n; ++k) {
    const double t = span * k / (n - 1);
    c.t.push_back(t);
    c.y.push_back(f(t / span));
  }
  return c;
}

double step_up(double x) { return x < 0.1 ? 10 * x : 1.0; }       // a ramp onto a plateau at 1
double dip(double x) { return -0.4 * std::sin(3.14159265 * x); }  // down to -0.4 and back
double wave(double x) { return 0.3 * std::sin(12 * x) + 0.2; }    // between -0.1 and 0.5
double milliamps(double x) { return 0.02 * x - 0.005; }           // -5 mA .. 15 mA

// All three curves are voltages, so the picture has no current axis unless a test adds one. The
// title holds the characters that SVG must escape.
Picture three_voltages() {
  Picture p;
  p.title = "Three curves & a <title>";
  p.curves = {curve("v1 end 1", Axis::kVoltage, 40e-9, 400, step_up),
              curve("v2 end 1", Axis::kVoltage, 40e-9, 400, dip), curve("v1 end 2", Axis::kVoltage, 40e-9, 400, wave)};
  return p;
}

TEST(Axis, RoundTicksWithPrefixes) {
  struct Case {
    const char* what;
    report::Ticks ticks;
    double lower, upper, step;
    const char* prefix;
    std::vector<std::string> labels;  // of the first ticks
  };
  // ticks_within must keep the window given, even off the grid: from 2 ns the first tick is 5 ns.
  // ticks_around must widen the data to whole steps with room to spare: 0.536 would fit below
  // 0.55, but 0.6 is expected. All-zero data still needs a range of some height. Labels share
  // their number of decimals ("4.990"), and the minus is U+2212, not a hyphen.
  const Case cases[] = {
      {"a window kept", report::ticks_within({0, 4e-8}, 8), 0, 4e-8, 5e-9, "n", {"0", "5", "10", "15"}},
      {"a window off the grid", report::ticks_within({2e-9, 3.7e-8}, 8), 2e-9, 3.7e-8, 5e-9, "n", {"5", "10"}},
      {"microseconds", report::ticks_within({0, 2e-6}, 5), 0, 2e-6, 5e-7, "\u00b5", {"0.0", "0.5", "1.0"}},
      {"millivolts around", report::ticks_around(-0.0125, 0.536, 12), -0.05, 0.6, 0.05, "m", {"\u221250", "0", "50"}},
      {"a narrow range", report::ticks_around(4.99, 5.01, 8), 4.985, 5.015, 0.005, "", {"4.985", "4.990"}},
      {"zero throughout", report::ticks_around(0, 0, 8), -1.5, 1.5, 0.5, "", {"\u22121.5", "\u22121.0"}},
      {"negative", report::ticks_around(-3, -2, 5), -3.5, -1.5, 0.5, "", {"\u22123.5", "\u22123.0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(c.ticks.range.lower, c.lower, 1e-12 * std::max(1.0, std::fabs(c.lower)) + std::fabs(c.step) * 1e-9);
    // The allowance follows the step, because the cases run from nanoseconds to whole units and no
    // fixed one would suit both.
    EXPECT_NEAR(c.ticks.range.upper, c.upper, std::fabs(c.step) * 1e-9);
    EXPECT_NEAR(c.ticks.step, c.step, c.step * 1e-9);
    EXPECT_EQ(c.ticks.prefix, c.prefix);
    // Fatal, because the loop below indexes the ticks by the labels' count.
    ASSERT_GE(c.ticks.at.size(), c.labels.size());
    for (std::size_t k = 0; k < c.labels.size(); ++k) EXPECT_EQ(c.ticks.label(c.ticks.at[k]), c.labels[k]) << k;
    // A tick on the end of the range may miss it by rounding, hence a millionth of a step either
    // way.
    for (double t : c.ticks.at) {
      EXPECT_GE(t, c.ticks.range.lower - c.step * 1e-6);
      EXPECT_LE(t, c.ticks.range.upper + c.step * 1e-6);
    }
  }
}

TEST(Layout, HeadroomAboveAndBelowTheCurves) {
  // A plateau at 1 V and a dip to -0.4 V never lie on the frame.
  report::Geometry g;
  std::string error;
  ASSERT_TRUE(report::picture_geometry(three_voltages(), g, error)) << error;
  // Pixel y grows downwards: the plateau must lie more than 10 pixels below the top edge, and the
  // dip as far above the bottom one.
  EXPECT_GT(g.y(Axis::kVoltage, 1.0), g.frame.top + 10);
  EXPECT_LT(g.y(Axis::kVoltage, -0.4), g.frame.bottom - 10);
  // Time gets no headroom: without a given window the axis runs from the first to the last time of
  // the data, edge to edge.
  EXPECT_DOUBLE_EQ(g.x(0), g.frame.left);
  EXPECT_DOUBLE_EQ(g.x(40e-9), g.frame.right);
  // No curve carries a current, so that range stays unset, and Geometry::y must not be asked for
  // the current axis.
  EXPECT_FALSE(g.current);
  // The legend beside the frame, the frame within the picture.
  EXPECT_GE(g.legend.left, g.frame.right);
  EXPECT_GT(g.frame.left, 0);
  EXPECT_LE(g.legend.right, 1200);
}

TEST(Layout, AGivenViewIsDrawnAsItIsWithTheCurvesCutToTheFrame) {
  Picture p = three_voltages();
  // Both ranges are narrower than the data: the ramp climbs to 1 V and the dip falls to -0.4 V, so
  // curves must be cut at the sides as well as at top and bottom.
  p.time = Range{5e-9, 20e-9};
  p.voltage = Range{-0.2, 0.6};
  p.curves.push_back(curve("i1 end 1", Axis::kCurrent, 40e-9, 400, milliamps));
  report::Scene scene;
  report::Geometry g;
  std::string error;
  ASSERT_TRUE(report::lay_out(p, report::cairo_text_width(), scene, g, error)) << error;
  // Compared exactly, since a given range is to be taken over without rounding to the ticks.
  EXPECT_EQ(g.voltage->lower, -0.2);
  EXPECT_EQ(g.voltage->upper, 0.6);
  EXPECT_EQ(g.time.lower, 5e-9);
  ASSERT_TRUE(g.current);
  // -2.5 mA to 5 mA within the window, with headroom.
  EXPECT_LT(g.current->lower, -0.0025);
  // The bounds on the far side show that only the window counts: the whole curve runs from -5 mA
  // to 15 mA and would give a much wider axis.
  EXPECT_GT(g.current->lower, -0.004);
  EXPECT_GT(g.current->upper, 0.005);
  EXPECT_LT(g.current->upper, 0.0065);
  // Without this the loop below would pass on a scene with no curves.
  ASSERT_FALSE(scene.curves.empty());
  for (const report::Line& l : scene.curves)
    for (std::size_t k = 0; k + 1 < l.xy.size(); k += 2) {
      EXPECT_TRUE(g.frame.contains(l.xy[k], l.xy[k + 1])) << l.xy[k] << " " << l.xy[k + 1];
    }
  // The right axis names the current in milliamperes.
  bool named = false;
  for (const report::Label& t : scene.labels) named = named || t.text == "Current (mA)";
  EXPECT_TRUE(named);
}

// Each case spoils one thing in a picture that can otherwise be drawn, so the message must come
// from the check for that thing.
TEST(Layout, RefusesWhatCannotBeDrawn) {
  // Gives a changed copy of the three-voltage picture, so that the cases do not affect each other.
  auto with = [](auto change) {
    Picture p = three_voltages();
    change(p);
    return p;
  };
  struct Case {
    const char* what;
    Picture picture;
    std::string error;
  };
  // The byte E9 announces a three-byte sequence, but the title ends there; ED A0 80 would decode
  // to the surrogate U+D800. In the last case the font is at its smallest, 8 pixels, and the
  // legend's sixty letters leave the plot area less than the four font sizes it needs.
  const Case cases[] = {
      {"no curve", with([](Picture& p) { p.curves.clear(); }), "there is no curve to draw"},
      {"no points", with([](Picture& p) { p.curves[1].t.clear(); }), "the curve v2 end 1 has no points to draw"},
      {"counts differ", with([](Picture& p) { p.curves[0].y.pop_back(); }), "the curve v1 end 1 has no points"},
      {"an empty window", with([](Picture& p) {
         p.time = Range{1e-9, 1e-9};
       }),
       "the time window is empty"},
      {"a range not finite", with([](Picture& p) {
         p.voltage = Range{0, NAN};
       }),
       "the voltage range is empty"},
      {"too small", with([](Picture& p) { p.width = 100; }), "the picture's size must be 200 to 10000"},
      {"too large", with([](Picture& p) { p.height = 20000; }), "the picture's size must be 200 to 10000"},
      {"a title that is no UTF-8", with([](Picture& p) { p.title = "caf\xE9"; }), "the title is not UTF-8 text"},
      {"a control character", with([](Picture& p) { p.title = "a\nb"; }), "the title is not UTF-8 text"},
      {"a surrogate", with([](Picture& p) { p.curves[0].name = "\xED\xA0\x80"; }), "a curve's name is not UTF-8"},
      {"no room", with([](Picture& p) {
         p.width = 200;
         p.curves[0].name = std::string(60, 'x');
       }),
       "the picture is too small for its labels and legend"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes, error;
    EXPECT_FALSE(report::render_picture(c.picture, report::Format::kPng, bytes, error));
    // Only the start is compared, so an expected text may stop before the rest of the message.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
  }
}

TEST(Png, CurvesWhereTheDataPutThemInTheirOwnColoursAndNothingOutsideTheFrame) {
  Picture p = three_voltages();
  // With the range cut at -0.3, a curve drawn past the frame would leave its colour below it,
  // where shows_curves looks for it.
  p.voltage = Range{-0.3, 1.1};  // the dip runs out of the view
  std::string bytes, error;
  ASSERT_TRUE(report::render_picture(p, report::Format::kPng, bytes, error)) << error;
  const report_test::Image img = report_test::decode_png(bytes);
  report::Geometry g;
  // The same picture is laid out again with the same text measure, so this geometry fits the
  // pixels decoded above.
  ASSERT_TRUE(report::picture_geometry(p, g, error));
  EXPECT_TRUE(report_test::shows_curves(img, p, g,
                                        {report::curve_colour(0), report::curve_colour(1), report::curve_colour(2)}));
  // Were two colours equal, one curve could pass for another in the check above.
  EXPECT_NE(report::curve_colour(0), report::curve_colour(1));
  EXPECT_NE(report::curve_colour(1), report::curve_colour(2));
  EXPECT_NE(report::curve_colour(0), report::curve_colour(2));
}

TEST(Svg, TextStaysTextAndPdfHasPages) {
  Picture p = three_voltages();
  // Times up to 2 µs bring out the micro prefix, a character beyond ASCII that must reach the SVG
  // unharmed. The other two curves end at 40 ns, in the first fiftieth of the window, but keep
  // their legend names.
  p.curves[0].t = {0, 1e-6, 2e-6};
  p.curves[0].y = {0, 1, 1};
  p.time = Range{0, 2e-6};
  std::string svg, pdf, error;
  ASSERT_TRUE(report::render_picture(p, report::Format::kSvg, svg, error)) << error;
  for (const char* text :
       {">v1 end 1</text>", ">v2 end 1</text>", ">v1 end 2</text>", ">Three curves &amp; a &lt;title&gt;</text>",
        ">Time (\u00b5s)</text>", ">Voltage (V)</text>", "<title>Three curves &amp; a &lt;title&gt;</title>",
        "font-family=\"DejaVu Sans"})
    EXPECT_NE(svg.find(text), std::string::npos) << text;
  // Glyph elements would mean that the text had been turned into outlines.
  EXPECT_EQ(svg.find("<glyph"), std::string::npos);
  ASSERT_TRUE(report::render_picture(p, report::Format::kPdf, pdf, error)) << error;
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
}

TEST(Formats, FromTheExtension) {
  EXPECT_EQ(report::format_for("a.svg"), report::Format::kSvg);
  EXPECT_EQ(report::format_for("dir.x/A.PDF"), report::Format::kPdf);
  EXPECT_EQ(report::format_for("b.Png"), report::Format::kPng);
  // "svg" has no dot, so it is a bare name and not an extension.
  for (const char* bad : {"a", "a.jpg", "svg", "a.svg.txt", ""}) EXPECT_FALSE(report::format_for(bad)) << bad;
}

}  // namespace
