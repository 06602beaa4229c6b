// trcview, the colour waveform plotter: SPLOT.DAT, LPLOT.DAT and CONFIG.DAT
// of the current directory drawn on the best graphics mode the display
// adapter sets (or with characters on the text screen), then the key loop
// (F1 key bar, F3 scale, F5 title, F7 pen plotter, S a picture of the
// view as SVG and PNG, F10 or Escape and y to end).  Returns with the
// text screen back and cleared.
#pragma once

#include "plotter/plot_drawing.h"
#include "plotter/plot_screen.h"

namespace plotter {

void run_trcview();

// The key loop after the first drawing, until the program is to end.
void key_loop(PlotScreen& screen, PlotState& state);

}  // namespace plotter
