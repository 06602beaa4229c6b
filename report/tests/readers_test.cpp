// The report pictures read by other programs, as their readers will: the
// SVG rendered by rsvg-convert, the PDF by pdftoppm and its text taken by
// pdftotext.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "pixels.h"
#include "report/picture.h"
#include "scene.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

using report::Axis;

// Builds the input of both tests: three voltages and one current, so that both value axes are in
// use.
report::Picture picture() {
  report::Picture p;
  p.title = "Crosstalk at 1 \u00b5s";
  const char* names[] = {"v1 end 1", "v2 end 1", "v2 end 2", "i1 end 1"};
  for (int c = 0; c < 4; ++c) {
    report::Curve curve{names[c], c == 3 ? Axis::kCurrent : Axis::kVoltage, {}, {}};
    for (int k = 0; k < 800; ++k) {
      // Dividing by 799, not 800, makes x run from 0 to 1 with both ends included, so the last
      // sample lies at 2e-6 s.
      const double x = k / 799.0;
      curve.t.push_back(2e-6 * x);
      // Voltage amplitudes are 0.2, 0.4 and 0.6 V; the third starts at 0.6 sin(2) = 0.55 V and
      // dips to -0.6 V near x = 0.54.
      curve.y.push_back(c == 3 ? 0.01 * std::cos(6 * x) : (c + 1) * 0.2 * std::sin(5 * x + c));
    }
    p.curves.push_back(curve);
  }
  p.voltage = report::Range{-0.5, 0.5};  // the curves of v2 run out of the view
  return p;
}

// One colour per curve, by its index in picture(); a curve added there needs an entry here.
std::vector<std::uint32_t> colours() {
  return {report::curve_colour(0), report::curve_colour(1), report::curve_colour(2), report::curve_colour(3)};
}

surge_testing::RunResult run(const std::vector<std::string>& argv) {
  surge_testing::RunOptions o;
  o.with_errors = true;
  return surge_testing::run(argv, o);
}

TEST(Readers, RsvgConvertDrawsTheSvgAsCairoDrawsThePng) {
  const report::Picture p = picture();
  surge_testing::TempFolder dir;
  std::string error;
  ASSERT_TRUE(report::write_picture(p, dir.file("plot.svg"), error)) << error;
  const surge_testing::RunResult r = run({"rsvg-convert", dir.file("plot.svg"), "-o", dir.file("plot.png")});
  ASSERT_EQ(r.status, 0) << r.output;
  // The expected geometry comes from the same picture in memory, not from the written file.
  report::Geometry g;
  ASSERT_TRUE(report::picture_geometry(p, g, error));
  EXPECT_TRUE(report_test::shows_curves(report_test::decode_png(dir.read("plot.png")), p, g, colours()));
}

TEST(Readers, PdftoppmDrawsThePdfAndPdftotextReadsItsText) {
  const report::Picture p = picture();
  surge_testing::TempFolder dir;
  std::string error;
  ASSERT_TRUE(report::write_picture(p, dir.file("plot.pdf"), error)) << error;
  // 96 dots to the inch: the picture's own pixels.
  const surge_testing::RunResult r =
      run({"pdftoppm", "-png", "-r", "96", "-singlefile", dir.file("plot.pdf"), dir.file("page")});
  ASSERT_EQ(r.status, 0) << r.output;
  report::Geometry g;
  ASSERT_TRUE(report::picture_geometry(p, g, error));
  // pdftoppm appends .png to the root name, and -singlefile leaves out the page number, hence
  // page.png.
  EXPECT_TRUE(report_test::shows_curves(report_test::decode_png(dir.read("page.png")), p, g, colours()));

  // The dash sends the text to standard output, where it is captured for the search below.
  const surge_testing::RunResult text = run({"pdftotext", dir.file("plot.pdf"), "-"});
  ASSERT_EQ(text.status, 0) << text.output;
  // The samples are in seconds, volts and amperes, so the axis titles also check the choice of
  // scaled units.
  for (const char* s : {"Crosstalk at 1 \u00b5s", "v1 end 1", "v2 end 1", "v2 end 2", "i1 end 1", "Time (\u00b5s)",
                        "Voltage (mV)", "Current (mA)"})
    EXPECT_NE(text.output.find(s), std::string::npos) << s << "\n" << text.output;
}

}  // namespace
