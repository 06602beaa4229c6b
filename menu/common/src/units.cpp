#include "menu/units.h"

#include <string>

#include "platform/files.h"
#include "textio/number_reader.h"

namespace menu {

namespace {

constexpr std::uint8_t kMicroSign = 0xE6;

constexpr UnitChoice kNone{' ', 1.0};
constexpr UnitChoice kMilli{'m', 1e-3};
constexpr UnitChoice kKilo{'k', 1e3};
constexpr UnitChoice kMicro{kMicroSign, 1e-6};
constexpr UnitChoice kNano{'n', 1e-9};
constexpr UnitChoice kPico{'p', 1e-12};

// One quantity of config.dat: the prefixes of selectors 1, 2, 3 and the
// selector taken when the file gives none or one outside the columns.
struct Quantity {
  UnitChoice columns[3];
  int count;
  int fallback;
};

constexpr Quantity kQuantities[8] = {
    {{kMicro, kNano, kPico}, 3, 2},   // inductance of a lumped inductor
    {{kNano, kPico, kNone}, 2, 2},    // capacitance of a lumped capacitor
    {{kMicro, kNano, kPico}, 3, 2},   // time
    {{kNone, kMilli, kMicro}, 3, 2},  // line length
    {{kNone, kMilli, kMicro}, 3, 2},  // current
    {{kNone, kMilli, kNone}, 2, 2},   // voltage
    {{kNone, kKilo, kNone}, 2, 1},    // resistance
    {{kNone, kMilli, kNone}, 2, 1},   // conductance
};

UnitChoice choice(const Quantity& q, long selector) {
  if (selector < 1 || selector > q.count) selector = q.fallback;
  return q.columns[selector - 1];
}

}  // namespace

UnitConfig read_unit_config() {
  long selectors[8];
  for (int i = 0; i < 8; ++i) selectors[i] = kQuantities[i].fallback;

  std::string text;
  if (platform::read_whole_file("config.dat", text)) {
    textio::NumberReader reader(text);
    long value = 0;
    // The display type and the plotter flag belong to the plotters.
    bool ok = reader.next_int(value) == textio::ReadStatus::kOk &&
              reader.next_int(value) == textio::ReadStatus::kOk;
    for (int i = 0; ok && i < 8; ++i) {
      ok = reader.next_int(value) == textio::ReadStatus::kOk;
      if (ok) selectors[i] = value;
    }
  }

  UnitConfig c;
  UnitChoice* out[8] = {&c.inductance, &c.capacitance, &c.time,       &c.length,
                        &c.current,    &c.voltage,     &c.resistance, &c.conductance};
  for (int i = 0; i < 8; ++i) *out[i] = choice(kQuantities[i], selectors[i]);
  return c;
}

}  // namespace menu
