/*
 * Prepares a plot in two stages: the header, its limits and the plotter settings are checked
 * first, then the points are read one by one as they are asked for. The setup trims the header to
 * the point budget and keeps the untrimmed total. The point store needs both, to size its arrays
 * and to check that the file ends where it should. Once the last point is in and that check has
 * passed, the store answers from memory alone.
 */
#include "plotter/plot_model.h"

#include <new>
#include <utility>

#include "formats/config_file.h"

namespace plotter {

std::string_view failure_message(LoadFailure failure) {
  switch (failure) {
    case LoadFailure::kNone:
      break;
    case LoadFailure::kInsufficientPoints:
      return "    INSUFFICIENT NUMBER OF POINTS    ";
    case LoadFailure::kOutOfRange:
      return "          DATA OUT OF RANGE          ";
    case LoadFailure::kHeaderFile:
      return formats::kPlotHeaderInError;
    case LoadFailure::kPointFile:
      return formats::kPlotPointsInError;
  }
  return "";
}

// Whole curves are dropped first: 3 curves of 8000 points exceed the budget of 16384, and 16384 /
// 8000 keeps 2. A single curve over the budget gives 0 here, so it is kept and its points are cut
// instead.
void limit_points(PlotHeader& h) {
  const long total = static_cast<long>(h.curves) * static_cast<long>(h.points);
  if (total <= kMaxPoints) return;
  h.curves = static_cast<int>(kMaxPoints / h.points);
  if (h.curves == 0) {
    h.curves = 1;
    h.points = static_cast<int>(kMaxPoints);
  }
}

// Equal limits are opened towards zero, so 5 and 5 become 0 and 5, and -5 and -5 become -5 and 0.
// Two zeros give no range to open and fail.
bool correct_file_limits(AxisLimits& a) {
  if (a.lower == a.upper) {
    if (a.lower == 0) return false;
    if (a.lower > 0)
      a.lower = 0;
    else
      a.upper = 0;
  }
  if (a.lower > a.upper) std::swap(a.lower, a.upper);
  return true;
}

PlotterSettings read_plotter_settings() {
  const formats::ConfigRecord config = formats::read_config();
  PlotterSettings s;
  if (config.found && config.count >= 2) {
    s.plotter_flag = config.plotter();
    s.serial_fixed = true;
  }
  return s;
}

LoadFailure read_plot_setup(PlotSetup& setup) {
  PlotHeader& h = setup.header;
  if (formats::read_plot_header(formats::kPlotHeaderFile, h) != formats::ReadStatus::kOk)
    return LoadFailure::kHeaderFile;
  if (h.curves < 1 || h.points < 2) return LoadFailure::kInsufficientPoints;
  setup.names = formats::read_curve_names(h);  // with the header as read
  // Taken before limit_points changes the header, because the store must know how many pairs the
  // file holds, dropped curves included.
  setup.file_points = static_cast<long>(h.curves) * h.points;
  limit_points(h);
  setup.file_limits.time = AxisLimits{h.tmin, h.tmax};
  setup.file_limits.value = AxisLimits{h.vmin, h.vmax};
  if (!correct_file_limits(setup.file_limits.time) || !correct_file_limits(setup.file_limits.value))
    return LoadFailure::kOutOfRange;
  setup.settings = read_plotter_settings();
  return LoadFailure::kNone;
}

bool PointStore::open(const PlotHeader& h, long file_points, const char* name) {
  curves_ = h.curves;
  points_ = h.points;
  // A negative count means that the file holds just what the header says.
  file_points_ = file_points >= 0 ? file_points : static_cast<long>(h.curves) * h.points;
  filled_ = 0;
  loaded_ = false;
  const std::size_t n = static_cast<std::size_t>(h.curves) * static_cast<std::size_t>(h.points);
  try {
    times_.assign(n, 0.0f);
    values_.assign(n, 0.0f);
  } catch (const std::bad_alloc&) {
    return false;
  }
  file_ = std::make_unique<formats::PlotFileReader>(name);
  if (!file_->is_open()) {
    file_.reset();
    return false;
  }
  return true;
}

void PointStore::assign(int curves, int points, std::vector<float> times, std::vector<float> values) {
  curves_ = curves;
  points_ = points;
  times_ = std::move(times);
  values_ = std::move(values);
  filled_ = times_.size();
  loaded_ = true;
  file_.reset();
}

bool PointStore::read(std::size_t i, float& t, float& v) {
  if (i < filled_) {
    t = times_[i];
    v = values_[i];
    return true;
  }
  // Until loaded, only the next unread pair can be fetched, so the first pass must ask for indices
  // in rising order. A failed read leaves filled_ as it was.
  if (i != filled_ || !file_ || !file_->read_point(t, v)) return false;
  times_[i] = t;
  values_[i] = v;
  if (++filled_ == times_.size()) {
    // The curves beyond the budget are passed over, and then the file
    // must end.
    for (long rest = file_points_ - static_cast<long>(filled_); rest > 0; --rest) {
      float pass_t, pass_v;
      if (!file_->read_point(pass_t, pass_v)) return false;
    }
    if (!file_->at_end()) return false;
    file_.reset();
    loaded_ = true;
  }
  return true;
}

}  // namespace plotter
