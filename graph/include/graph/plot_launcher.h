// The plot launcher: trcgen turns lresout.dat into the plot files, a
// small menu chooses between all curves and a choice of them (trcpick)
// and between the colour plotter trcview and the monochrome trcmono,
// which then draws.  Plot files that hold nothing to plot after any step
// end the launcher without starting a plotter.
#pragma once

#include <functional>
#include <string>

namespace graph {

// Starts a program of the plot chain ("trcgen.exe") and waits for it:
// 0 when it ran, else the error code of platform::run_program.
using ProgramRunner = std::function<int(const std::string& program)>;

enum class PlotOutcome {
  kPlotted,        // a plotter was started on the plot files
  kNothingToPlot,  // a step left no curves to plot
  kLeft,           // Esc in the launcher's menu
  kCannotRun,      // a program of the chain could not be started, or old
                   // plot files could not be removed
};

// The launcher on the current console and in the current directory;
// the screen is left cleared.
PlotOutcome run_plot_chain(const ProgramRunner& run);
// With the programs beside the launcher's own executable.
PlotOutcome run_plot_chain();

// True when SPLOT.DAT says there is something to plot: it can be read
// and names at least one curve.  The nothing-to-plot form (a line of two
// zeros) and an empty selection do not.
bool something_to_plot();

}  // namespace graph
