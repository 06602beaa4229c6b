#include "networks/network_table.h"

#include <cmath>

namespace networks {

namespace {

struct KindText {
  std::string_view palette;
  std::string_view name;
};

constexpr std::array<KindText, 9> kKindTexts = {{
    {"   SHORT CIRCUIT    ", "SHORT CIRCUIT"},
    {"    RESISTOR (R)    ", "RESISTOR (R)"},
    {"     GENERATOR      ", "GENERATOR"},
    {"     INDUCTOR       ", "INDUCTOR"},
    {"    OPEN CIRCUIT    ", "OPEN CIRCUIT"},
    {"    RESISTOR (G)    ", "RESISTOR (G)"},
    {"     CAPACITOR      ", "CAPACITOR"},
    {" NONLINEAR RESISTOR ", "NONLINEAR RESISTOR"},
    {"  INTERCONNECTION   ", "INTERCONNECTION"},
}};

}  // namespace

bool is_element_kind(int kind) { return kind >= SHORT_CIRCUIT && kind <= INTERCONNECTION; }

void NetworkTable::clear() {
  for (NetworkSlot& s : slots) {
    s.kind = NOT_DEFINED;
    s.values.fill(0.0f);
  }
}

int stored_point_count(const NetworkSlot& slot) {
  float v = slot.value(1);
  if (!(v > 0.0f)) return 0;  // also NaN
  if (v >= static_cast<float>(kMaxPoints)) return kMaxPoints;
  return static_cast<int>(v);
}

std::string_view palette_text(int kind) {
  return is_element_kind(kind) ? kKindTexts[static_cast<std::size_t>(kind - 1)].palette : std::string_view();
}

std::string_view element_name(int kind) {
  return is_element_kind(kind) ? kKindTexts[static_cast<std::size_t>(kind - 1)].name : std::string_view();
}

std::string network_extension(int n) { return "nw" + std::to_string(n); }

std::string network_pattern(int n) { return "*." + network_extension(n); }

}  // namespace networks
