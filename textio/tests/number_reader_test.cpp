#include "textio/number_reader.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using textio::NumberReader;
using textio::ReadStatus;

namespace {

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
  EXPECT_EQ(r.next_on_line(d), ReadStatus::kEnd);
  r.skip_line();
  EXPECT_EQ(r.next_int(i), ReadStatus::kBad);  // 5.0 is not an integer
  r.skip_line();
  EXPECT_EQ(r.next_int(i), ReadStatus::kOk);
  EXPECT_EQ(i, 6);
  EXPECT_TRUE(r.only_separators_left());
  NumberReader big("99999999999999999999999");
  EXPECT_EQ(big.next_int(i), ReadStatus::kBad);
}

TEST(NumberReader, RandomBytesNeverHang) {
  std::mt19937 rng(7);
  for (int n = 0; n < 2000; ++n) {
    std::string s(rng() % 200, '\0');
    for (auto& c : s) c = static_cast<char>("0123456789.+-eEdD ,\n\r\tx\0\xff"[rng() % 25]);
    NumberReader r(s);
    double v;
    int steps = 0;
    while (r.next(v) == ReadStatus::kOk) ASSERT_LT(++steps, 1000);
  }
}

}  // namespace
