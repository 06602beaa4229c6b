// The curves of a result and their names.  A result holds, at every
// printed time, the voltage and the current at both ends of each of its N
// conductors: 4N curves.  Each has one name for tools and one for people:
//
//   key     "v2_end1"    --curves of surge plot, the CSV column without its unit
//   column  "v2_end1_V"  the CSV column ("i1_end2_A" for a current)
//   label   "v2 end 1"   legends and read-outs
//
// The plot chain numbers its voltage curves c = (e - 1) N + j for line end
// e and conductor j (plot_curve).
#pragma once

#include <string>
#include <string_view>

namespace formats {

enum class CurveKind { kVoltage, kCurrent };

struct CurveId {
  CurveKind kind = CurveKind::kVoltage;
  int end = 1;        // line end, 1 or 2
  int conductor = 1;  // 1..N
  friend bool operator==(const CurveId&, const CurveId&) = default;
};

std::string curve_key(const CurveId& id);
std::string curve_column(const CurveId& id);
std::string curve_label(const CurveId& id);
// "V" or "A".
std::string_view unit_of(CurveKind k);

// The curve a key names ("v2_end1", "i1_end2"; the CSV column with its
// unit is taken too); false for anything else and for a conductor beyond
// `n`.
bool parse_curve_key(std::string_view key, int n, CurveId& id);

// Where a curve stands in the printed order of a result of `n`
// conductors, from 0: the voltages of end 1 conductors 1..N, of end 2,
// then the currents in the same order.  The CSV's column of the curve is
// this plus 1 (the time comes first).
int curve_index(const CurveId& id, int n);
CurveId curve_at(int index, int n);

// The voltage curve that the plot chain numbers c (1..2N).
inline CurveId plot_curve(int c, int n) { return CurveId{CurveKind::kVoltage, c > n ? 2 : 1, c > n ? c - n : c}; }

}  // namespace formats
