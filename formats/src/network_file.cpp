/*
 * Builds the text of one network record. record_shape() is the single table of what each kind
 * holds, and record_text() walks that shape in file order, so both the layout and the value
 * positions derived from it follow from one place.
 */
#include "formats/network_file.h"

#include <cstdio>

#include "textio/number_format.h"

namespace formats {

namespace {

std::string int_line(const char* format, int v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

}  // namespace

RecordShape record_shape(int kind) {
  using V = ValueKind;
  RecordShape s;
  // Only the first `values` entries of value_kinds mean anything; the rest keep the zero
  // enumerator, kResistance.
  switch (kind) {
    case RESISTOR_R:
      s.values = 1;
      s.value_kinds = {V::kResistance};
      break;
    case RESISTOR_G:
      s.values = 1;
      s.value_kinds = {V::kConductance};
      break;
    case INDUCTOR:
      s.values = 3;
      s.value_kinds = {V::kInductance, V::kResistance, V::kConductance};
      break;
    case CAPACITOR:
      s.values = 3;
      s.value_kinds = {V::kCapacitance, V::kConductance, V::kResistance};
      break;
    case GENERATOR:
      s.counted = true;
      s.values = 1;
      s.value_kinds = {V::kResistance};
      s.points = true;
      break;
    case NONLINEAR_RESISTOR:
      s.counted = true;
      s.points = true;
      break;
    case INTERCONNECTION:
      s.node = true;
      break;
    default:  // the two circuits, and codes outside 1..9
      break;
  }
  return s;
}

std::string count_line(int count) { return int_line("%2d\n", count); }

std::string point_line(double x, double y) { return textio::format_e8(x) + " " + textio::format_e8(y) + "\n"; }

std::string record_text(const NetworkRecord& r) {
  // Has to come first: an unknown code has the same empty shape as the two circuits and would
  // otherwise get a code line.
  if (!is_element_kind(r.kind)) return {};
  const RecordShape shape = record_shape(r.kind);
  std::string out = int_line("%1d\n", r.kind);
  if (shape.counted) out += count_line(static_cast<int>(r.x.size()));
  for (int v = 0; v < shape.values; ++v) out += textio::format_e8(r.values[static_cast<std::size_t>(v)]) + "\n";
  // The count line was taken from x, so x also sets the number of points: missing y values become
  // 0 and surplus ones are dropped.
  if (shape.points)
    for (std::size_t j = 0; j < r.x.size(); ++j) out += point_line(r.x[j], j < r.y.size() ? r.y[j] : 0.0);
  if (shape.node) out += int_line("%1d\n", r.node);
  out += "\n";
  return out;
}

}  // namespace formats
