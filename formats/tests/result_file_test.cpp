// lresout.dat read the way the plot-data program reads it: header texts,
// fixed columns, the point budget and blocks cut short.
#include "formats/result_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "testing/temp_folder_test.h"

namespace {

// A header in the solver's columns: N in 23..25, the step in 12..21 and
// the steps in 41..46, the interval in 27..31.
std::string header(const char* n, const char* step, const char* steps, const char* interval) {
  char buf[400];
  std::snprintf(buf, sizeof buf,
                "\r\n TRANSMISSION LINE HAS%3s SIGNAL CONDUCTORS\r\n"
                " TIME STEP %10s s  NUMBER OF STEPS%6s\r\n"
                " PRINTOUT MADE AFTER EVERY%5s STEPS\r\n\r\n",
                n, step, steps, interval);
  return buf;
}

// One block of two conductors: end 1 holds `a`, end 2 holds `b` on both.
std::string block(const char* a, const char* b) {
  return std::string(" LINE VOLTAGES (V)\r\n TIME 0.00000E+00 s\r\n     COND. 1     COND. 2\r\n") + a + a +
         "   END 1\r\n" + b + b + "   END 2\r\n LINE CURRENTS (A)\r\n\r\n";
}

TEST(ResultFile, ColumnValuesAreReadAsThePlotChainReadsThem) {
  struct Case {
    const char* line;
    int a, b;
    double value;
  };
  const Case cases[] = {
      {"  1.2500E-07", 1, 12, 1.25e-7},
      {" -3.1000E-11", 1, 12, -3.1e-11},
      {"  1.5D+02", 1, 12, 150},
      {"  1.5e-09", 1, 12, 1.5e-9},  // the exponent letters in either case
      {" -2.5d+03", 1, 12, -2500},
      {"  1.5f-09", 1, 12, 1.5},   // no other letter opens an exponent
      {"  1.5 E-09", 1, 12, 1.5},  // nor one after a blank
      {"  1.5E", 1, 12, 1.5},      // an exponent letter without digits
      {"      ", 1, 12, 0},        // blanks only
      {"abc", 1, 3, 0},            // no number
      {"12345", 2, 3, 23},         // the field only
      {"  7", 5, 9, 0},            // columns beyond the line
      {"    .5", 1, 6, 0.5},
      {" +7", 1, 3, 7},
      {" -0.5D-1", 1, 8, -0.05},
      {"  2.E+3x", 1, 8, 2000},
      {" 1.0E+400", 1, 9, HUGE_VAL},  // beyond double: infinite
      {" 1.0E-400", 1, 9, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(formats::column_value(c.line, c.a, c.b), c.value) << '"' << c.line << "\" " << c.a << ".." << c.b;
  EXPECT_EQ(formats::column_int("  2.5", 1, 5), 2);  // halves to even
  EXPECT_EQ(formats::column_int("  3.5", 1, 5), 4);
}

TEST(ResultFile, HeaderAndBlocksGiveTheCurves) {
  const std::string text = header("2", "1.0000E-09", "2", "1") + block("  1.0000E+00", "  2.0000E+00") +
                           block("  3.0000E+00", " -4.0000E+00") + block("  5.0000E+00", "  6.0000E+00");
  int ticks = 0;
  const formats::ResultData d = formats::read_result_file(text, [&] { ++ticks; });
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.n, 2);
  EXPECT_FLOAT_EQ(d.step, 1e-9f);
  EXPECT_EQ(d.steps, 2);
  EXPECT_EQ(d.interval, 1);
  EXPECT_EQ(d.max_points, 3);
  EXPECT_FALSE(d.truncated);
  ASSERT_EQ(d.blocks.size(), 3u);
  EXPECT_EQ(d.blocks[1], (std::vector<float>{3, 3, -4, -4}));
  EXPECT_FLOAT_EQ(d.time(2), 2e-9f);
  EXPECT_EQ(ticks, 3);
}

TEST(ResultFile, PointBudgetCutsLongRuns) {
  struct Case {
    const char* n;
    const char* steps;
    const char* interval;
    int max_points;
    bool truncated;
    int printed;  // the times the solver prints, S / p + 1
  };
  const Case cases[] = {
      {"3", "1000", "10", 101, false, 101},
      {"9", "10000", "1", 889, true, 10001},
      {"2", "20000", "1", 4000, true, 20001},
      {"3", "30000", "1", 2667, true, 30001},  // 8001 points: the rounded quotient may pass 8000
      {"1", "3", "2", 2, false, 2},            // 3 / 2 + 1 = 2.5, halves to even
      {"1", "5", "2", 4, false, 3},            // 3.5 to 4: one more than printed
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.n) + " conductors, " + c.steps + " steps every " + c.interval;
    const std::string text = header(c.n, "1.0000E-10", c.steps, c.interval) + block("  1.0000E+00", "  1.0000E+00") +
                             block("  1.0000E+00", "  1.0000E+00");
    const formats::ResultData d = formats::read_result_file(text);
    EXPECT_EQ(d.max_points, c.max_points) << what;
    EXPECT_EQ(d.truncated, c.truncated) << what;
    EXPECT_EQ(d.printed_times(), c.printed) << what;
    // The header alone says the same and leaves the lines after it.
    formats::TextLines lines(text);
    const formats::ResultHeader h = formats::read_result_header(lines);
    EXPECT_TRUE(h.ok) << what;
    EXPECT_EQ(h.max_points, c.max_points) << what;
    EXPECT_EQ(h.truncated, c.truncated) << what;
    std::string_view line;
    ASSERT_EQ(lines.next(line), formats::ResultLines::Next::kLine);
    EXPECT_EQ(line, "") << what;
    ASSERT_EQ(lines.next(line), formats::ResultLines::Next::kLine);
    EXPECT_EQ(line, " LINE VOLTAGES (V)") << what;
  }
}

TEST(ResultFile, UnusableHeadersAreRefused) {
  const std::string blocks = block("  1.0000E+00", "  1.0000E+00") + block("  1.0000E+00", "  1.0000E+00");
  struct Case {
    std::string text;
    const char* why;
  };
  const Case cases[] = {
      {blocks, "no header"},
      {header("0", "1.0000E-10", "10", "1") + blocks, "no conductors"},
      {" TRANSMISSION LINE HAS\r\n" + header("2", "1.0000E-10", "10", "1").substr(2) + blocks,
       "a \"LINE HAS\" line too short for N"},
      {header("2", "1.0000E-10", "10", "0") + blocks, "printout interval 0"},
      {header("2", "1.0000E-10", "40000", "1") + blocks, "steps beyond 16 bits"},
      {header("2", "1.0000E-10", "10", "99999") + blocks, "interval beyond 16 bits"},
      {header("2", "1.0000E-10", "-5", "1") + blocks, "no point fits"},
      {header("2", "1.0000E-10", "10", "1") + block("  1.0000E+00", "  1.0000E+00"), "one block only"},
  };
  for (const Case& c : cases) EXPECT_FALSE(formats::read_result_file(c.text).ok) << c.why;
}

TEST(ResultFile, BlockCutShortCountsWithZeros) {
  const std::string full = block("  1.0000E+00", "  2.0000E+00");
  const std::string text = header("2", "1.0000E-10", "10", "1") + full + full + " LINE VOLTAGES (V)\r\n";
  const formats::ResultData d = formats::read_result_file(text);
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.blocks.size(), 3u);
  EXPECT_EQ(d.blocks[2], (std::vector<float>{0, 0, 0, 0}));
}

