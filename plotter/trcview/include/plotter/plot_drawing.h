// Drawing the plot: the scale step, the frame, the grid, the axis values
// and labels, the title and the curves, on the graphics screen or, without
// one, with characters on the text screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plotter/axis_scale.h"
#include "plotter/plot_model.h"
#include "plotter/plot_screen.h"
#include "plotter/view.h"

namespace plotter {

inline constexpr int kTitleWidth = 76;
inline constexpr std::uint16_t kGridPattern = 0x3030;

// The character plot: its frame from row 3, column 9 (rows and columns
// from 1), the 71 columns of data from column 9 to 80, rows 3 to R-3.
inline constexpr int kCharTop = 3;
inline constexpr int kCharLeft = 9;
inline constexpr int kCharColumns = 71;

// The line pattern of curve k (from 1), by k mod 7: curve 1 solid, 2 to 7
// dashed and dotted, 8 solid again.
std::uint16_t curve_pattern(int k);
// The colour of curve k in `g`.
int curve_colour(const ScreenGeometry& g, int k);
// The character of curve k in the character plot: code 41 + k ("*" for
// curve 1, "+" for curve 2, ...) while that is a visible character, and
// then the same characters again from "*".
std::uint8_t curve_char(int k);

// Everything a drawing works on, for the whole run.
struct PlotState {
  PlotSetup setup;
  PointStore store;
  PlotLimits working;  // the file limits at first, then as the scale rounds or the user types them
  PlotScale scale;     // of the view: from the last scale step, kept until the view changes
  std::string title = std::string(kTitleWidth, ' ');
  MeasureState measure;  // the measuring keys' cursors, legend and views
};

// The screen position of data in the plot area, relative to its top left
// corner: the lower limit of an axis at 0, the upper one at the area's
// width (height) minus 1, values growing upward.
struct PlotMapping {
  double tl, tspan, vu, vspan;
  int width, height;  // right - left, bottom - top
  double x(double t) const { return (t - tl) * width / tspan; }
  double y(double v) const { return (vu - v) * height / vspan; }
};
PlotMapping plot_mapping(const PlotScale& scale, const PlotArea& area);

// The four sides of the rectangle with corners (left, top) and (right,
// bottom) in the viewport's pixels, each side a line of `pattern`.
void draw_box(int left, int top, int right, int bottom, int colour, std::uint16_t pattern = 0xFFFF);

// The scale step of a new view: the working limits rounded onto grid
// lines and `state.scale` made from them.  False when the first drawing
// cannot be scaled; once loaded it falls back on the file limits.
bool scale_view(PlotState& state);

// Clears the screen and draws everything with `state.scale` as it is: a
// redraw of the same view draws the same axes.  The first drawing also
// reads the points from LPLOT.DAT; kPointFile when a point cannot be
// read, the screen then holding what was drawn so far.
LoadFailure draw_view(const PlotScreen& screen, PlotState& state);

// The drawing of the original: rescales (scale_view), then draw_view;
// kOutOfRange when the first drawing cannot be scaled.
LoadFailure draw_plot(const PlotScreen& screen, PlotState& state);

}  // namespace plotter
