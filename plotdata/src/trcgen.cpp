// trcgen: the solver's result file to the plot files, every curve.
#include <new>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "formats/plot_files.h"
#include "formats/plot_set.h"
#include "formats/result_file.h"
#include "platform/console.h"
#include "plotdata/programs.h"
#include "plotdata/status_screen.h"
#include "screen/window.h"
#include "textio/number_format.h"

namespace plotdata {

namespace {

// Rows of the lines that say the data were cut (from 0).
constexpr int kTruncatedRow = 9;
constexpr int kOutOfRangeRow = 10;

// The point lines of every curve, for e = 1..2, j = 1..N, k = 1..P, and
// the range of their voltages; false when a value cannot be written.
bool point_lines(const formats::ResultData& d, std::string& lines, formats::ValueRange& range) {
  const std::size_t points = d.blocks.size();
  std::vector<float> t(points), v(points);
  for (std::size_t k = 0; k < points; ++k) t[k] = d.time(k);
  const formats::CurveLines curves(t.data(), points);
  lines.reserve(static_cast<std::size_t>(2 * d.n) * points * 24);
  for (int curve = 0; curve < 2 * d.n; ++curve) {
    for (std::size_t k = 0; k < points; ++k) v[k] = d.blocks[k][static_cast<std::size_t>(curve)];
    if (!curves.append(lines, v.data(), range)) return false;
  }
  return true;
}

// The plot files of every curve as one set (formats/plot_set.h); false
// at the first that cannot be written.
bool write_plot_files(const formats::ResultData& d, WorkingIndicator& working) {
  std::string lines;
  formats::ValueRange range;
  if (!point_lines(d, lines, range)) return false;
  working.poll();
  formats::PlotSet set;
  set.header.curves = 2 * d.n;
  set.header.points = static_cast<int>(d.blocks.size());
  set.header.tmin = 0;
  set.header.tmax = d.time(d.blocks.size() - 1);
  set.header.vmin = range.vmin;
  set.header.vmax = range.vmax;
  set.points = &lines;
  set.names = formats::CurveNames::every_curve(d.n);
  set.with_plot_file = true;
  return formats::write_plot_set(set, [&] { working.poll(); });
}

// Abandons with `reason`.  The nothing-to-plot file is written before the
// box waits for Enter, so that a run that ends there (its input closed,
// the terminal gone) still leaves no plot data of an earlier result.
void abandon_input(WorkingIndicator& working, std::string_view reason) {
  working.stop();
  formats::write_nothing_to_plot(formats::kPlotHeaderFile);
  abandon_box(reason);
  close_status_screen();
}

}  // namespace

void run_trcgen() {
  open_status_screen(std::string(26, ' ') + "** PLOTTING ALL WAVEFORMS **",
                     std::string(30, ' ') + "** PREPARING DATA **");

  WorkingIndicator working;
  formats::FileLines input(formats::kResultFile, [&] { working.poll(); });
  if (!input.is_open()) return abandon_input(working, kLresoutCannotBeOpened);
  working.start();

  // Memory that runs out is said in the box of its phase, as the table
  // or the files that could not be had; then the program ends as every
  // program does when memory runs out (its message and exit code 1).
  bool out_of_memory = false;
  formats::ResultData d;
  try {
    d = formats::read_result_file(input, [&] { working.poll(); });
  } catch (const std::bad_alloc&) {
    d.ok = false;  // no room for the table
    out_of_memory = true;
  }
  if (d.truncated) {
    std::string line = "DATA TRUNCATED TO ";
    textio::append_free7(line, d.max_points);
    line += " STEPS DUE TO LIMITED SPACE";
    screen::put_text(kTruncatedRow, 0, line);
    platform::console().present();
  }
  if (!d.blocks.empty() && d.end == formats::ResultData::End::kBeyondRange) {
    std::string line = "DATA TRUNCATED AT ";
    textio::append_free7(line, d.time(d.blocks.size() - 1));
    line += " S DUE TO A VOLTAGE OUT OF RANGE";
    screen::put_text(kOutOfRangeRow, 0, line);
    platform::console().present();
  }
  if (!d.ok) {
    abandon_input(working, kLresoutInError);
    if (out_of_memory) throw std::bad_alloc();
    return;
  }

  bool written = false;
  try {
    written = write_plot_files(d, working);
  } catch (const std::bad_alloc&) {
    out_of_memory = true;
  }
  working.stop();
  if (!written) abandon_box(kOutputCannotBeOpened);
  close_status_screen();
  if (out_of_memory) throw std::bad_alloc();
}

}  // namespace plotdata