TEST(ResultFile, NoMoreBlocksThanPointsAreKept) {
  std::string text = header("2", "1.0000E-10", "2", "1");
  for (int k = 0; k < 5; ++k) text += block("  1.0000E+00", "  2.0000E+00");
  EXPECT_EQ(formats::read_result_file(text).blocks.size(), 3u);
}

}  // namespace

namespace {

// Every line of a source, with "<unreadable>" for a line that cannot be read.
std::vector<std::string> all_lines(formats::ResultLines& src) {
  std::vector<std::string> out;
  std::string_view line;
  for (;;) {
    const auto st = src.next(line);
    if (st == formats::ResultLines::Next::kEnd) break;
    if (st == formats::ResultLines::Next::kUnreadable) {
      out.push_back("<unreadable>");
      break;
    }
    out.emplace_back(line);
  }
  return out;
}

class ResultFileLines : public surge_testing::TempFolderTest<> {};

TEST_F(ResultFileLines, FileAndTextGiveTheSameLines) {
  std::string pieces;  // lines of every length around the 64 kB pieces
  for (int i = 0; pieces.size() < 300 * 1024; ++i)
    pieces += std::string(static_cast<std::size_t>(i * 37 % 5000), 'x') + (i % 2 ? "\r\n" : "\n");
  const struct {
    std::string text;
    std::vector<std::string> lines;  // empty: compare file and text only
  } cases[] = {
      {"", {}},
      {"a\r\nb\nc", {"a", "b", "c"}},
      {"a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
      {"a\rb\r\r\n", {"a\rb\r"}},
      {std::string(3, '\0') + "\n\xff", {std::string(3, '\0'), "\xff"}},
      {"x\n" + std::string(formats::kMaxResultLine, 'y') + "\nz",
       {"x", std::string(formats::kMaxResultLine, 'y'), "z"}},
      {"x\n" + std::string(formats::kMaxResultLine + 1, 'y') + "\nz", {"x", "<unreadable>"}},
      {"x\n" + std::string(1 << 20, 'y'), {"x", "<unreadable>"}},
      {pieces, {}},
  };
  for (const auto& c : cases) {
    formats::TextLines text(c.text);
    const auto from_text = all_lines(text);
    write_file("LRESOUT.DAT", c.text);
    formats::FileLines file("lresout.dat");
    ASSERT_TRUE(file.is_open());
    const auto from_file = all_lines(file);
    // Compared whole, so that a failure does not print megabytes of lines.
    EXPECT_TRUE(from_file == from_text) << c.text.size() << " bytes: " << from_file.size() << " lines from the file, "
                                        << from_text.size() << " from the text";
    if (!c.lines.empty()) {
      EXPECT_TRUE(from_text == c.lines) << c.text.size() << " bytes: " << from_text.size() << " lines";
    }
  }
  EXPECT_FALSE(formats::FileLines("missing.dat").is_open());
}

TEST_F(ResultFileLines, ReadingStopsWhereTheReaderStops) {
  // Two blocks that fit, then a file of more: only what was needed is read.
  std::string text = header("2", "1.0000E-10", "1", "1");
  for (int k = 0; k < 20000; ++k) text += block("  1.0000E+00", "  2.0000E+00");
  write_file("lresout.dat", text);
  int pieces = 0;
  formats::FileLines file("lresout.dat", [&] { ++pieces; });
  const formats::ResultData d = formats::read_result_file(file);
  ASSERT_TRUE(d.ok);
  EXPECT_EQ(d.blocks.size(), 2u);
  EXPECT_EQ(pieces, 1);
}

}  // namespace

namespace {

TEST(ResultFile, HeaderValuesThatCannotBeUsed) {
  const std::string blocks = block("  1.0000E+00", "  1.0000E+00") + block("  1.0000E+00", "  1.0000E+00");
  const struct {
    const char* n;
    const char* step;
    const char* steps;
    const char* interval;
    bool ok;
  } cases[] = {
      {"9", "1.0000E-10", "10", "1", true},
      {"10", "1.0000E-10", "10", "1", false},   // more conductors than the package has
      {"2", "1.0000E-10", "-10", "-1", false},  // a negative interval
      {"2", "0.0000E+00", "10", "1", false},    // no time step
      {"2", "-1.000E-10", "10", "1", false},
      {"2", "abc", "10", "1", false},
      {"2", "1.0000E+39", "10", "1", false},  // beyond single precision
      {"2", "1.0000E-50", "10", "1", false},  // below it: 0 in single precision
      {"2", "1.0000E-40", "10", "1", true},   // a subnormal single is still a step
      {"2", "3.0000E+38", "1", "1", true},    // the last time, 3E38, is a number
      {"2", "3.0000E+38", "4", "2", false},   // 6E38 between points
      {"2", "2.0000E+38", "2", "1", false},   // the third point at 4E38
  };
  for (const auto& c : cases)
    EXPECT_EQ(formats::read_result_file(header(c.n, c.step, c.steps, c.interval) + blocks).ok, c.ok)
        << c.n << " " << c.step << " " << c.steps << " " << c.interval;
}

TEST(ResultFile, AVoltageBeyondSinglePrecisionEndsTheReading) {
  const std::string good = block("  1.0000E+00", "  2.0000E+00");
  const std::string text =
      header("2", "1.0000E-10", "10", "1") + good + good + block("  3.0000E+00", "  4.0000E+39") + good;
  const formats::ResultData d = formats::read_result_file(text);
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.blocks.size(), 3u);
  EXPECT_EQ(d.blocks[2], (std::vector<float>{3, 3, 0, 0}));
}

}  // namespace

