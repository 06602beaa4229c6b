#include "plotter/pen_plotter.h"

namespace plotter {

// The HP-GL output is not there yet: the prompt rows are given back at
// once and the key loop shows its bar again.
DialogEnd plot_on_pen_plotter(PlotScreen& screen, const PlotScale&, const PointStore&, const std::string&,
                              const PlotterSettings&) {
  screen.mark_key_bar_hidden();
  screen.clear_prompt_rows();
  return DialogEnd::kDone;
}

}  // namespace plotter
