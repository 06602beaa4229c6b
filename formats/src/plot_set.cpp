/*
 * Writes the plot files in a fixed order, stops at the first failure and calls between_files after
 * each file but the last.
 */
#include "formats/plot_set.h"

#include "formats/file_names.h"

namespace formats {

bool write_plot_set(const PlotSet& set, const std::function<void()>& between_files) {
  auto next = [&] {
    if (between_files) between_files();
    return true;
  };
  // The header says there is nothing to plot until the last step, so a failure midway leaves no
  // header for incomplete files.
  if (!write_nothing_to_plot(kPlotHeaderFile) || !next()) return false;

  ValueRange range;
  range.add(set.header.vmin);
  range.add(set.header.vmax);
  PointFileWriter lplot(kPlotPointsFile);
  lplot.lines(*set.points, range);
  if (!lplot.commit() || !next()) return false;
  if (set.with_plot_file) {
    PointFileWriter plot(kPlotFile);
    plot.counts(set.header.curves, set.header.points);
    plot.lines(*set.points, range);
    if (!plot.commit() || !next()) return false;
  }
  if (!write_curve_names(set.header, set.names) || !next()) return false;
  return write_plot_header(kPlotHeaderFile, set.header);
}

}  // namespace formats
