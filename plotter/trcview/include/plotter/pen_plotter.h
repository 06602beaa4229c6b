// F7 of trcview: the plot on the screen drawn again with an HP-GL pen
// plotter, on the serial port or into a command file.  It draws from the
// records of the last drawing (the rounded limits, steps, prefixes and
// formats in `scale`), the loaded point store and the title, and asks for
// the port only when `settings` say that a plotter is attached.  The plot
// on the screen stays as it is; the prompt rows are the plotter's while it
// runs, and the key bar is marked hidden so that the key loop shows it
// again.  kExit when the user ended the program at an exit prompt.
#pragma once

#include <string>

#include "plotter/axis_scale.h"
#include "plotter/plot_model.h"
#include "plotter/plot_screen.h"

namespace plotter {

DialogEnd plot_on_pen_plotter(PlotScreen& screen, const PlotScale& scale, const PointStore& points,
                              const std::string& title, const PlotterSettings& settings);

}  // namespace plotter
