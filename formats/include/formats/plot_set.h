// The plot files of one plot as one set.  SPLOT.DAT gives the counts of
// LPLOT.DAT and NPLOT.DAT its curves, and trcpick reads PLOT.DAT: a writer
// stopped between two of them (a signal, a full disk) must not leave a
// SPLOT.DAT that describes another LPLOT.DAT.  So the set is written in
// this order, each file put in place whole:
//
//   1. the nothing-to-plot SPLOT.DAT, which the plotters refuse;
//   2. LPLOT.DAT, PLOT.DAT (from trcgen only) and NPLOT.DAT;
//   3. the real SPLOT.DAT, which makes the set usable.
//
// A failure stops the writing there and leaves the set unusable; what
// stops the writer in between leaves it so too.
#pragma once

#include <functional>
#include <string>

#include "formats/curve_names.h"
#include "formats/plot_files.h"

namespace formats {

// What one plot writes.
struct PlotSet {
  PlotHeader header;                    // SPLOT.DAT: the counts, the limits of the points
  const std::string* points = nullptr;  // LPLOT.DAT: the point lines (as CurveLines makes them)
  CurveNames names;                     // NPLOT.DAT: the curves of LPLOT.DAT, header.curves of them
  bool with_plot_file = false;          // PLOT.DAT too: a count line, then the same point lines
};

// Writes the set in the order above; `between_files`, when given, is
// called after each file.  False when a file could not be written.
bool write_plot_set(const PlotSet& set, const std::function<void()>& between_files = {});

}  // namespace formats
