// trcview as a measuring instrument: the keys and the mouse that add a
// cursor with a read-out, a second cursor, the peak search, zoom and pan
// with a history of views, and a legend, over the plot of plot_drawing.h.
//
// Nothing here shows until one of its keys is pressed: the plot, the key
// bar and the prompts stay as the original draws them.  Each key that
// changes what is shown draws the whole plot again (a drawing from the
// point store takes well under a millisecond) with the cursors and the
// legend over it, the key bar if it was shown and the read-out.  Only a
// new view (zoom, pan, a box, F3) runs the scale step; the others draw
// with the scale the view has, and Backspace brings back the view before
// with the scale it was drawn with.
//
//   C          cursor on or off, first at the middle of the time window
//   D          a second cursor at the first one's place (or off again)
//   Left/Right one pixel column (one character column in the character plot)
//   PgUp/PgDn  one grid division earlier or later
//   Home/End   the window's first or last time
//   Tab        the next curve for the read-out (Shift-Tab the one before)
//   M          the largest |v| of that curve in the window, then the next
//              largest local extremum at each press
//   + -        half or twice the time window, around the cursor (= as +)
//   < >        half a window earlier or later (, and . as < and >)
//   Backspace  the view before
//   L          the legend on or off
//
// The mouse: a click in the plot places the cursor, a drag draws a box
// and zooms into it, the wheel zooms the time axis around the pointer.
#pragma once

#include <string>

#include "platform/console.h"
#include "plotter/plot_drawing.h"
#include "plotter/plot_screen.h"

namespace plotter {

// The name of curve k (from 1) as the read-out and the legend show it:
// the plot chain's name (NPLOT.DAT) where it gave one, else "curve k".
std::string curve_name(const PlotState& state, int k);

// Row R-1 from column 1, at most 65 characters: the active cursor's time
// and the selected curve's value there, "t = 12.35 ns   v2 end 1 = 67.51
// mV"; with two cursors the differences follow ("dt = ...   dv = ...", the
// second cursor's reading less the first one's).  Empty without a cursor.
std::string readout_text(const PlotState& state);
inline constexpr int kReadoutWidth = 65;

// The plot as trcview shows it now: drawn with the view's scale as it is
// (a key that does not change the view draws the same axes), the cursors
// kept inside the window, the cursors and the legend over it, the key bar
// where it is shown and the read-out.
void redraw_view(PlotScreen& screen, PlotState& state);
// The cursors and the legend over a plot just drawn (after F3).
void draw_measurements(const PlotScreen& screen, PlotState& state);
// The read-out on row R-1 when a cursor is shown (after a prompt or the
// key bar cleared the row).
void show_readout(const PlotScreen& screen, const PlotState& state);

// One key of the key loop: true when it is a measuring key (then it has
// been acted on), false for the original keys, which the loop handles.
bool measuring_key(PlotScreen& screen, PlotState& state, platform::Key key);

// The next key for the key loop; with a mouse, clicks, drags and the
// wheel act on the plot while it waits.
platform::Key next_key(PlotScreen& screen, PlotState& state);

}  // namespace plotter
