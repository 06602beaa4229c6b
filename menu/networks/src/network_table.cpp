/*
 * Resets the slots of the network table, reads a slot's stored point count as a bounded integer,
 * and looks up the palette caption of an element kind.
 */
#include "networks/network_table.h"

#include <cmath>

namespace networks {

namespace {

// The palette items in kind order.
constexpr std::array<std::string_view, 9> kPaletteTexts = {
    "   SHORT CIRCUIT    ", "    RESISTOR (R)    ", "     GENERATOR      ",
    "     INDUCTOR       ", "    OPEN CIRCUIT    ", "    RESISTOR (G)    ",
    "     CAPACITOR      ", " NONLINEAR RESISTOR ", "  INTERCONNECTION   ",
};

}  // namespace

void NetworkTable::clear() {
  for (NetworkSlot& s : slots) {
    s.kind = NOT_DEFINED;
    s.values.fill(0.0f);
  }
}

int stored_point_count(const NetworkSlot& slot) {
  float v = slot.value(1);
  if (!(v > 0.0f)) return 0;  // also NaN
  // Limiting before the cast keeps a huge float from overflowing int, and callers can loop up to
  // the result within kMaxPoints.
  if (v >= static_cast<float>(kMaxPoints)) return kMaxPoints;
  return static_cast<int>(v);
}

std::string_view palette_text(int kind) {
  // Kinds count from 1; other numbers give an empty view.
  return is_element_kind(kind) ? kPaletteTexts[static_cast<std::size_t>(kind - 1)] : std::string_view();
}

}  // namespace networks
