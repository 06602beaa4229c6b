// What trcview knows of a plot before and around drawing it: the header of
// SPLOT.DAT with its checks and the point budget, the file limits, the
// plotter flag of CONFIG.DAT, and the point store that the first drawing
// fills from LPLOT.DAT.
//
//   plotter::PlotSetup setup;
//   if (auto f = plotter::read_plot_setup(setup); f != plotter::LoadFailure::kNone)
//     ...                                  // failure_message(f) in the error box
//   plotter::PointStore store;
//   if (!store.open(setup.header)) ...      // the LPLOT.DAT box
//   for (std::size_t i = 0; i < store.size(); ++i)
//     if (!store.read(i, t, v)) ...         // first pass: read from the file
//
// Times are in seconds and values in volts throughout.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "formats/curve_names.h"
#include "formats/limits.h"
#include "formats/plot_files.h"

namespace plotter {

using formats::PlotHeader;

// The most points the store holds (64 kB of floats for each of the times
// and the values).
inline constexpr long kMaxPoints = formats::kMaxStoredPoints;

// The lower and upper limit of one axis.
struct AxisLimits {
  float lower = 0;
  float upper = 0;
  friend bool operator==(const AxisLimits&, const AxisLimits&) = default;
};

// Both axes: time (horizontal) and value (vertical).
struct PlotLimits {
  AxisLimits time;
  AxisLimits value;
  friend bool operator==(const PlotLimits&, const PlotLimits&) = default;
};

// Why a plot cannot be shown; each has its 37-character message.
enum class LoadFailure {
  kNone,
  kInsufficientPoints,  // fewer than one curve or two points per curve
  kOutOfRange,          // equal zero limits, or a scale that cannot be had
  kHeaderFile,          // SPLOT.DAT missing, short or unreadable
  kPointFile,           // LPLOT.DAT missing, short or unreadable
};
std::string_view failure_message(LoadFailure failure);

// The pen-plotter settings of CONFIG.DAT: only a plotter flag of 2 means
// that a plotter is attached; the serial settings (port 1, 9600 baud, 8
// data bits, no parity) are fixed once the flag was read from the file.
struct PlotterSettings {
  long plotter_flag = 1;
  bool serial_fixed = false;
  bool plotter_attached() const { return plotter_flag == 2; }
};

struct PlotSetup {
  PlotHeader header;       // after the point budget
  long file_points = 0;    // curves x points as SPLOT.DAT gives them: the pairs in LPLOT.DAT
  PlotLimits file_limits;  // after the corrections; kept for the whole run
  PlotterSettings settings;
  // The curves of LPLOT.DAT as NPLOT.DAT names them ("curve k" where it
  // does not), read with SPLOT.DAT.
  formats::CurveNames names;
};

// Keeps at most kMaxPoints points: the later curves are dropped, and a
// single curve longer than the budget is cut to it.  The product is taken
// in a wide integer, so 200 curves of 300 points keep 54 curves.
void limit_points(PlotHeader& header);

// Equal limits move apart to include 0 (5 and 5 become 0 and 5, -5 and -5
// become -5 and 0); limits in the wrong order are swapped.  False for 0
// and 0, which cannot be plotted.
bool correct_file_limits(AxisLimits& limits);

// The plotter settings from the text of CONFIG.DAT (the first value, the
// display type, is not used); a file that is missing or holds fewer than
// two numbers gives the defaults.
PlotterSettings read_plotter_settings();

// Reads SPLOT.DAT of the current directory, checks the counts, keeps the
// point budget and corrects the limits; then reads CONFIG.DAT.  LPLOT.DAT
// and CONFIG.DAT are not opened when SPLOT.DAT is refused.
LoadFailure read_plot_setup(PlotSetup& setup);

// The points of the kept curves, index i = (k - 1) x points + (j - 1) for
// point j of curve k, filled from LPLOT.DAT the first time each is asked
// for, in order.  Once the last one has been read the rest of the file is
// checked (it must hold the pairs of the curves beyond the budget and
// nothing else: an LPLOT.DAT of another length is not the one SPLOT.DAT
// describes), the file is closed and the store is loaded.
class PointStore {
 public:
  PointStore() = default;
  PointStore(const PointStore&) = delete;
  PointStore& operator=(const PointStore&) = delete;

  // Sizes the store for the header's curves x points and opens LPLOT.DAT,
  // which is to hold `file_points` pairs in all (those of the header when
  // not given); false when the file cannot be opened (or the memory had).
  bool open(const PlotHeader& header, long file_points = -1, const char* name = formats::kPlotPointsFile);
  bool open(const PlotSetup& setup) { return open(setup.header, setup.file_points); }
  // A store filled from memory, already loaded (for the pen plotter's
  // tests and for tools).
  void assign(int curves, int points, std::vector<float> times, std::vector<float> values);

  int curves() const { return curves_; }
  int points() const { return points_; }
  std::size_t size() const { return times_.size(); }
  bool loaded() const { return loaded_; }

  // Point i: the stored pair, or, for the next one not yet read, the next
  // pair of LPLOT.DAT.  False when the file ends early, holds something
  // else than a number or, at the last point, more or fewer pairs than it
  // is to hold (the store then stays unloaded), or for an index beyond the
  // next unread one.
  bool read(std::size_t i, float& t, float& v);
  // Stored points only (i below the number read so far).
  float time(std::size_t i) const { return times_[i]; }
  float value(std::size_t i) const { return values_[i]; }
  std::size_t index(int curve, int point) const {
    return static_cast<std::size_t>(curve - 1) * static_cast<std::size_t>(points_) +
           static_cast<std::size_t>(point - 1);
  }

 private:
  int curves_ = 0;
  int points_ = 0;
  std::vector<float> times_;
  std::vector<float> values_;
  std::size_t filled_ = 0;
  long file_points_ = 0;
  bool loaded_ = false;
  std::unique_ptr<formats::PlotFileReader> file_;
};

}  // namespace plotter
