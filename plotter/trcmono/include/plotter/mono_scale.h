// The scale of trcmono's plot: axes through the origin with ticks, the
// screen window around the data and the pixel mapping.  Pure arithmetic,
// in double precision on the single-precision limits of SPLOT.DAT.
//
// Text positions count from 0 on an 80 x 25 grid laid over the whole
// screen; pixel y counts from the bottom edge upward.
#pragma once

#include <cstdint>
#include <string>

namespace plotter::mono {

// Rounding down as trcmono does it: a value >= 0 is truncated, a negative
// one has 0.99999 subtracted and is then truncated.  So -2.5 gives -3, -3
// gives -3, and a value within 1e-5 below an integer gives that integer
// (log10 of a float 1e-9 is -9.00000001 and rounds to -9).
double round_down(double x);

// One axis.  The tick counts are the numbers of grid steps from 0 to
// the lower and the upper limit (0 when that limit is exactly 0); for
// limits far from 0 they can be very large, and are held as doubles.
struct MonoAxis {
  double lower = 0;  // after the margins
  double upper = 0;
  int e = 0;                // decade exponent of the span
  int e3 = 0;               // engineering exponent, a multiple of 3
  double factor = 0;        // 0.2, 0.5 or 1
  double step = 0;          // grid step in data units
  double display_step = 0;  // grid step in units of 10^e3
  double below = 0;         // N-: ticks on the negative side
  double above = 0;         // N+: ticks on the positive side
};

// Scales one axis whose limits have lower < upper.
MonoAxis scale_axis(double lower, double upper);

// The data coordinates of the screen edges and the origin cell: x = 0
// falls in the middle of text column icol, y = 0 in the middle of the
// text row irow counted from the bottom (row 24 - irow from the top).
// The origin may lie outside the screen, so the cell numbers can be
// anything.
struct MonoWindow {
  double wx = 0, cw = 0, left = 0, right = 0;
  std::int64_t icol = 0;
  double wy = 0, ch = 0, bottom = 0, top = 0;
  std::int64_t irow = 0;

  // Tick lengths in data units: 1 % of the width for the ticks on the
  // value axis, 1.6 % of the height for those on the time axis.
  double value_tick() const { return 0.01 * wx; }
  double time_tick() const { return 0.016 * wy; }
};

// The data span fills 66 of the 80 columns and 21 of the 25 rows.
MonoWindow screen_window(const MonoAxis& time, const MonoAxis& value);

// Data to pixels, unrounded: x from 0 at the left edge to `px_max` at
// the right edge, y from 0 at the bottom edge to `py_max` at the top.
struct PixelMapping {
  MonoWindow window;
  int px_max = 0;
  int py_max = 0;

  double px(double x) const { return (x - window.left) * px_max / (window.right - window.left); }
  double py(double y) const { return (y - window.bottom) * py_max / (window.top - window.bottom); }
};

// A tick label: the value right-aligned in a field chosen by its
// magnitude (above 99.9 five characters and no decimals, above 9.99 four
// and none, above 0.99 four with one decimal, else five with two; a point
// always), asterisks when it does not fit, then blanks up to 5 characters.
// " 10. ", "-1.0 ", " 0.40", "  100.", "*****".
std::string tick_label(double value);

// "E" and the exponent right-aligned in three positions: "E -9", "E  3",
// "E-12".
std::string exponent_text(int e3);

// The text column of the label of a time tick at x: c - 1 with
// c = 1 + (x - 1.5 cw - left) * 79 / wx truncated.
std::int64_t time_label_col(const MonoWindow& w, double x);
// The text row (from the top) of the label of a value tick at y: 25 - r
// with r = 1 + (y - bottom) * 25 / wy truncated.
std::int64_t value_label_row(const MonoWindow& w, double y);

// The range of i in 1..count whose tick at i * step lies within the
// screen window widened by its own size on either side (`from`, `to`);
// ticks outside it can show neither a line nor a label.  Empty (first >
// last) when there is none.
struct TickRange {
  std::int64_t first = 1;
  std::int64_t last = 0;
};
TickRange visible_ticks(double count, double step, double from, double to);

}  // namespace plotter::mono
