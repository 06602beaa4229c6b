/*
 * Checks the reader with fixed texts, random bytes and random decimals. The fixed texts pin which
 * forms count as numbers and how the position moves over lines and refused tokens. Random bytes
 * show that reading comes to an end, and random decimals that parse_real returns the same double
 * as strtod.
 */
#include "textio/number_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "testing/fuzz.h"

using textio::NumberReader;
using textio::ReadStatus;

namespace {

// Collects values until the first status other than kOk and hands that status out, so a caller can
// tell the end of the text from a refused token.
std::vector<double> read_all(const std::string& s, ReadStatus* last = nullptr) {
  NumberReader r(s);
  std::vector<double> out;
  double v;
  ReadStatus st;
  while ((st = r.next(v)) == ReadStatus::kOk) out.push_back(v);
  if (last) *last = st;
  return out;
}

TEST(NumberReader, SeparatorsAndExponentForms) {
  ReadStatus st;
  auto v = read_all(" 1, 2.5\r\n-3e2\t4.0D-1 +.5 6.  7E+003\n", &st);
  EXPECT_EQ(st, ReadStatus::kEnd);
  ASSERT_EQ(v.size(), 7u);
  EXPECT_DOUBLE_EQ(v[0], 1);
  EXPECT_DOUBLE_EQ(v[1], 2.5);
  EXPECT_DOUBLE_EQ(v[2], -300);
  EXPECT_DOUBLE_EQ(v[3], 0.4);
  EXPECT_DOUBLE_EQ(v[4], 0.5);
  EXPECT_DOUBLE_EQ(v[5], 6);
  EXPECT_DOUBLE_EQ(v[6], 7000);
}

TEST(NumberReader, RefusesWhatIsNotAFiniteNumber) {
  for (const char* bad : {"nan", "inf", "-Infinity", "1e999", "1.2.3", "e5", "1e", "--1", "0x10", "12abc", "."}) {
    NumberReader r(bad);
    double v = 42;
    EXPECT_EQ(r.next(v), ReadStatus::kBad) << bad;
    // The output is written only after a successful conversion, so the earlier value must survive
    // a refusal.
    EXPECT_EQ(v, 42) << bad;
  }
}

TEST(NumberReader, IntegersAndLines) {
  NumberReader r("3 -4\n5.0\n 6\n");
  long i;
  EXPECT_EQ(r.next_int(i), ReadStatus::kOk);
  EXPECT_EQ(i, 3);
  double d;
  EXPECT_EQ(r.next_on_line(d), ReadStatus::kOk);
  EXPECT_EQ(d, -4);
  // The position rests on the line feed after -4. Reading by line does not cross it, so skip_line
  // has to.
  EXPECT_EQ(r.next_on_line(d), ReadStatus::kEnd);
  r.skip_line();
  EXPECT_EQ(r.next_int(i), ReadStatus::kBad);  // 5.0 is not an integer
  // The refused 5.0 was not consumed; this drops it together with the rest of its line.
  r.skip_line();
  EXPECT_EQ(r.next_int(i), ReadStatus::kOk);
  EXPECT_EQ(i, 6);
  EXPECT_TRUE(r.only_separators_left());
  NumberReader big("99999999999999999999999");
  EXPECT_EQ(big.next_int(i), ReadStatus::kBad);
}

TEST(NumberReaderFuzz, RandomBytesNeverHang) {
  for (surge_testing::FuzzCases cases(7, 2000); cases.next();) {
    SCOPED_TRACE(cases.where());
    std::mt19937& rng = cases.rng();
    std::string s(rng() % 200, '\0');
    // The table has 25 characters, counting the embedded NUL and the 0xff byte, so the index never
    // reaches the closing terminator.
    for (auto& c : s) c = static_cast<char>("0123456789.+-eEdD ,\n\r\tx\0\xff"[rng() % 25]);
    NumberReader r(s);
    double v;
    // A text of at most 199 characters holds at most 100 separated tokens, so 1000 steps can only
    // mean that the position no longer advances.
    int steps = 0;
    while (r.next(v) == ReadStatus::kOk) ASSERT_LT(++steps, 1000);
  }
}

}  // namespace

namespace {

TEST(NumberReader, ReadsEveryDecimalExactly) {
  // Tokens of every shape, with few and many digits: the value is the
  // C library's reading of the same number.
  std::mt19937 rng(5);
  auto digits = [&](int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
    return s;
  };
  const char* letters[] = {"E", "e", "D", "d"};
  for (int i = 0; i < 20000; ++i) {
    std::string mantissa = digits(static_cast<int>(rng() % 5)) + "." + digits(static_cast<int>(rng() % 20));
    // Both digit runs can be empty, which leaves a lone point; adding a 5 makes it a number.
    if (mantissa.size() == 1) mantissa += "5";
    const char* sign = rng() % 3 == 0 ? "-" : rng() % 2 ? "+" : "";
    const std::string exponent = std::to_string(static_cast<int>(rng() % 90) - 45);
    const std::string token = sign + mantissa + letters[rng() % 4] + exponent;
    // strtod does not take D as an exponent letter, so the expected value is read from the same
    // number written with e.
    const double want = std::strtod((sign + mantissa + "e" + exponent).c_str(), nullptr);
    double got = 0;
    ASSERT_TRUE(textio::parse_real(token, got)) << token;
    ASSERT_EQ(got, want) << token;
  }
}

}  // namespace