namespace {

TEST(ResultFile, ColumnValuesAreExactReadings) {
  // Fields of every shape the solver or a hand could write, read exactly
  // as the C library reads the same number.
  std::mt19937 rng(11);
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
    return s;
  };
  for (int i = 0; i < 20000; ++i) {
    std::string number = std::string(rng() % 2 ? "-" : "") + digits(static_cast<int>(rng() % 4)) + "." +
                         digits(static_cast<int>(rng() % 19));
    if (number.find_first_of("0123456789") == std::string::npos) number += "7";
    std::string exponent = std::to_string(static_cast<int>(rng() % 80) - 40);
    if (exponent[0] != '-' && rng() % 2) exponent = "+" + exponent;
    const std::string field = " " + number + "EDed"[rng() % 4] + exponent;
    const double want = std::strtod((number + "E" + exponent).c_str(), nullptr);
    ASSERT_EQ(formats::column_value(field, 1, static_cast<int>(field.size())), want) << field;
  }
}

// Where and why the reading of the blocks stopped: the plot chain says it.
TEST(ResultFile, TheReadingSaysWhyItStopped) {
  using End = formats::ResultData::End;
  const std::string h = header("2", "1.0000E-10", "4", "1");  // five printed times
  const std::string good = block("  1.0000E+00", "  2.0000E+00");
  const struct {
    const char* what;
    std::string text;
    std::size_t blocks;
    End end;
  } cases[] = {
      {"all five", h + good + good + good + good + good, 5, End::kFileEnd},
      {"a sixth beyond the points", h + good + good + good + good + good + good, 5, End::kBudget},
      {"the file ends after three", h + good + good + good, 3, End::kFileEnd},
      {"the file ends inside the third", h + good + good + " LINE VOLTAGES (V)\r\n\r\n", 3, End::kFileEnd},
      {"a voltage beyond single in the third, end 2", h + good + good + block("  1.0000E+00", "  1.0000E+39") + good, 3,
       End::kBeyondRange},
      {"a voltage beyond single in the second, end 1", h + good + block("  1.0000E+99", "  1.0000E+00") + good, 2,
       End::kBeyondRange},
      {"a line too long in the third", h + good + good + " LINE VOLTAGES (V)\r\n" + std::string(70000, '1'), 3,
       End::kUnreadable},
  };
  for (const auto& c : cases) {
    const formats::ResultData d = formats::read_result_file(c.text);
    EXPECT_EQ(d.blocks.size(), c.blocks) << c.what;
    EXPECT_EQ(d.end, c.end) << c.what;
  }
  // The third block, where a voltage beyond single ended the reading, is
  // kept with what came before it.
  const formats::ResultData d = formats::read_result_file(h + good + good + block("  1.5000E+00", "  1.0000E+39"));
  EXPECT_EQ(d.blocks[2], (std::vector<float>{1.5f, 1.5f, 0, 0}));
  EXPECT_FLOAT_EQ(d.time(2), 2e-10f);
}

}  // namespace
