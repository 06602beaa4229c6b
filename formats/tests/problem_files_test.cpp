// The problem files as the package writes them, byte for byte: the
// network records of every kind, matrix.tmp and time.tmp.
#include <gtest/gtest.h>

#include "formats/matrix_file.h"
#include "formats/network_file.h"
#include "formats/time_file.h"

namespace {

using formats::NetworkRecord;

// Fills the record by position, so the arguments must follow the order in which NetworkRecord
// declares its fields. The defaults let a case name only what its kind uses.
NetworkRecord record(int kind, std::array<double, 3> values = {}, std::vector<double> x = {},
                     std::vector<double> y = {}, int node = 0) {
  return NetworkRecord{kind, values, std::move(x), std::move(y), node};
}

TEST(NetworkFile, EveryKindWritesItsRecord) {
  struct Case {
    NetworkRecord r;
    const char* text;
  };
  // The 7s of the short circuit must not show up in its text, since that kind holds no values.
  // Counts take two columns, hence the blank in " 2", while codes and node numbers take one. The
  // last two cases have codes outside the range and give no text, not even the empty line.
  const Case cases[] = {
      {record(formats::SHORT_CIRCUIT, {7, 7, 7}), "1\n\n"},
      {record(formats::OPEN_CIRCUIT), "5\n\n"},
      {record(formats::RESISTOR_R, {50}), "2\n5.00000000e+001\n\n"},
      {record(formats::RESISTOR_G, {0.02}), "6\n2.00000000e-002\n\n"},
      {record(formats::INDUCTOR, {1e-9, 2, 0}), "4\n1.00000000e-009\n2.00000000e+000\n0.00000000e+000\n\n"},
      {record(formats::CAPACITOR, {1e-12, 1e-3, 1e3}), "7\n1.00000000e-012\n1.00000000e-003\n1.00000000e+003\n\n"},
      {record(formats::GENERATOR, {50}, {0, 1e-9}, {0, -1}),
       "3\n 2\n5.00000000e+001\n0.00000000e+000 0.00000000e+000\n1.00000000e-009 -1.00000000e+000\n\n"},
      {record(formats::NONLINEAR_RESISTOR, {}, {-1, 1}, {-0.5, 0.5}),
       "8\n 2\n-1.00000000e+000 -5.00000000e-001\n1.00000000e+000 5.00000000e-001\n\n"},
      {record(formats::INTERCONNECTION, {}, {}, {}, 3), "9\n3\n\n"},
      {record(formats::NOT_DEFINED, {1}), ""},
      {record(12, {1}), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(formats::record_text(c.r), c.text) << "kind " << c.r.kind;
}

TEST(NetworkFile, RecordNumbersAreTheRowValuesInOrder) {
  // A generator: n at 1, R at 2, t_1 at 3; a nonlinear resistor: n at 1,
  // V_1 at 2; an inductor: L, R, G at 1, 2, 3.
  EXPECT_EQ(formats::first_value_index(formats::record_shape(formats::GENERATOR)), 2);
  // The count is at 1 and the single plain value at 2, so points start at 2 + 1 = 3.
  EXPECT_EQ(formats::first_point_index(formats::record_shape(formats::GENERATOR)), 3);
  // No plain value here: 2 + 0 = 2.
  EXPECT_EQ(formats::first_point_index(formats::record_shape(formats::NONLINEAR_RESISTOR)), 2);
  EXPECT_EQ(formats::first_value_index(formats::record_shape(formats::INDUCTOR)), 1);
  // value_kinds counts from 0, so entry 1 is the second value in the file.
  EXPECT_EQ(formats::record_shape(formats::CAPACITOR).value_kinds[1], formats::ValueKind::kConductance);
}

TEST(MatrixFile, LayoutOfTheLineForModan) {
  const double l[] = {2.5e-7, 5e-8, 5e-8, 2.5e-7};
  const double c[] = {1e-10, -2e-11, -2e-11, 1e-10};
  // Values that are not negative get a blank where the others have their minus sign, which keeps
  // the columns aligned. The length 1.50000000 has ten characters and is padded to twelve.
  EXPECT_EQ(formats::matrix_file_text(2, l, c, 1.5),
            "2\r\n\r\n"
            " 2.50000000e-007  5.00000000e-008\r\n 5.00000000e-008  2.50000000e-007\r\n\r\n"
            " 1.00000000e-010 -2.00000000e-011\r\n-2.00000000e-011  1.00000000e-010\r\n\r\n"
            "  1.50000000\r\n");
}

TEST(TimeFile, StepAndCountsInTheirForms) {
  // In seven columns 100 gets four leading blanks and 1 gets six; the exponent keeps three digits.
  EXPECT_EQ(formats::time_file_text(5e-10, 100, 1), "5.00000000e-010\r\n    100\r\n      1\r\n");
}

// The values are read in order up to the first that is missing or of the
// wrong kind; what the readers check of them is theirs.
TEST(TimeFile, ValuesAreReadUpToTheFirstThatIsNotThere) {
  const struct {
    const char* text;
    int count;
    double step;
    long steps, interval;
  } cases[] = {
      {"5.00000000e-010\r\n    100\r\n      1\r\n", 3, 5e-10, 100, 1},
      {"1D-9, -4 0 junk", 3, 1e-9, -4, 0},  // out of range is not the reader's business
      {"1e-9 500", 2, 1e-9, 500, 0},
      {"1e-9 2.5 5", 1, 1e-9, 0, 0},  // a count that is no integer
      {"", 0, 0, 0, 0},
      {"x 1 2", 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    const formats::TimeValues v = formats::read_time_values(c.text);
    EXPECT_EQ(v.count, c.count) << c.text;
    EXPECT_EQ(v.step, c.step) << c.text;
    EXPECT_EQ(v.steps, c.steps) << c.text;
    EXPECT_EQ(v.interval, c.interval) << c.text;
  }
}

}  // namespace
