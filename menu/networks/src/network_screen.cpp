// The fixed layout of the network screen and the node summaries.
#include <cstdio>
#include <string>

#include "networks/element_editor.h"
#include "screen/window.h"

namespace networks {

using formats::Quantity;

namespace {

constexpr char kLine = '\xC4';

using screen::put_text;

// A stored count or node number as "%d" in its 2-column field.
std::string count_field_text(float stored) {
  // A NaN fails all three comparisons below, including the one with itself, and is shown as this
  // 0.
  long v = 0;
  // Clamping comes before the cast because converting an out-of-range float to an integer is
  // undefined. The limits are the widest numbers two columns hold: 120 shows as 99 and -12 as -9.
  if (stored >= 99.0f)
    v = 99;
  else if (stored <= -9.0f)
    v = -9;
  else if (stored == stored)
    v = static_cast<long>(stored);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%ld", v);
  std::string s = buf;
  // Pads one-digit numbers, so 3 becomes "3 " and overwrites both columns of an earlier number.
  s.resize(2, ' ');
  return s;
}

std::string prefix_text(const formats::UnitPrefix& u) { return std::string(1, static_cast<char>(u.character)); }

// Templates for the left (1) and right (2) side of the screen; show_summary writes numbers and
// prefixes into their gaps, so a changed text needs its columns there changed too.
struct SummaryText {
  std::string_view name1, name2;    // 18 columns each
  std::string_view value1, value2;  // 24 columns each
};

// Indexed by kind - 1.
const SummaryText kSummaries[9] = {
    {"     SHORT CIRCUIT", "SHORT CIRCUIT     ", "                        ", "                        "},
    {"      RESISTOR (R)", "RESISTOR (R)      ", "     R=          \xEA      ", "      R=          \xEA     "},
    {"         GENERATOR", "GENERATOR         ", "R=          \xEA,    points", "R=          \xEA,    points"},
    {"          INDUCTOR", "INDUCTOR          ", "     L=          H      ", "      L=          H     "},
    {"      OPEN CIRCUIT", "OPEN CIRCUIT      ", "                        ", "                        "},
    {"      RESISTOR (G)", "RESISTOR (G)      ", "     G=          S      ", "      G=          S     "},
    {"         CAPACITOR", "CAPACITOR         ", "     C=          F      ", "      C=          F     "},
    {"NONLINEAR RESISTOR", "NONLINEAR RESISTOR", "            points      ", "         points         "},
    {"   INTERCONNECTION", "INTERCONNECTION   ", "         to node        ", "      to node           "},
};

}  // namespace

// Prints six decimals and then cuts or pads to eight characters without rounding again: 50 gives
// "50.000000" and shows as "50.00000", 2200 shows as "2200.000".
std::string value_field_text(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v));
  std::string s(buf);
  s.resize(8, ' ');
  return s;
}

// Clears the whole screen, so it has to run before the first show_summary.
void draw_network_layout(int n) {
  screen::clear_screen();
  screen::hide_cursor();
  put_text(0, 24, "** DEFINING TERMINAL NETWORKS **");
  put_text(2, 9, "NETWORK #1");
  put_text(2, 61, "NETWORK #2");
  std::string conductor = "o" + std::string(38, kLine) + "o";
  for (int k = 1; k <= n; ++k) put_text(conductor_row(k), 20, conductor);
}

// Draws nothing for a slot without an element. The template goes first because it blanks the old
// summary; the numbers are then laid over it.
void show_summary(int slot, int n, const NetworkTable& table, const formats::Units& units) {
  const NetworkSlot& s = table.slot(slot);
  if (!is_element_kind(s.kind)) return;
  const bool first = network_of(slot, n) == 1;
  const int row = conductor_row(node_of(slot, n));
  const SummaryText& t = kSummaries[s.kind - 1];
  put_text(row, first ? 1 : 61, first ? t.name1 : t.name2);
  put_text(row + 1, first ? 1 : 55, first ? t.value1 : t.value2);

  // One value field and its unit prefix at the columns of the usual layout.
  auto value = [&](float v, const formats::UnitPrefix& u) {
    // Stored values are in SI units and are divided by the prefix scale: 1e-9 H under nano shows
    // as 1.000000. Column 8 follows the seven characters of "     R=" that start at column 1.
    put_text(row + 1, first ? 8 : 63, value_field_text(v / u.scale));
    put_text(row + 1, first ? 17 : 72, prefix_text(u));
  };
  switch (s.kind) {
    case RESISTOR_R:
      value(s.value(1), units[Quantity::kResistance]);
      break;
    case RESISTOR_G:
      value(s.value(1), units[Quantity::kConductance]);
      break;
    // Only the first value is shown here; the other two values of an inductor or capacitor do not
    // appear in the summary.
    case INDUCTOR:
      value(s.value(1), units[Quantity::kInductance]);
      break;
    case CAPACITOR:
      value(s.value(1), units[Quantity::kCapacitance]);
      break;
    case GENERATOR:
      // The generator keeps its point count at index 1 and its resistance at index 2, and its
      // template is packed tighter, hence columns of its own.
      put_text(row + 1, first ? 3 : 57, value_field_text(s.value(2) / units[Quantity::kResistance].scale));
      put_text(row + 1, first ? 12 : 66, prefix_text(units[Quantity::kResistance]));
      put_text(row + 1, first ? 16 : 70, count_field_text(s.value(1)));
      break;
    case NONLINEAR_RESISTOR:
      put_text(row + 1, first ? 11 : 62, count_field_text(s.value(1)));
      break;
    case INTERCONNECTION:
      put_text(row + 1, first ? 18 : 69, count_field_text(s.value(1)));
      break;
    default:
      break;
  }
}

}  // namespace networks
