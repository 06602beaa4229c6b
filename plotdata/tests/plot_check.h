// Checks that the plot files in the current directory agree with each
// other and hold finite numbers only.
#pragma once

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "formats/curve_names.h"
#include "formats/file_names.h"
#include "formats/plot_files.h"

namespace plotdata_test {

inline std::string file_text(const std::string& name) {
  // A file that cannot be opened gives an empty text, the same as an empty file.
  std::ifstream in(name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The curves of PLOT.DAT, each its times and voltages in turn; empty
// when it cannot be read whole.
inline std::vector<std::vector<float>> plot_file_curves() {
  formats::PlotFileReader plot(formats::kPlotFile);
  int curves = 0, points = 0;
  if (!plot.read_int16(curves) || !plot.read_int16(points) || curves < 0 || points < 0) return {};
  std::vector<std::vector<float>> out(static_cast<std::size_t>(curves));
  for (auto& curve : out)
    for (int i = 0; i < points; ++i) {
      float t, v;
      if (!plot.read_point(t, v)) return {};
      curve.push_back(t);
      curve.push_back(v);
    }
  return out;
}

// "" when SPLOT.DAT is the nothing-to-plot file, or when SPLOT.DAT,
// LPLOT.DAT and NPLOT.DAT (and PLOT.DAT, with `all_curves`: trcgen's
// files) agree: NPLOT.DAT names every curve, and each is the curve of
// PLOT.DAT that it names (where PLOT.DAT can be read); otherwise what is
// wrong.
inline std::string check_plot_files(bool all_curves) {
  const std::string header_text = file_text(formats::kPlotHeaderFile);
  if (header_text == " 0  0 \r\n") return "";
  for (const char* name : {formats::kPlotHeaderFile, formats::kPlotPointsFile, formats::kPlotFile}) {
    std::string t = file_text(name);
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (t.find("NAN") != std::string::npos || t.find("INF") != std::string::npos)
      return std::string(name) + " holds NaN or Inf";
  }
  formats::PlotHeader h;
  if (formats::read_plot_header(formats::kPlotHeaderFile, h) != formats::ReadStatus::kOk)
    return "SPLOT.DAT cannot be read: " + header_text;
  if (h.curves < 0 || h.points < 1) return "SPLOT.DAT counts: " + header_text;
  if (!(h.vmin <= 0 && h.vmax >= 0 && h.tmin <= h.tmax)) return "SPLOT.DAT ranges: " + header_text;
  if (all_curves && (h.tmin != 0 || h.curves % 2 != 0)) return "SPLOT.DAT of trcgen: " + header_text;

  formats::PlotFileReader points(formats::kPlotPointsFile);
  formats::PlotFileReader plot(formats::kPlotFile);
  if (all_curves) {
    int c = 0, p = 0;
    if (!plot.read_int16(c) || !plot.read_int16(p) || c != h.curves || p != h.points) return "PLOT.DAT counts";
  }
  const formats::CurveNames names = formats::read_curve_names(h);
  if (!names.known()) return "NPLOT.DAT does not name the curves of LPLOT.DAT";
  if (all_curves && names.curves() != formats::CurveNames::every_curve(h.curves / 2).curves())
    return "NPLOT.DAT of trcgen does not name every curve";
  const std::vector<std::vector<float>> source = plot_file_curves();
  const std::vector<float>* named = nullptr;  // the curve of PLOT.DAT that NPLOT.DAT names
  float vmin = 0, vmax = 0;
  for (long i = 0; i < static_cast<long>(h.curves) * h.points; ++i) {
    float t, v;
    if (!points.read_point(t, v)) return "LPLOT.DAT ends at point " + std::to_string(i + 1);
    if (!std::isfinite(t) || !std::isfinite(v)) return "LPLOT.DAT point not finite";
    if (t < h.tmin || t > h.tmax) return "LPLOT.DAT time out of range at point " + std::to_string(i + 1);
    vmin = std::min(vmin, v);
    vmax = std::max(vmax, v);
    const long k = i / h.points;
    const std::size_t at = static_cast<std::size_t>(i % h.points);
    if (at == 0 && !source.empty()) {
      const std::size_t c = formats::plot_curve_number(*names.id(static_cast<int>(k) + 1), names.conductors());
      if (c > source.size() || source[c - 1].size() != 2 * static_cast<std::size_t>(h.points))
        return "PLOT.DAT lacks the curve that NPLOT.DAT names";
      named = &source[c - 1];
    }
    if (named && ((*named)[2 * at] != t || (*named)[2 * at + 1] != v))
      return "LPLOT.DAT curve " + std::to_string(k + 1) + " is not " + names.name(static_cast<int>(k) + 1);
    if (all_curves) {
      float t2, v2;
      if (!plot.read_point(t2, v2) || t2 != t || v2 != v) return "PLOT.DAT differs at point " + std::to_string(i + 1);
    }
  }
  float extra;
  if (points.read_real(extra)) return "LPLOT.DAT holds more points";
  if (all_curves && plot.read_real(extra)) return "PLOT.DAT holds more points";
  if (vmin != h.vmin || vmax != h.vmax) return "SPLOT.DAT range is not LPLOT.DAT's: " + header_text;
  return "";
}

}  // namespace plotdata_test
