// The plot files that carry the line-end voltages from trcgen through
// trcpick to the plotters:
//
//   PLOT.DAT   a count line (curves, points per curve), then one point per
//              line: every curve, each in time order, in curve order
//   LPLOT.DAT  the point lines of the curves to be drawn, no count line
//   SPLOT.DAT  curves in LPLOT.DAT and points per curve; tmin and tmax;
//              vmin and vmax (the voltages taken together with 0)
//
// With N conductors curve c = (e - 1) N + j is line end e, conductor j.
// Numbers are written in the free form of at most seven significant
// digits (" 0 ", " 1E-09 ", "-2.5 "), lines end in CR LF, and every file
// is written whole: until it is complete nothing replaces the file of
// that name (then the old file is removed and the new one renamed into
// its place).  Readers take the numbers in free form.  The names of the
// three files are in formats/file_names.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "formats/file_names.h"  // the names of the three files
#include "platform/files.h"

namespace formats {

// SPLOT.DAT: two integer counts, then the limits as single-precision
// reals.
struct PlotHeader {
  int curves = 0;
  int points = 0;
  float tmin = 0, tmax = 0;
  float vmin = 0, vmax = 0;
};

// The voltage range of the points written: it starts at 0 to 0 and takes
// in every voltage, so that it always contains 0.
struct ValueRange {
  float vmin = 0, vmax = 0;
  void add(float v) {
    if (v < vmin) vmin = v;
    if (v > vmax) vmax = v;
  }
};

// A point file (PLOT.DAT or LPLOT.DAT) written under a temporary name and
// put in place by commit().
class PointFileWriter {
 public:
  explicit PointFileWriter(const std::string& name);
  PointFileWriter(const PointFileWriter&) = delete;
  PointFileWriter& operator=(const PointFileWriter&) = delete;

  // The count line of PLOT.DAT.
  void counts(int curves, int points);
  // One point line; its voltage joins range().  A time or voltage that is
  // not a finite number fails the file: it is never written.
  void point(float t, float v);
  // Point lines as CurveLines makes them, and the range of their voltages.
  void lines(const std::string& text, const ValueRange& range);
  // Puts the file in place; false when it could not be written in full,
  // and then the file of that name stays as it was.
  bool commit();

  const ValueRange& range() const { return range_; }

 private:
  std::string name_;
  platform::FileReplacement out_;
  std::string pending_;  // written to the file at the next lines() or commit()
  ValueRange range_;
  bool ok_;
};

// The point lines of curves that share their times: each time is put in
// its written form once, for every curve.
class CurveLines {
 public:
  // The times t[0 .. points-1]; ok() is false when one is not finite.
  CurveLines(const float* t, std::size_t points);
  bool ok() const { return ok_; }
  // Appends the lines of one curve with the voltages v[0 .. points-1] to
  // `out`, and their voltages to `range`; false (nothing appended) when a
  // time or a voltage is not finite.
  bool append(std::string& out, const float* v, ValueRange& range) const;

 private:
  std::string times_;              // the written times, one after another
  std::vector<std::size_t> ends_;  // where each ends in times_
  bool ok_ = true;
};

// Appends the point line of (t, v) to `out`; false when t or v is not a
// finite number (nothing is appended then).
bool append_point_line(std::string& out, float t, float v);

// SPLOT.DAT's three lines; the limits must be finite.
std::string plot_header_text(const PlotHeader& header);
// Writes SPLOT.DAT's three lines; false when the file could not be
// written (the old one stays).
bool write_plot_header(const std::string& name, const PlotHeader& header);
// The SPLOT.DAT that says there is nothing to plot: the one line " 0  0 ".
bool write_nothing_to_plot(const std::string& name);
// Puts a small plot file of `text` in place whole; false when it could
// not be written (the old one stays).
bool write_plot_text(const std::string& name, const std::string& text);

enum class ReadStatus {
  kOk,
  kCannotOpen,  // missing, not an ordinary file, or not readable
  kBad,         // ended early, or an item is not a number in range
};

// The free-form numbers of a plot file, read in pieces so that a file of
// any size costs little memory.  The file is found whatever the case of
// its name.
class PlotFileReader {
 public:
  explicit PlotFileReader(const std::string& name);
  ~PlotFileReader();
  PlotFileReader(const PlotFileReader&) = delete;
  PlotFileReader& operator=(const PlotFileReader&) = delete;

  bool is_open() const { return file_ != nullptr; }
  // A 16-bit integer: a number rounded to the nearest integer, halves to
  // even; false beyond -32768..32767.
  bool read_int16(int& value);
  // The same within -2147483648..2147483647.
  bool read_int32(std::int32_t& value);
  // A real within single precision (a smaller one reads as 0 or a
  // subnormal); false beyond it.
  bool read_real(float& value);
  // One point: the time, then the voltage.
  bool read_point(float& t, float& v) { return read_real(t) && read_real(v); }
  // Whether nothing but separators is left: a file that holds more than
  // it should does not end after its last number.
  bool at_end();

 private:
  bool next_number(double& value);
  bool refill();
  std::FILE* file_ = nullptr;
  std::string text_;          // read and not yet taken
  std::size_t pos_ = 0;       // first character not yet taken
  std::size_t complete_ = 0;  // text_[pos_, complete_) ends at a separator
  bool eof_ = false;
};

// The texts of both plotters' failure boxes (37 characters) for a plot
// file that ends early or cannot be read.
inline constexpr std::string_view kPlotHeaderInError = "FILE SPLOT.DAT INCOMPLETE OR IN ERROR";
inline constexpr std::string_view kPlotPointsInError = "FILE LPLOT.DAT INCOMPLETE OR IN ERROR";

// How a plotter takes SPLOT.DAT's counts: trcview as 16-bit integers
// (-32768..32767), trcmono, which stores no points, as 32-bit ones.
enum class CountWidth { k16, k32 };

// Reads SPLOT.DAT: the two counts, then the four limits.  On kBad the
// fields read before the failure are filled in.
ReadStatus read_plot_header(const std::string& name, PlotHeader& header, CountWidth counts = CountWidth::k16);

}  // namespace formats
