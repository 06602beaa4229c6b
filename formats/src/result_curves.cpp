/*
 * Turns the identity of a curve (kind, line end, conductor) into text or a flat index, and back
 * again. The column name is the key with a unit added, and the parser takes both forms. Ends and
 * conductors count from 1, the flat index from 0.
 */
#include "formats/result_curves.h"

#include <charconv>

namespace formats {

namespace {

char letter(CurveKind k) { return k == CurveKind::kVoltage ? 'v' : 'i'; }

}  // namespace

std::string_view unit_of(CurveKind k) { return k == CurveKind::kVoltage ? "V" : "A"; }

std::string curve_key(const CurveId& id) {
  return letter(id.kind) + std::to_string(id.conductor) + "_end" + std::to_string(id.end);
}

std::string curve_column(const CurveId& id) { return curve_key(id) + "_" + std::string(unit_of(id.kind)); }

std::string curve_label(const CurveId& id) {
  return letter(id.kind) + std::to_string(id.conductor) + " end " + std::to_string(id.end);
}

bool parse_curve_key(std::string_view key, int n, CurveId& id) {
  if (key.size() < 2) return false;
  CurveId c;
  if (key[0] == 'v')
    c.kind = CurveKind::kVoltage;
  else if (key[0] == 'i')
    c.kind = CurveKind::kCurrent;
  else
    return false;
  key.remove_prefix(1);
  // The conductor: digits only, from 1.
  const char* first = key.data();
  const char* last = key.data() + key.size();
  // from_chars would take a minus sign or leading zeros, so "v01_end1" is turned away here.
  if (first == last || *first < '1' || *first > '9') return false;
  const auto [after, ec] = std::from_chars(first, last, c.conductor);
  if (ec != std::errc() || c.conductor < 1 || c.conductor > n) return false;
  key.remove_prefix(static_cast<std::size_t>(after - first));
  if (key.starts_with("_end1"))
    c.end = 1;
  else if (key.starts_with("_end2"))
    c.end = 2;
  else
    return false;
  key.remove_prefix(5);
  if (!key.empty() && key != (c.kind == CurveKind::kVoltage ? "_V" : "_A")) return false;
  id = c;
  return true;
}

// Voltages come before currents, and end 1 before end 2. With n = 3, the current of conductor 1 at
// end 2 gets (2 + 1) * 3 + 0 = 9.
int curve_index(const CurveId& id, int n) {
  return ((id.kind == CurveKind::kCurrent ? 2 : 0) + (id.end - 1)) * n + (id.conductor - 1);
}

// Undoes curve_index for n above 0: with n = 3, index 9 gives group 3, hence current, end 2,
// conductor 1.
CurveId curve_at(int index, int n) {
  const int group = index / n;
  return CurveId{group >= 2 ? CurveKind::kCurrent : CurveKind::kVoltage, group % 2 + 1, index % n + 1};
}

}  // namespace formats
