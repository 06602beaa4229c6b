// config.dat as a record: what each reader finds, what it keeps when the
// file is missing, short or wrong, and the text the configuration program
// writes.
#include "formats/config_file.h"

#include <gtest/gtest.h>

#include "testing/fuzz.h"
#include "testing/temp_folder_test.h"

namespace {

using formats::Quantity;

// The count is the number of values read before the first item that is not an integer, and it may
// be 0 with found still true, as for empty text. Values not reached fall back to display 1,
// plotter 1 and length selector 2.
TEST(ConfigFile, ParsesUpToTenIntegersAndStopsAtTheFirstOtherItem) {
  struct Case {
    const char* text;
    int count;
    long display, plotter;
    int length_selector;  // value 6
  };
  const Case cases[] = {
      {"3\r\n2\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n", 10, 3, 2, 1},
      {"", 0, 1, 1, 2},
      {"2", 1, 2, 1, 2},
      {"1 2 3 x 1", 3, 1, 2, 2},                 // the length was not read
      {"1,2 3 3 3 3 3 3 3 3 9 9", 10, 1, 2, 3},  // nothing past ten values
      {"1 1 1 1 1 7", 6, 1, 1, 2},               // a selector outside the columns
      {"2.0 1", 0, 1, 1, 2},                     // a real is not an integer
  };
  for (const Case& c : cases) {
    const formats::ConfigRecord r = formats::parse_config(c.text);
    EXPECT_TRUE(r.found);
    EXPECT_EQ(r.count, c.count) << '"' << c.text << '"';
    EXPECT_EQ(r.display(), c.display) << '"' << c.text << '"';
    EXPECT_EQ(r.plotter(), c.plotter) << '"' << c.text << '"';
    // For "1 1 1 1 1 7" the count is 6, so the 7 was read, yet selector() answers 2 because 7 lies
    // outside the length table.
    EXPECT_EQ(r.selector(Quantity::kLength), c.length_selector) << '"' << c.text << '"';
  }
}

// Value 6, the length selector, is 3 here and must give micro. Each quantity has its own table, so
// the same selector can mean different prefixes.
TEST(ConfigFile, SelectorsMapToThePrefixesOfTheirQuantity) {
  const formats::ConfigRecord r = formats::parse_config("1 1 3 2 1 3 3 2 2 2");
  struct Case {
    Quantity q;
    std::uint8_t character;
    double scale;
  };
  const Case cases[] = {
      {Quantity::kInductance, 'p', 1e-12},
      {Quantity::kCapacitance, 'p', 1e-12},
      {Quantity::kTime, formats::kMicroSign, 1e-6},
      {Quantity::kLength, formats::kMicroSign, 1e-6},
      {Quantity::kCurrent, formats::kMicroSign, 1e-6},
      {Quantity::kVoltage, 'm', 1e-3},
      {Quantity::kResistance, 'k', 1e3},
      {Quantity::kConductance, 'm', 1e-3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.unit(c.q).character, c.character) << static_cast<int>(c.q);
    // Scales are compared exactly, so the tables must hold the same doubles as these literals.
    EXPECT_EQ(r.unit(c.q).scale, c.scale) << static_cast<int>(c.q);
  }
}

// Random and mutated files: never more than ten values, and every
// quantity's selector within its table whatever the file holds.
TEST(ConfigFileFuzz, AnyTextGivesSelectorsWithinTheirTables) {
  formats::ConfigRecord written;
  written.values = {2, 2, 3, 1, 2, 3, 3, 2, 2, 2};
  // A well-formed text as the seed starts the mutations from something the parser accepts.
  const std::string seed = formats::config_text(written);
  for (surge_testing::FuzzCases cases(41, 3000); cases.next();) {
    SCOPED_TRACE(cases.where());
    std::mt19937& rng = cases.rng();
    // About one case in four is plain random bytes; the others are changed copies of the seed.
    const std::string text = rng() % 4 == 0 ? surge_testing::random_bytes(rng, 200) : surge_testing::mutated(rng, seed);
    const formats::ConfigRecord r = formats::parse_config(text);
    ASSERT_GE(r.count, 0);
    ASSERT_LE(r.count, formats::kConfigValues);
    for (int q = 0; q < formats::kQuantities; ++q) {
      // The cast relies on the quantities being numbered from 0 in the order of kUnitTables.
      const auto quantity = static_cast<formats::Quantity>(q);
      const int selector = r.selector(quantity);
      ASSERT_GE(selector, 1) << q;
      ASSERT_LE(selector, formats::kUnitTables[q].count) << q;
      ASSERT_GT(r.unit(quantity).scale, 0) << q;
    }
  }
}

TEST(ConfigFile, TextHoldsTheTenValuesOnePerLine) {
  formats::ConfigRecord r = formats::parse_config("3 2 1 2 3 1 2 1 2 1");
  EXPECT_EQ(formats::config_text(r), "3\r\n2\r\n1\r\n2\r\n3\r\n1\r\n2\r\n1\r\n2\r\n1\r\n");
  // Only the values are compared; found and count are not part of the round trip.
  EXPECT_EQ(formats::parse_config(formats::config_text(r)).values, r.values);
  // A record that was never filled writes its defaults, with 2 as value 6, the same length
  // selector that short files get above.
  EXPECT_EQ(formats::config_text(formats::ConfigRecord{}), "1\r\n1\r\n2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n1\r\n1\r\n");
}

using ConfigFileInFolder = surge_testing::TempFolderTest<>;

TEST_F(ConfigFileInFolder, ReadsTheFileWhateverTheCaseOfItsName) {
  // This runs before the file exists: a missing file gives found false and count 0, unlike an
  // empty text, which is found.
  EXPECT_FALSE(formats::read_config().found);
  EXPECT_EQ(formats::read_config().count, 0);
  write_file("CONFIG.DAT", "3 2");
  const formats::ConfigRecord r = formats::read_config();
  EXPECT_TRUE(r.found);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.display(), 3);
}

}  // namespace
