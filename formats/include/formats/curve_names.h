// NPLOT.DAT: which curves of the result LPLOT.DAT holds, so that a picture
// or a legend can name them.  trcgen and trcpick write it with LPLOT.DAT
// and SPLOT.DAT, as one set with them (see the order of writing in
// plot_set.h):
//
//    2  101             the header of the SPLOT.DAT it goes with: curves
//    0  1E-07           and points, tmin and tmax, vmin and vmax, as
//   -0.25  1            SPLOT.DAT holds them
//    3                  N, the conductors of the result
//    2 v2 end 1         one line per curve of LPLOT.DAT, in its order: the
//    6 v3 end 2         curve number c = (e - 1) N + j and its name
//
// Numbers in the free form of the plot files, lines ending in CR LF.  The
// file speaks only for the LPLOT.DAT of the SPLOT.DAT it repeats: one that
// repeats another header, is missing, or cannot be read leaves the curves
// unnamed, and then every reader calls the k-th of them "curve k".
//
//   formats::PlotHeader h;                            // SPLOT.DAT as read
//   formats::read_plot_header(formats::kPlotHeaderFile, h);
//   const formats::CurveNames names = formats::read_curve_names(h);
//   names.name(1)   // "v2 end 1", or "curve 1" when not known
//   names.id(1)     // conductor 2, line end 1 (std::nullopt when not known)
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "formats/plot_files.h"
#include "formats/result_curves.h"  // CurveId, curve_label, plot_curve

namespace formats {

// "curve 3": the k-th curve of LPLOT.DAT (from 1) when its identity is
// not known.
std::string unnamed_curve(int k);

// The number c = (e - 1) N + j that the plot chain gives the voltage curve
// of line end e, conductor j (the inverse of plot_curve).
int plot_curve_number(const CurveId& id, int conductors);

// The curves of one LPLOT.DAT, in its order (voltage curves), or none
// known.
class CurveNames {
 public:
  // Nothing known: every curve is "curve k".
  CurveNames() = default;
  // The curves `curves` of a result of `conductors` conductors.
  CurveNames(int conductors, std::vector<CurveId> curves);
  // Every curve of a result of `conductors` conductors, as trcgen writes
  // them: end 1 conductors 1..N, then end 2.
  static CurveNames every_curve(int conductors);

  // Whether the curves are known (from NPLOT.DAT, or as written).
  bool known() const { return conductors_ > 0; }
  // N of the result; 0 when not known.
  int conductors() const { return conductors_; }
  const std::vector<CurveId>& curves() const { return curves_; }

  // The k-th curve of LPLOT.DAT (k from 1): its name, "curve k" when not known.
  std::string name(int k) const;
  // Its identity; nothing when not known.
  std::optional<CurveId> id(int k) const;

 private:
  int conductors_ = 0;
  std::vector<CurveId> curves_;
};

// Writes NPLOT.DAT (or `file`) for the LPLOT.DAT that `header` describes;
// false when it could not be written whole (the old file is gone then, so
// that it cannot speak for this LPLOT.DAT).  The curves of `names` must be
// known and as many as header.curves.
bool write_curve_names(const PlotHeader& header, const CurveNames& names, const std::string& file = kPlotNamesFile);

// Reads NPLOT.DAT (or `file`) for the LPLOT.DAT of `header`, SPLOT.DAT as
// read_plot_header read it.  The curves are known only when the file is
// complete, repeats this header exactly and names header.curves curves of
// a result of 1 to 9 conductors in increasing curve number.
CurveNames read_curve_names(const PlotHeader& header, const std::string& file = kPlotNamesFile);

// SPLOT.DAT and NPLOT.DAT of the current folder read together: the names
// of the curves that LPLOT.DAT holds now.
CurveNames read_plot_curve_names();

}  // namespace formats
