// Report pictures of results: curves against time with a legend naming
// each one, every curve in its own colour (a palette that colour-blind
// readers tell apart) and line style, axes with round ticks and SI
// prefixes, a light grid, headroom above and below the curves and the
// title; as SVG, PDF or PNG.  Text stays text in SVG and PDF.
//
//   report::Picture p;
//   p.title = "Crosstalk on wire 2";
//   p.curves.push_back({"v2 end 1", report::Axis::kVoltage, times, volts});
//   std::string error;
//   if (!report::write_picture(p, "crosstalk.svg", error)) ...
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// The value axis a curve is drawn against: volts on the left, amperes on
// the right (on the left when no curve is a voltage).
enum class Axis { kVoltage, kCurrent };

struct Curve {
  std::string name;  // as the legend names it
  Axis axis = Axis::kVoltage;
  std::vector<double> t;  // seconds, increasing
  std::vector<double> y;  // volts or amperes
};

struct Range {
  double lower = 0;
  double upper = 0;
};

struct Picture {
  std::string title;  // UTF-8; none when empty
  std::vector<Curve> curves;
  // The time window; by default from the first to the last time of the
  // curves.
  std::optional<Range> time;
  // The value axes as given (a view to draw as it is); by default the
  // values in the window with headroom, rounded out to ticks.
  std::optional<Range> voltage;
  std::optional<Range> current;
  // In CSS pixels: the PNG's pixels, the SVG's size, and the PDF's page at
  // 96 pixels to the inch.
  int width = 1200;
  int height = 750;
};
inline constexpr int kMinSize = 200;
inline constexpr int kMaxSize = 10000;

enum class Format { kSvg, kPdf, kPng };

// The format that a file name's extension asks for (.svg, .pdf, .png in
// any case); none for another.
std::optional<Format> format_for(std::string_view file_name);

// Where the picture puts things, in its pixels: the plot area (the curves
// never leave it), the legend, and the ranges of the axes.
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;
  bool contains(double x, double y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
struct Geometry {
  Box frame;
  Box legend;
  Range time;
  std::optional<Range> voltage;
  std::optional<Range> current;
  // The position of a time and of a value on its axis.
  double x(double t) const;
  double y(Axis axis, double v) const;
};
// False when the picture cannot be drawn (no curve, a curve without
// points or with times and values of different counts, a window or range
// that is empty or not finite, a size outside kMinSize..kMaxSize): `error`
// says why.
bool picture_geometry(const Picture& picture, Geometry& geometry, std::string& error);

// The picture as the contents of a file of `format`.
bool render_picture(const Picture& picture, Format format, std::string& bytes, std::string& error);

// The picture in the format of the name's extension, put under the name
// only whole (nothing is left there when drawing or writing fails).
bool write_picture(const Picture& picture, const std::string& file_name, std::string& error);

}  // namespace report
