// The load step: the header checks and their reasons, the point budget,
// the file limits, the plotter flag of CONFIG.DAT, and the point store
// filled from LPLOT.DAT on the first pass.
#include "plotter/plot_model.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/temp_folder_test.h"

namespace plotter {
namespace {

using LoadStep = surge_testing::TempFolderTest<>;

TEST(PointBudget, KeepsWholeCurvesWithinSixteenThousandPoints) {
  const struct {
    int curves, points, kept_curves, kept_points;
  } cases[] = {
      {3, 8000, 2, 8000},    // the third curve is never read
      {1, 20000, 1, 16384},  // one long curve is cut
      {200, 300, 54, 300},   // 60000 is over the budget, not a negative 16-bit number
      {2, 8192, 2, 8192},    // exactly the budget
      {16384, 2, 8192, 2},  {32767, 32767, 1, 16384},
  };
  for (const auto& c : cases) {
    PlotHeader h;
    h.curves = c.curves;
    h.points = c.points;
    limit_points(h);
    EXPECT_EQ(h.curves, c.kept_curves) << c.curves << " x " << c.points;
    EXPECT_EQ(h.points, c.kept_points) << c.curves << " x " << c.points;
  }
}

TEST(FileLimits, EqualLimitsTakeInZeroAndReversedOnesAreSwapped) {
  const struct {
    float lower, upper;
    bool ok;
    float want_lower, want_upper;
  } cases[] = {
      {5, 5, true, 0, 5}, {-5, -5, true, -5, 0}, {0, 0, false, 0, 0},
      {3, 1, true, 1, 3}, {-1, 2, true, -1, 2},  {2e-9f, 2e-9f, true, 0, 2e-9f},
  };
  for (const auto& c : cases) {
    AxisLimits a{c.lower, c.upper};
    EXPECT_EQ(correct_file_limits(a), c.ok) << c.lower << " " << c.upper;
    if (c.ok) {
      EXPECT_EQ(a.lower, c.want_lower) << c.lower << " " << c.upper;
      EXPECT_EQ(a.upper, c.want_upper) << c.lower << " " << c.upper;
    }
  }
}

TEST_F(LoadStep, HeaderFailuresGiveTheirReasons) {
  const struct {
    const char* splot;  // nullptr: no file
    LoadFailure want;
  } cases[] = {
      {nullptr, LoadFailure::kHeaderFile},
      {" 0  0 \r\n", LoadFailure::kHeaderFile},  // nothing to plot: the limits are missing
      {" 2  10 \r\n 0  1E-08 \r\n", LoadFailure::kHeaderFile},
      {" 2  10 \r\n 0  x \r\n 0  1 \r\n", LoadFailure::kHeaderFile},
      {" 0  201 \r\n 0  2E-07 \r\n 0  0 \r\n", LoadFailure::kInsufficientPoints},
      {" 4  1 \r\n 0  2E-07 \r\n-1  1 \r\n", LoadFailure::kInsufficientPoints},
      {" 4  10 \r\n 0  0 \r\n-1  1 \r\n", LoadFailure::kOutOfRange},
      {" 4  10 \r\n 0  1 \r\n 0  0 \r\n", LoadFailure::kOutOfRange},
      {" 4  10 \r\n 0  1 \r\n-1  1 \r\n", LoadFailure::kNone},
  };
  for (const auto& c : cases) {
    std::remove(formats::kPlotHeaderFile);
    if (c.splot) write_file(formats::kPlotHeaderFile, c.splot);
    PlotSetup setup;
    EXPECT_EQ(read_plot_setup(setup), c.want) << (c.splot ? c.splot : "(no file)");
  }
  EXPECT_EQ(failure_message(LoadFailure::kInsufficientPoints), "    INSUFFICIENT NUMBER OF POINTS    ");
  EXPECT_EQ(failure_message(LoadFailure::kOutOfRange), "          DATA OUT OF RANGE          ");
  EXPECT_EQ(failure_message(LoadFailure::kHeaderFile), "FILE SPLOT.DAT INCOMPLETE OR IN ERROR");
  EXPECT_EQ(failure_message(LoadFailure::kPointFile), "FILE LPLOT.DAT INCOMPLETE OR IN ERROR");
}

TEST_F(LoadStep, TheSetupHoldsTheBudgetAndTheCorrectedLimits) {
  write_file("splot.dat", " 3  8000 \r\n 5  5 \r\n 2.5 -1.25 \r\n");
  PlotSetup setup;
  ASSERT_EQ(read_plot_setup(setup), LoadFailure::kNone);
  EXPECT_EQ(setup.header.curves, 2);
  EXPECT_EQ(setup.header.points, 8000);
  EXPECT_EQ(setup.file_limits.time, (AxisLimits{0, 5}));
  EXPECT_EQ(setup.file_limits.value, (AxisLimits{-1.25f, 2.5f}));
}

TEST_F(LoadStep, OnlyAPlotterFlagOfTheFileFixesTheSerialSettings) {
  const struct {
    const char* config;  // nullptr: no file
    long flag;
    bool fixed;
  } cases[] = {
      {nullptr, 1, false}, {"3\r\n", 1, false},     {"x\r\n2\r\n", 1, false}, {"1\r\n2\r\n2\r\n2\r\n", 2, true},
      {"3 1", 1, true},    {"1\r\n5\r\n", 5, true},
  };
  for (const auto& c : cases) {
    std::remove("config.dat");
    if (c.config) write_file("CONFIG.DAT", c.config);
    const PlotterSettings s = read_plotter_settings();
    EXPECT_EQ(s.plotter_flag, c.flag) << (c.config ? c.config : "(no file)");
    EXPECT_EQ(s.serial_fixed, c.fixed) << (c.config ? c.config : "(no file)");
    EXPECT_EQ(s.plotter_attached(), c.flag == 2);
    std::remove("CONFIG.DAT");
  }
}

TEST_F(LoadStep, ThePointStoreReadsEachPairOnceAndThenKeepsIt) {
  write_file("lplot.dat", " 0  1 \r\n 1  2 \r\n 0 -1 \r\n 1 -2 \r\n");
  PlotHeader h;
  h.curves = 2;
  h.points = 2;
  PointStore store;
  ASSERT_TRUE(store.open(h));
  float t = 0, v = 0;
  EXPECT_FALSE(store.read(1, t, v));  // not the next one of the file
  for (std::size_t i = 0; i < 4; ++i) {
    ASSERT_TRUE(store.read(i, t, v)) << i;
    EXPECT_EQ(store.loaded(), i == 3) << i;
  }
  EXPECT_EQ(v, -2);
  // Loaded: the file is closed, and what it holds no longer matters.
  std::remove("lplot.dat");
  ASSERT_TRUE(store.read(store.index(2, 1), t, v));
  EXPECT_EQ(t, 0);
  EXPECT_EQ(v, -1);
  EXPECT_FALSE(store.read(4, t, v));  // there is no fifth
}

TEST_F(LoadStep, AShortOrBadPointFileFailsWhereItEnds) {
  PlotHeader h;
  h.curves = 2;
  h.points = 2;
  for (const char* text : {" 0  1 \r\n 1  2 \r\n 0 -1 \r\n", " 0  1 \r\n 1  2 \r\n 0 -1 \r\n 1 ?? \r\n"}) {
    write_file("LPLOT.DAT", text);
    PointStore store;
    ASSERT_TRUE(store.open(h));
    float t, v;
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(store.read(i, t, v)) << text;
    EXPECT_FALSE(store.read(3, t, v)) << text;
    EXPECT_FALSE(store.loaded());
  }
  std::remove("LPLOT.DAT");
  PointStore missing;
  EXPECT_FALSE(missing.open(h));
}

// An LPLOT.DAT longer than SPLOT.DAT says (the points of another plot's
// files) fails at its last point; the curves beyond the point budget must
// be there, and are passed over.
TEST_F(LoadStep, APointFileOfAnotherLengthFailsAtItsLastPoint) {
  const std::string four = " 0  1 \r\n 1  2 \r\n 0 -1 \r\n 1 -2 \r\n";
  const struct {
    const char* what;
    std::string text;
    long file_points;
    bool loads;
  } cases[] = {
      {"as long as said", four, 4, true},
      {"line ends after it", four + "\r\n\r\n", 4, true},
      {"a pair more", four + " 2  3 \r\n", 4, false},
      {"a number more", four + " 2 \r\n", 4, false},
      {"text after it", four + "LPLOT\r\n", 4, false},
      {"the dropped curve there", four + " 0  7 \r\n 1  8 \r\n", 6, true},
      {"the dropped curve missing", four, 6, false},
      {"the dropped curve cut", four + " 0  7 \r\n", 6, false},
  };
  PlotHeader h;
  h.curves = 2;
  h.points = 2;
  for (const auto& c : cases) {
    write_file("LPLOT.DAT", c.text);
    PointStore store;
    ASSERT_TRUE(store.open(h, c.file_points)) << c.what;
    float t, v;
    for (std::size_t i = 0; i < 3; ++i) ASSERT_TRUE(store.read(i, t, v)) << c.what;
    EXPECT_EQ(store.read(3, t, v), c.loads) << c.what;
    EXPECT_EQ(store.loaded(), c.loads) << c.what;
  }
  // The budget: 3 curves of 8000 points keep 2, and the file holds all 3.
  write_file("SPLOT.DAT", " 3  8000 \r\n 0  1 \r\n 0  1 \r\n");
  PlotSetup setup;
  ASSERT_EQ(read_plot_setup(setup), LoadFailure::kNone);
  EXPECT_EQ(setup.header.curves, 2);
  EXPECT_EQ(setup.file_points, 24000);
}

}  // namespace
}  // namespace plotter
