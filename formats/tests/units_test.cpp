// The units of config.dat: one prefix per quantity, the SI prefixes.
#include "formats/units.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testing/temp_folder_test.h"

namespace {

using UnitsTest = surge_testing::TempFolderTest<>;
constexpr std::uint8_t kMicro = formats::kMicroSign;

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

TEST_F(UnitsTest, ReadUnitsMapsSelectorsToPrefixAndScale) {
  for (const Case& c : kCases) {
    std::filesystem::remove("config.dat");
    std::filesystem::remove("CONFIG.DAT");
    if (c.file_name) write_file(c.file_name, c.contents);
    const formats::Units u = formats::read_units();
    for (int i = 0; i < formats::kQuantities; ++i) {
      const formats::UnitPrefix& got = u[static_cast<formats::Quantity>(i)];
      EXPECT_EQ(got.character, c.units[i].prefix) << "file \"" << c.contents << "\" quantity " << i;
      EXPECT_EQ(got.scale, c.units[i].scale) << "file \"" << c.contents << "\" quantity " << i;
    }
  }
}

// A record made without a file holds the defaults that read_units()
// gives without config.dat.
TEST_F(UnitsTest, ADefaultRecordHoldsTheDefaultsOfAMissingFile) {
  const formats::Units read = formats::read_units();
  const formats::Units made;
  for (int i = 0; i < formats::kQuantities; ++i) {
    const auto q = static_cast<formats::Quantity>(i);
    EXPECT_EQ(made[q].character, read[q].character) << i;
    EXPECT_EQ(made[q].scale, read[q].scale) << i;
  }
}

// The SI prefixes: powers of three from femto to tera, each scale exactly
// the decimal constant.
TEST(SiPrefixes, EachPowerHasItsCharacterAndExactScale) {
  const struct {
    int exponent;
    std::uint8_t character;
    double scale;
  } cases[] = {{-15, 'f', 1e-15}, {-12, 'p', 1e-12}, {-9, 'n', 1e-9}, {-6, kMicro, 1e-6}, {-3, 'm', 1e-3},
               {0, ' ', 1.0},     {3, 'k', 1e3},     {6, 'M', 1e6},   {9, 'G', 1e9},      {12, 'T', 1e12}};
  for (const auto& c : cases) {
    const formats::UnitPrefix* p = formats::si_prefix(c.exponent);
    ASSERT_NE(p, nullptr) << c.exponent;
    EXPECT_EQ(p->character, c.character) << c.exponent;
    EXPECT_EQ(p->scale, c.scale) << c.exponent;
  }
  for (int e : {-18, -4, 1, 2, 15}) EXPECT_EQ(formats::si_prefix(e), nullptr) << e;
}

}  // namespace
