// The two programs of the plot-data stage, on the current console and in
// the current directory.  Each returns when its program is to end, with
// the screen cleared; neither has a result: what went wrong was shown in
// its abandon box, and the files say the rest.
#pragma once

namespace plotdata {

// trcgen: LRESOUT.DAT to PLOT.DAT, LPLOT.DAT and SPLOT.DAT with every curve.
void run_trcgen();

// trcpick: the choice of the curves of PLOT.DAT to plot, written to
// LPLOT.DAT and SPLOT.DAT.
void run_trcpick();

}  // namespace plotdata
