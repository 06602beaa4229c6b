/*
 * Keeps the names of plotted curves in a file beside the plot data and reads them back only if
 * they belong to the same plot. The writer puts down the plot header, the number of conductors,
 * then one line per curve with its number and label. The reader compares that header with the
 * caller's and rebuilds each label from its number; a mismatch gives an empty CurveNames, whose
 * curves are then called "curve 1", "curve 2" and so on.
 */
#include "formats/curve_names.h"

#include <cstdio>
#include <string_view>

#include "formats/limits.h"
#include "platform/files.h"
#include "textio/number_format.h"
#include "textio/number_reader.h"

namespace formats {

namespace {

// NPLOT.DAT names at most 2 x 9 curves in a few hundred bytes: a larger
// file is none that the plot chain wrote.
constexpr std::size_t kMaxNamesFile = 4096;

void append_line_end(std::string& s) { s += "\r\n"; }

// The next line of `text` from `pos`, without its line end.
bool next_line(std::string_view text, std::size_t& pos, std::string_view& line) {
  if (pos >= text.size()) return false;
  std::size_t end = text.find('\n', pos);
  if (end == std::string_view::npos) end = text.size();
  line = text.substr(pos, end - pos);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // After a last line without a line feed this is one past the size, which the test at the top
  // takes as the end.
  pos = end + 1;
  return true;
}

// The numbers of one line, exactly `count` of them.
bool line_numbers(std::string_view line, double* out, int count) {
  textio::NumberReader r(line);
  for (int i = 0; i < count; ++i)
    if (r.next(out[i]) != textio::ReadStatus::kOk) return false;
  // A further item on the line makes it fail, so a line with three numbers is not taken for a
  // pair.
  return r.only_separators_left();
}

// The header lines as the plot files write them, read back as the plot
// files are read: equal numbers give equal values.
bool same_header(std::string_view text, std::size_t& pos, const PlotHeader& h) {
  std::string_view line;
  double v[2];
  if (!next_line(text, pos, line) || !line_numbers(line, v, 2)) return false;
  if (v[0] != h.curves || v[1] != h.points) return false;
  const float limits[2][2] = {{h.tmin, h.tmax}, {h.vmin, h.vmax}};
  for (const auto& pair : limits) {
    if (!next_line(text, pos, line) || !line_numbers(line, v, 2)) return false;
    // The text is read as double; narrowing it gives the same float that reading the plot header
    // gives, so exact comparison works.
    if (static_cast<float>(v[0]) != pair[0] || static_cast<float>(v[1]) != pair[1]) return false;
  }
  return true;
}

}  // namespace

// The curves of end 1 come first, then those of end 2: with three conductors, conductor 1 at end 2
// is curve 4.
int plot_curve_number(const CurveId& id, int conductors) { return (id.end - 1) * conductors + id.conductor; }

std::string unnamed_curve(int k) { return "curve " + std::to_string(k); }

CurveNames::CurveNames(int conductors, std::vector<CurveId> curves)
    : conductors_(conductors), curves_(std::move(curves)) {}

CurveNames CurveNames::every_curve(int conductors) {
  std::vector<CurveId> curves;
  for (int e = 1; e <= 2; ++e)
    for (int j = 1; j <= conductors; ++j) curves.push_back(plot_curve((e - 1) * conductors + j, conductors));
  return CurveNames(conductors, std::move(curves));
}

std::string CurveNames::name(int k) const {
  const std::optional<CurveId> c = id(k);
  return c ? curve_label(*c) : unnamed_curve(k);
}

std::optional<CurveId> CurveNames::id(int k) const {
  // Positions count from 1 in the list of plotted curves, which may hold fewer than the result
  // has.
  if (!known() || k < 1 || k > static_cast<int>(curves_.size())) return std::nullopt;
  return curves_[static_cast<std::size_t>(k - 1)];
}

bool write_curve_names(const PlotHeader& h, const CurveNames& names, const std::string& file) {
  // Names that do not fit the header also remove the old file, so that no names from an earlier
  // plot stay behind.
  if (!names.known() || static_cast<int>(names.curves().size()) != h.curves) {
    platform::remove_file(file);
    return false;
  }
  std::string s = plot_header_text(h);
  textio::append_free7(s, names.conductors());
  append_line_end(s);
  for (const CurveId& c : names.curves()) {
    textio::append_free7(s, plot_curve_number(c, names.conductors()));
    s += curve_label(c);
    append_line_end(s);
  }
  if (write_plot_text(file, s)) return true;
  platform::remove_file(file);
  return false;
}

CurveNames read_curve_names(const PlotHeader& h, const std::string& file) {
  std::FILE* f = platform::open_for_reading(file, "rb");
  if (!f) return {};
  // One byte above the limit is asked for, so that a file that is too large shows itself by
  // filling it.
  std::string text(kMaxNamesFile + 1, '\0');
  text.resize(std::fread(text.data(), 1, text.size(), f));
  std::fclose(f);
  if (text.size() > kMaxNamesFile) return {};

  std::size_t pos = 0;
  std::string_view line;
  double n = 0;
  if (!same_header(text, pos, h) || !next_line(text, pos, line) || !line_numbers(line, &n, 1)) return {};
  // The range is tested before the cast, which would be undefined for a huge value; the negated
  // form also refuses NaN. 2.5 fails the second test.
  if (!(n >= 1 && n <= kMaxConductors) || n != static_cast<int>(n)) return {};
  const int conductors = static_cast<int>(n);
  std::vector<CurveId> curves;
  int last = 0;
  while (next_line(text, pos, line)) {
    textio::NumberReader r(line);
    double c = 0;
    if (r.next(c) != textio::ReadStatus::kOk) {
      if (r.only_separators_left()) continue;  // an empty line
      return {};
    }
    // Increasing curve numbers of this result, each with its own name.
    if (!(c > last && c <= 2 * conductors) || c != static_cast<int>(c)) return {};
    // Keeping the last number makes a repeated or descending curve fail on the next line.
    last = static_cast<int>(c);
    const CurveId id = plot_curve(last, conductors);
    // What follows the number must be one blank and then exactly the label that this number gives.
    std::string_view rest = line.substr(r.position());
    if (rest.empty() || rest.front() != ' ') return {};
    rest.remove_prefix(1);
    if (rest != curve_label(id)) return {};
    curves.push_back(id);
  }
  // The file may be cut off at a line end; the header's curve count shows it.
  if (static_cast<int>(curves.size()) != h.curves) return {};
  return CurveNames(conductors, std::move(curves));
}

CurveNames read_plot_curve_names() {
  PlotHeader h;
  if (read_plot_header(kPlotHeaderFile, h) != ReadStatus::kOk) return {};
  return read_curve_names(h);
}

}  // namespace formats
