// A report picture laid out as what is to be drawn, in the picture's
// pixels: drawn by cairo (PNG, PDF) and written as SVG by our own writer,
// so that both show the same picture and the SVG's text stays text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report/picture.h"

namespace report {

using Rgb = std::uint32_t;  // 0xRRGGBB

// A line through points (x0, y0, x1, y1, ...), with a dash pattern of on
// and off lengths (solid when empty).
struct Line {
  std::vector<double> xy;
  Rgb colour = 0;
  double width = 1;
  std::vector<double> dash;
};

enum class Anchor { kStart, kMiddle, kEnd };

// Text with its baseline at y; `upright` turns it a quarter left, to read
// from bottom to top (its baseline then runs up through x).
struct Label {
  std::string text;  // UTF-8
  double x = 0, y = 0;
  double size = 12;
  Anchor anchor = Anchor::kStart;
  bool bold = false;
  bool upright = false;
  Rgb colour = 0;
};

struct Scene {
  int width = 0, height = 0;
  std::string title;
  Box frame;                 // the curves are clipped to it
  std::vector<Line> lines;   // grid, frame, ticks, legend samples
  std::vector<Line> curves;  // within the frame
  std::vector<Label> labels;
};

inline constexpr const char* kFontFamily = "DejaVu Sans";

// The colour of curve k (from 0), as the legend shows it.
Rgb curve_colour(int k);
inline constexpr Rgb kBackground = 0xFFFFFF;

// The width of a text in the font at `size` pixels.
using TextWidth = std::function<double(std::string_view text, double size, bool bold)>;

// The picture laid out; false as picture_geometry says.
bool lay_out(const Picture& picture, const TextWidth& width, Scene& scene, Geometry& geometry, std::string& error);

// The text width that cairo measures with the package's font.
TextWidth cairo_text_width();

// The scene drawn by cairo into a PNG or a PDF, and written as SVG.
bool draw_png(const Scene& scene, std::string& bytes, std::string& error);
bool draw_pdf(const Scene& scene, std::string& bytes, std::string& error);
void write_svg(const Scene& scene, std::string& bytes);

}  // namespace report
