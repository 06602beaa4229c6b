// The view of a plot and what the measuring keys of trcview do with it:
// the curves' values between their points, the time window zoomed and
// panned with the value axis fitted to the points in view, the views
// before (for Backspace), the cursors and the order of the peaks.
//
// A view is a pair of working limits (plot_model.h) that the scale step
// rounds onto grid lines, once, when the view changes; the PlotScale it
// gives is the view from then on.  Every drawing of the view (the keys
// that only add a cursor or the legend among them), the pen plotter and a
// picture take that PlotScale, so they all see the same window with the
// same axis labels: scaling the rounded limits again can choose another
// number format (-30 to 70 mV, a span of a whole decade, is "70.0" where
// the limits it came from gave "70.00").
//
//   PlotLimits next;
//   if (plotter::zoomed_view(store, file_limits, scale, centre, 0.5, next)) {
//     history.push(scale);
//     working = next;        // then the scale step, and the drawing
//   }
#pragma once

#include <cstddef>
#include <vector>

#include "plotter/axis_scale.h"
#include "plotter/plot_model.h"

namespace plotter {

// The value of curve k (from 1) at time t, interpolated along the straight
// segment between its points on either side of t (a point's own value at
// its own time).  False outside the curve's first and last time, and for
// a curve the store does not hold.
bool value_at(const PointStore& store, int curve, double t, double& v);

// The limits of the values of every curve within `window` (and where the
// curves cross its ends), widened on both sides by kHeadroom of their
// span, so that a plateau stands clear of the frame after the scale step
// has rounded them onto grid lines.  Values that are all one value are
// taken together with 0; a window without a value other than 0 gives the
// file's value limits.
inline constexpr double kHeadroom = 0.05;
// Values closer together than this part of their magnitude are first
// spread about their middle to that width: the scale step would widen
// them itself, from one end to 1 % of the other, and then round the
// headroom away onto the grid line below the plateau.
inline constexpr double kNarrowestValues = 0.011;
AxisLimits fitted_values(const PointStore& store, AxisLimits window, AxisLimits file_values);

// The view of a time window: the window with the values fitted to it; a
// window that holds the whole time range of the file gives the file
// limits themselves, the automatic view of the first drawing.
PlotLimits view_of_window(const PointStore& store, AxisLimits window, const PlotLimits& file);

// The narrowest window the zoom keys open, relative to the larger
// magnitude of its ends: the scale step widens anything narrower than 1 %
// of it, so zooming further would only move the window.
inline constexpr double kNarrowestWindow = 0.011;

// + and - (factor 0.5 and 2): the window drawn now (`scale`) scaled by
// `factor` around time `centre`, which the new window has `anchor` of its
// width before it (the middle for the keys, where the pointer is for the
// wheel); moved back inside the file's time range where it would stick
// out, and the whole range once it would hold all of it.  False, and
// `out` untouched, when nothing would change or the window would become
// too narrow.
bool zoomed_view(const PointStore& store, const PlotLimits& file, const PlotScale& scale, double centre, double factor,
                 PlotLimits& out, double anchor = 0.5);
// < and > (fraction -0.5 and 0.5): the window moved by `fraction` of its
// width, not beyond the ends of the file's time range.  False when it
// cannot move (it holds the whole range, or lies at that end).
bool panned_view(const PointStore& store, const PlotLimits& file, const PlotScale& scale, double fraction,
                 PlotLimits& out);
// A box drawn with the mouse: the times and values of its corners, in any
// order.  False for a box of no width or height.
bool boxed_view(double t1, double t2, double v1, double v2, PlotLimits& out);

// The views taken before, as they were drawn, newest last, as many as
// kMaxViews.
class ViewHistory {
 public:
  static constexpr std::size_t kMaxViews = 512;
  void push(const PlotScale& view);
  // The newest view, taken off; false when there is none.
  bool pop(PlotScale& view);
  std::size_t size() const { return views_.size(); }
  bool empty() const { return views_.empty(); }

 private:
  std::vector<PlotScale> views_;
};

// The points the peak search visits on curve k within `window`, as point
// numbers (from 1): first the point of the largest |v| (the earliest of
// equals), then the other local extrema (a point, or the first point of a
// run of equal values, that is higher or lower than both its neighbours)
// by decreasing |v|, earlier first among equals.
std::vector<int> peak_order(const PointStore& store, int curve, AxisLimits window);

// The measuring cursors: the first one, and the second one that D sets,
// which the keys then move.  Times in seconds.
struct Cursors {
  bool shown = false;
  bool two = false;  // the second cursor is set
  double first = 0;
  double second = 0;
  // The cursor the keys move.
  double& active() { return two ? second : first; }
  double active() const { return two ? second : first; }
};

// What the measuring keys add to a plot, beside its view.
struct MeasureState {
  Cursors cursors;
  int selected = 1;     // the curve that the read-out and the peak search use
  bool legend = false;  // L: the legend box shown
  ViewHistory history;  // the views before the current one
  // The peak search in progress: its points, and the next one to visit.
  std::vector<int> peaks;
  std::size_t next_peak = 0;
};

}  // namespace plotter
