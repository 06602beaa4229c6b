#include "menu/units.h"

#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace {

using menu_testing::DialogTest;
constexpr std::uint8_t kMicro = 0xE6;

struct Expect {
  std::uint8_t prefix;
  double scale;
};

struct Case {
  const char* file_name;  // nullptr: no config.dat
  const char* contents;
  Expect units[8];  // inductance, capacitance, time, length, current, voltage, resistance, conductance
};

const Case kCases[] = {
    {nullptr, "", {{'n', 1e-9}, {'p', 1e-12}, {'n', 1e-9}, {'m', 1e-3}, {'m', 1e-3}, {'m', 1e-3}, {' ', 1}, {' ', 1}}},
    {"config.dat",
     "1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n",
     {{kMicro, 1e-6}, {'n', 1e-9}, {kMicro, 1e-6}, {' ', 1}, {' ', 1}, {' ', 1}, {' ', 1}, {' ', 1}}},
    {"config.dat",
     "2 2 3 2 3 3 3 2 2 2",
     {{'p', 1e-12}, {'p', 1e-12}, {'p', 1e-12}, {kMicro, 1e-6}, {kMicro, 1e-6}, {'m', 1e-3}, {'k', 1e3}, {'m', 1e-3}}},
    // Found whatever the case of its name.
    {"CONFIG.DAT",
     "0 0 1 1 1 1 1 1 1 1",
     {{kMicro, 1e-6}, {'n', 1e-9}, {kMicro, 1e-6}, {' ', 1}, {' ', 1}, {' ', 1}, {' ', 1}, {' ', 1}}},
    // A file that ends early: the rest keep their defaults.
    {"config.dat",
     "1 1 3 1",
     {{'p', 1e-12}, {'n', 1e-9}, {'n', 1e-9}, {'m', 1e-3}, {'m', 1e-3}, {'m', 1e-3}, {' ', 1}, {' ', 1}}},
    // Selectors outside the columns take the quantity's default.
    {"config.dat",
     "1 1 0 3 -1 4 9 3 3 3",
     {{'n', 1e-9}, {'p', 1e-12}, {'n', 1e-9}, {'m', 1e-3}, {'m', 1e-3}, {'m', 1e-3}, {' ', 1}, {' ', 1}}},
    // Reading stops at the first item that is not an integer.
    {"config.dat",
     "1 1 3 x 1 1",
     {{'p', 1e-12}, {'p', 1e-12}, {'n', 1e-9}, {'m', 1e-3}, {'m', 1e-3}, {'m', 1e-3}, {' ', 1}, {' ', 1}}},
};

TEST_F(DialogTest, ReadUnitConfigMapsSelectorsToPrefixAndScale) {
  for (const Case& c : kCases) {
    std::filesystem::remove("config.dat");
    std::filesystem::remove("CONFIG.DAT");
    if (c.file_name) write_file(c.file_name, c.contents);
    const menu::UnitConfig u = menu::read_unit_config();
    const menu::UnitChoice got[8] = {u.inductance, u.capacitance, u.time,       u.length,
                                     u.current,    u.voltage,     u.resistance, u.conductance};
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(got[i].prefix, c.units[i].prefix) << "file \"" << c.contents << "\" quantity " << i;
      EXPECT_EQ(got[i].scale, c.units[i].scale) << "file \"" << c.contents << "\" quantity " << i;
    }
  }
}

}  // namespace
