/*
 * Checks the text form of the network table and of the point files, in both directions. The writer
 * tests fill slots by hand, turn them into text and compare it with literal strings or with lines
 * formatted here on their own. The reader tests feed good, oversized and malformed text and look
 * at the returned record count and at what the slots hold. Round trips join the two, and a fuzz
 * test at the end drives the readers with damaged input and passes the resulting table back to the
 * writer. Each table is cleared before use, since the checks rely on untouched slots being empty.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "networks/network_table.h"
#include "testing/fuzz.h"

namespace {

using namespace networks;

// Builds a generator row: value 1 is the number of points, value 2 the resistance, and point j
// takes values 2j+1 and 2j+2. The second point, for example, lies in values 5 and 6.
NetworkSlot generator(std::initializer_list<std::pair<float, float>> points, float r) {
  NetworkSlot s;
  s.kind = GENERATOR;
  s.value(1) = static_cast<float>(points.size());
  s.value(2) = r;
  int j = 1;
  for (auto [t, e] : points) {
    s.value(2 * j + 1) = t;
    s.value(2 * j + 2) = e;
    ++j;
  }
  return s;
}

// One point line written independently of the writer: "%.8e" with the
// exponent widened to three digits.
std::string e8(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.8e", v);
  std::string s = buf;
  const std::size_t e = s.find('e');
  // A two-digit exponent gives four characters from the 'e' on, so "e+02" becomes "e+002". The
  // zero goes in after the sign; an exponent that already has three digits is left alone.
  if (s.size() - e == 4) s.insert(e + 2, "0");
  return s;
}
std::string textio_pair(double x, double y) { return e8(x) + " " + e8(y) + "\n"; }

TEST(NetworkFile, TwoConductorExampleIsWrittenByteForByte) {
  NetworkTable table;
  table.clear();
  // 1 ns typed as 1 with the nanosecond unit, and single precision.
  table.slot(1) = generator({{0.0f, 0.0f}, {1.0f * 1e-9f, 1.0f}}, 50.0f);
  table.slot(2).kind = OPEN_CIRCUIT;
  table.slot(3).kind = RESISTOR_R;
  table.slot(3).value(1) = 50.0f;
  table.slot(4).kind = INTERCONNECTION;
  table.slot(4).value(1) = 1.0f;

  // The count is padded to two columns, hence " 2", while kind codes and the node number are
  // written as plain integers although the row stores floats. A blank line closes each record.
  const std::string expected =
      "3\r\n 2\r\n5.00000000e+001\r\n0.00000000e+000 0.00000000e+000\r\n9.99999972e-010 1.00000000e+000\r\n\r\n"
      "5\r\n\r\n"
      "2\r\n5.00000000e+001\r\n\r\n"
      "9\r\n1\r\n\r\n";
  // network_text() ends its lines with LF alone; dos_lines() makes them CRLF.
  EXPECT_EQ(dos_lines(network_text(2, table)), expected);
}

// Covers codes 1, 4, 6 and 7. Codes 2, 3, 5 and 9 are in the example above, and code 8 is in the
// next test.
TEST(NetworkFile, EveryKindWritesItsRecord) {
  NetworkTable table;
  table.clear();
  table.slot(1).kind = SHORT_CIRCUIT;
  table.slot(2).kind = INDUCTOR;  // L, R, G
  table.slot(2).value(1) = 1e-9f;
  table.slot(2).value(2) = 2.0f;
  table.slot(2).value(3) = 0.0f;
  table.slot(3).kind = RESISTOR_G;
  table.slot(3).value(1) = 0.02f;
  table.slot(4).kind = CAPACITOR;  // C, G, R
  table.slot(4).value(1) = 1e-12f;
  table.slot(4).value(2) = 0.001f;
  table.slot(4).value(3) = 1000.0f;
  EXPECT_EQ(network_text(2, table),
            "1\n\n"
            "4\n9.99999972e-010\n2.00000000e+000\n0.00000000e+000\n\n"
            "6\n1.99999996e-002\n\n"
            "7\n9.99999996e-013\n1.00000005e-003\n1.00000000e+003\n\n");
}

TEST(NetworkFile, EighteenPointsUseTheWholeRowAndNegativesHaveNoLeadingBlank) {
  NetworkTable table;
  table.clear();
  NetworkSlot& g = table.slot(1);
  g.kind = GENERATOR;
  g.value(1) = 18;
  g.value(2) = 0.0f;
  NetworkSlot& v = table.slot(2);
  v.kind = NONLINEAR_RESISTOR;
  v.value(1) = 18;
  for (int j = 1; j <= 18; ++j) {
    // The generator's pairs start at value 3, after count and resistance. The nonlinear resistor
    // has no resistance, so its pairs start at value 2 and lie one place lower.
    g.value(2 * j + 1) = static_cast<float>(j);
    g.value(2 * j + 2) = static_cast<float>(-j);  // a falling EMF
    v.value(2 * j) = static_cast<float>(j - 10);
    v.value(2 * j + 1) = static_cast<float>(j - 10) * 0.5f;
  }
  // Confirms the indexing of the loop itself: point 18 ends at 2*18+2 = 38 for the generator and
  // at 2*18+1 = 37 for the resistor, where (18-10)*0.5 = 4.
  ASSERT_EQ(g.value(38), -18.0f);
  ASSERT_EQ(v.value(37), 4.0f);
  const std::string text = network_text(1, table);
  std::string expected = "3\n18\n0.00000000e+000\n";
  for (int j = 1; j <= 18; ++j) expected += textio_pair(j, -j);
  expected += "\n8\n18\n";
  for (int j = 1; j <= 18; ++j) expected += textio_pair(j - 10, (j - 10) * 0.5);
  expected += "\n";
  EXPECT_EQ(text, expected);
  // Point 1 of the resistor, 1-10 = -9 and half of it. The newline in front of the minus sign
  // shows that no blank is written there.
  EXPECT_NE(text.find("\n-9.00000000e+000 -4.50000000e+000\n"), std::string::npos);
  EXPECT_NE(text.find("\n1.80000000e+001 -1.80000000e+001\n"), std::string::npos);
}

TEST(NetworkFile, RecordCountFollowsTheConductorCount) {
  NetworkTable table;
  table.clear();
  // Every slot is filled, so the length of the text depends on the conductor count alone: n
  // conductors give 2n records.
  for (int i = 1; i <= kSlots; ++i) table.slot(i).kind = OPEN_CIRCUIT;
  EXPECT_EQ(network_text(1, table), "5\n\n5\n\n");
  std::string nine;
  for (int i = 0; i < 18; ++i) nine += "5\n\n";
  EXPECT_EQ(network_text(9, table), nine);
  // A slot still undefined is omitted.
  table.slot(2).kind = NOT_DEFINED;
  // Nothing marks the place of the omitted slot; the text just holds one record fewer.
  EXPECT_EQ(network_text(1, table), "5\n\n");
}

TEST(NetworkFile, WrittenFileReadsBackIntoTheSameTable) {
  NetworkTable table;
  table.clear();
  table.slot(1) = generator({{-1e-9f, -2.5f}, {0.0f, 0.0f}, {3e-9f, 7.25f}}, 12.5f);
  table.slot(2).kind = CAPACITOR;
  table.slot(2).value(1) = 3.3e-12f;
  table.slot(2).value(2) = 1e-3f;
  table.slot(2).value(3) = 5.0f;
  table.slot(3).kind = NONLINEAR_RESISTOR;
  table.slot(3).value(1) = 2;
  table.slot(3).value(2) = -1.0f;
  table.slot(3).value(3) = -0.001f;
  table.slot(3).value(4) = 1.0f;
  table.slot(3).value(5) = 0.001f;
  table.slot(4).kind = INTERCONNECTION;
  table.slot(4).value(1) = 3;
  table.slot(5).kind = SHORT_CIRCUIT;
  table.slot(6).kind = RESISTOR_G;
  table.slot(6).value(1) = 0.02f;

  NetworkTable back;
  back.clear();
  // Three conductors take six slots, and the return value is the number of records read.
  EXPECT_EQ(read_network_records(dos_lines(network_text(3, table)), 3, back), 6);
  for (int i = 1; i <= 6; ++i) {
    EXPECT_EQ(back.slot(i).kind, table.slot(i).kind) << "slot " << i;
    // Exact equality holds because nine significant digits are enough to restore any single
    // precision value. Unused values are compared too, so both tables must start out cleared.
    for (int v = 1; v <= kRowValues; ++v) EXPECT_EQ(back.slot(i).value(v), table.slot(i).value(v)) << i << "," << v;
  }
}

TEST(NetworkFile, ReaderNeverStoresPastTheRow) {
  // A count of 20 keeps 18 points and drops two; the next record is still
  // read from its own place.
  std::string text = "3\n20\n50\n";
  for (int j = 1; j <= 20; ++j) text += std::to_string(j) + " " + std::to_string(100 + j) + "\n";
  text += "\n8\n25\n";
  for (int j = 1; j <= 25; ++j) text += std::to_string(j) + " " + std::to_string(j) + "\n";
  text += "\n2\n75\n";
  NetworkTable table;
  table.clear();
  // Two conductors allow four records, but the text holds only three.
  EXPECT_EQ(read_network_records(text, 2, table), 3);
  // The stored count is cut to 18 along with the points, so it matches what the row holds. Values
  // 37 and 38 are then point 18 of the text, 18 and 118.
  EXPECT_EQ(table.slot(1).value(1), 18.0f);
  EXPECT_EQ(table.slot(1).value(37), 18.0f);
  EXPECT_EQ(table.slot(1).value(38), 118.0f);
  // Here 25 points are announced and seven are dropped. The resistor in slot 3 is found only if
  // those seven were still read over.
  EXPECT_EQ(table.slot(2).value(1), 18.0f);
  EXPECT_EQ(table.slot(2).value(37), 18.0f);
  EXPECT_EQ(table.slot(3).kind, RESISTOR_R);
  EXPECT_EQ(table.slot(3).value(1), 75.0f);
  // The writer then writes what the row holds: 18 points.
  EXPECT_NE(network_text(2, table).find("3\n18\n"), std::string::npos);
}

TEST(NetworkFile, MalformedFilesLeaveTheRestCleared) {
  const struct {
    const char* text;
    // A record that breaks off, or holds a value that is refused, is not counted, and reading
    // stops there. An unknown code does count, as a record without values.
    int complete;        // records read in full
    std::int16_t kind2;  // kind of slot 2 afterwards
  } cases[] = {
      {"", 0, 0},
      {"2\n", 0, 0},                        // the value is missing
      {"2\n50\n", 1, 0},                    // a short file
      {"2\n50\nx\n5\n", 1, 0},              // not a number: nothing more is read
      {"12\n5\n", 2, OPEN_CIRCUIT},         // an unknown code reads nothing more
      {"3\n-4\n50\n5\n", 2, OPEN_CIRCUIT},  // a negative count reads no points
      {"2\n1e99\n5\n", 0, 0},               // beyond single precision
      {"9\n1.5\n5\n", 0, 0},                // a node number must be an integer
  };
  for (const auto& c : cases) {
    NetworkTable table;
    table.clear();
    // One conductor means at most two records, so 2 is the highest count possible here.
    EXPECT_EQ(read_network_records(c.text, 1, table), c.complete) << c.text;
    EXPECT_EQ(table.slot(2).kind, c.kind2) << c.text;
    EXPECT_EQ(stored_point_count(table.slot(1)) <= kMaxPoints, true);
  }
}

TEST(PointFiles, WriteAndReadBack) {
  PointFile p;
  p.count = 3;
  p.x = {0.0f, 1e-9f, 2e-9f};
  p.y = {-1.0f, 0.0f, 1.0f};
  const std::string text = dos_lines(points_text(p));
  // The layout of the EMF files: the count in two columns, then one pair to a line, with no
  // resistance.
  EXPECT_EQ(text,
            " 3\r\n0.00000000e+000 -1.00000000e+000\r\n9.99999972e-010 0.00000000e+000\r\n"
            "1.99999994e-009 1.00000000e+000\r\n");
  PointFile back;
  ASSERT_TRUE(read_points(text, back));
  EXPECT_EQ(back.count, 3);
  EXPECT_EQ(back.x, p.x);
  EXPECT_EQ(back.y, p.y);
}

TEST(PointFiles, CountOutsideTwoToEighteenIsRefused) {
  const struct {
    const char* text;
    bool ok;
    // "18" with no points after it is accepted: the count alone decides. Commas separate numbers
    // just as blanks and line ends do, and a count too large for an integer is refused.
    int count;
  } cases[] = {{"2 0 0 1 1", true, 2}, {"18", true, 18}, {"1 0 0", false, 0}, {"19 1 2", false, 0},
               {"-3", false, 0},       {"", false, 0},   {"two", false, 0},   {"99999999999999999999", false, 0},
               {"2 1,2\n3,4", true, 2}};
  for (const auto& c : cases) {
    PointFile p;
    EXPECT_EQ(read_points(c.text, p), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(p.count, c.count) << c.text;
    }
  }
  PointFile p;
  // Indexes start at 0 here, unlike the table's values, so x[1] and y[1] are the second pair, 3
  // and 4.
  ASSERT_TRUE(read_points("2 1,2\n3,4", p));
  EXPECT_EQ(p.x[1], 3.0f);
  EXPECT_EQ(p.y[1], 4.0f);
}

// Random and mutated files: the readers never crash, never hang, never
// index past a row (the row accessors throw if they would), and what they
// leave can always be written again.
TEST(NetworkFileFuzz, RandomAndMutatedFiles) {
  NetworkTable seed_table;
  seed_table.clear();
  seed_table.slot(1) = generator({{0, 0}, {1e-9f, 1}, {2e-9f, 0.5f}}, 50);
  seed_table.slot(2).kind = NONLINEAR_RESISTOR;
  seed_table.slot(2).value(1) = 2;
  seed_table.slot(3).kind = INDUCTOR;
  seed_table.slot(4).kind = INTERCONNECTION;
  seed_table.slot(4).value(1) = 1;
  // A valid file of four records, so that small edits still get deep into the reader before
  // something fails.
  const std::string seed = dos_lines(network_text(2, seed_table));
  // Mostly characters that can occur in numbers, and separators. The digits 9, 3, 1 and 8 appear
  // twice and are drawn twice as often.
  const std::string alphabet = "0123456789+-.eEdD ,\r\n\t x9318";

  for (surge_testing::FuzzCases cases(20240611, 4000); cases.next();) {
    // Adds the position of the current case to the message of any failure inside the loop.
    SCOPED_TRACE(cases.where());
    std::mt19937& rng = cases.rng();
    std::string text;
    if (cases.number() % 2 == 0) {
      text = seed;
      const int edits = 1 + static_cast<int>(rng() % 8);
      // Erasing can use up the text, and the remainder by a size of zero below would be undefined,
      // so the edits stop then.
      for (int e = 0; e < edits && !text.empty(); ++e) {
        std::size_t at = rng() % text.size();
        switch (rng() % 4) {
          case 0:
            text[at] = alphabet[rng() % alphabet.size()];
            break;
          case 1:
            // Removes one to six characters; erase() stops at the end of the string by itself.
            text.erase(at, 1 + rng() % 6);
            break;
          case 2:
            // Inserts a number from -1000 to 999, which can turn a count or a code negative or far
            // too large.
            text.insert(at, std::to_string(static_cast<int>(rng() % 2000) - 1000));
            break;
          default:
            text[at] = static_cast<char>(rng() & 0xFF);
            break;
        }
      }
    } else {
      const std::size_t len = rng() % 400;
      for (std::size_t i = 0; i < len; ++i)
        text.push_back(rng() % 3 == 0 ? static_cast<char>(rng() & 0xFF) : alphabet[rng() % alphabet.size()]);
    }
    const int n = 1 + static_cast<int>(rng() % 9);
    NetworkTable table;
    table.clear();
    const int read = read_network_records(text, n, table);
    ASSERT_GE(read, 0);
    ASSERT_LE(read, 2 * n);
    // Looks at all slots, not just the 2n in use: those beyond must still have kind 0 from
    // clear().
    for (int i = 1; i <= kSlots; ++i) {
      const NetworkSlot& s = table.slot(i);
      if (s.kind == GENERATOR || s.kind == NONLINEAR_RESISTOR) {
        ASSERT_LE(s.value(1), 18.0f) << text;
      }
      if (i > 2 * n) {
        ASSERT_EQ(s.kind, 0);
      }
    }
    (void)network_text(n, table);
    // The same text also goes to the point reader. It may refuse it, but what it accepts must have
    // 2 to 18 points.
    PointFile p;
    if (read_points(text, p)) {
      ASSERT_GE(p.count, 2);
      ASSERT_LE(p.count, 18);
    }
  }
}

}  // namespace
