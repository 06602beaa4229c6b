// NPLOT.DAT as written with its plot set, read back, and refused where it
// could speak for another LPLOT.DAT; the set's order of writing.
#include "formats/curve_names.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "formats/plot_set.h"
#include "testing/temp_folder_test.h"

namespace formats {
namespace {

using CurveNamesFile = surge_testing::TempFolderTest<>;

// Conductor 2 end 1 and conductor 3 end 2 of three, two points each.
PlotSet selection(std::string& points) {
  ValueRange range;
  const std::vector<float> t = {0, 1e-7f};
  const std::vector<float> v1 = {0.5f, 1}, v2 = {-0.25f, 0};
  const CurveLines lines(t.data(), t.size());
  EXPECT_TRUE(lines.append(points, v1.data(), range));
  EXPECT_TRUE(lines.append(points, v2.data(), range));
  PlotSet set;
  set.header = PlotHeader{2, 2, 0, 1e-7f, range.vmin, range.vmax};
  set.points = &points;
  set.names = CurveNames(3, {plot_curve(2, 3), plot_curve(6, 3)});
  return set;
}

const char* const kSelectionNames =
    " 2  2 \r\n 0  1E-07 \r\n-0.25  1 \r\n"  // SPLOT.DAT's three lines
    " 3 \r\n"
    " 2 v2 end 1\r\n"
    " 6 v3 end 2\r\n";

TEST_F(CurveNamesFile, WrittenWithItsSetAndReadBack) {
  std::string points;
  ASSERT_TRUE(write_plot_set(selection(points)));
  EXPECT_EQ(read_file(kPlotNamesFile), kSelectionNames);
  EXPECT_EQ(read_file(kPlotHeaderFile), " 2  2 \r\n 0  1E-07 \r\n-0.25  1 \r\n");
  EXPECT_EQ(read_file(kPlotPointsFile), points);
  EXPECT_FALSE(exists(kPlotFile)) << "only trcgen's set has PLOT.DAT";

  const CurveNames names = read_plot_curve_names();
  ASSERT_TRUE(names.known());
  EXPECT_EQ(names.conductors(), 3);
  EXPECT_EQ(names.name(1), "v2 end 1");
  EXPECT_EQ(names.name(2), "v3 end 2");
  EXPECT_EQ(names.id(2), (CurveId{CurveKind::kVoltage, 2, 3}));
  EXPECT_EQ(names.name(3), "curve 3") << "beyond the curves of LPLOT.DAT";
  EXPECT_EQ(names.id(0), std::nullopt);
}

TEST_F(CurveNamesFile, EveryCurveOfTrcgensSet) {
  const std::string points = " 0  1 \r\n 1  2 \r\n 0  3 \r\n 1  4 \r\n";
  PlotSet set;
  set.header = PlotHeader{2, 2, 0, 1, 0, 4};
  set.points = &points;
  set.names = CurveNames::every_curve(1);
  set.with_plot_file = true;
  ASSERT_TRUE(write_plot_set(set));
  EXPECT_EQ(read_file(kPlotFile), " 2  2 \r\n" + points);
  EXPECT_EQ(read_file(kPlotNamesFile), " 2  2 \r\n 0  1 \r\n 0  4 \r\n 1 \r\n 1 v1 end 1\r\n 2 v1 end 2\r\n");
  const CurveNames names = read_plot_curve_names();
  EXPECT_EQ(names.name(1), "v1 end 1");
  EXPECT_EQ(names.name(2), "v1 end 2");
}

TEST_F(CurveNamesFile, AnEmptySelectionNamesNoCurve) {
  const std::string none;
  PlotSet set;
  set.header = PlotHeader{0, 2, 0, 1, 0, 0};
  set.points = &none;
  set.names = CurveNames(2, {});
  ASSERT_TRUE(write_plot_set(set));
  const CurveNames names = read_plot_curve_names();
  EXPECT_TRUE(names.known());
  EXPECT_TRUE(names.curves().empty());
}

// Whatever makes the file speak for another LPLOT.DAT, or makes it
// unreadable, leaves the curves unnamed.
TEST_F(CurveNamesFile, AnotherOrABrokenFileLeavesTheCurvesUnnamed) {
  std::string points;
  ASSERT_TRUE(write_plot_set(selection(points)));
  const std::string good = kSelectionNames;
  const struct {
    const char* what;
    std::string splot;  // empty: as written
    std::string nplot;
  } cases[] = {
      {"no NPLOT.DAT", "", ""},
      {"another SPLOT.DAT: more points", " 2  3 \r\n 0  1E-07 \r\n-0.25  1 \r\n", good},
      {"another SPLOT.DAT: other times", " 2  2 \r\n 0  2E-07 \r\n-0.25  1 \r\n", good},
      {"another SPLOT.DAT: other voltages", " 2  2 \r\n 0  1E-07 \r\n-0.5  1 \r\n", good},
      {"another SPLOT.DAT: one curve", " 1  2 \r\n 0  1E-07 \r\n-0.25  1 \r\n", good},
      {"nothing to plot", " 0  0 \r\n", good},
      {"cut after its header", "", good.substr(0, good.find(" 3 \r\n"))},
      {"a curve line missing", "", good.substr(0, good.find(" 6 v3"))},
      {"a curve line too many", "", good + " 7 v1 end 3\r\n"},
      {"a name that is not its curve's", "", good.substr(0, good.find(" 6 v3")) + " 6 v2 end 2\r\n"},
      {"curves not in increasing order", "",
       " 2  2 \r\n 0  1E-07 \r\n-0.25  1 \r\n 3 \r\n 6 v3 end 2\r\n 2 v2 end 1\r\n"},
      {"a curve beyond 2N", "", " 2  2 \r\n 0  1E-07 \r\n-0.25  1 \r\n 3 \r\n 2 v2 end 1\r\n 7 v1 end 3\r\n"},
      {"ten conductors", "", " 2  2 \r\n 0  1E-07 \r\n-0.25  1 \r\n 10 \r\n 2 v2 end 1\r\n 6 v6 end 1\r\n"},
      {"no conductors", "", " 2  2 \r\n 0  1E-07 \r\n-0.25  1 \r\n 0 \r\n 2 v2 end 1\r\n 6 v3 end 2\r\n"},
      {"half a conductor", "", " 2  2 \r\n 0  1E-07 \r\n-0.25  1 \r\n 2.5 \r\n 2 v2 end 1\r\n 6 v3 end 2\r\n"},
      {"a number over a name", "", good.substr(0, good.find(" 6 v3")) + " 6 7\r\n"},
      {"a header line run on", "", " 2  2  2 \r\n" + good.substr(good.find(" 0  1E-07"))},
      {"text over the header", "", "NPLOT\r\n" + good},
      {"far too long", "", good + std::string(5000, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file(kPlotHeaderFile, c.splot.empty() ? " 2  2 \r\n 0  1E-07 \r\n-0.25  1 \r\n" : c.splot);
    std::filesystem::remove(kPlotNamesFile);
    if (!c.nplot.empty()) write_file(kPlotNamesFile, c.nplot);
    const CurveNames names = read_plot_curve_names();
    EXPECT_FALSE(names.known());
    EXPECT_EQ(names.name(1), "curve 1");
    EXPECT_EQ(names.name(2), "curve 2");
    EXPECT_EQ(names.id(1), std::nullopt);
  }
  // The file found whatever the case of its name.
  write_file(kPlotHeaderFile, " 2  2 \r\n 0  1E-07 \r\n-0.25  1 \r\n");
  std::filesystem::remove(kPlotNamesFile);
  write_file("nplot.dat", good);
  EXPECT_EQ(read_plot_curve_names().name(2), "v3 end 2");
}

// Between any two files of the writing (where a signal can stop it) the
// folder holds the other plot's set whole, or a SPLOT.DAT that the
// plotters refuse, or the new set whole: never a real SPLOT.DAT beside a
// file of the other set.
TEST_F(CurveNamesFile, EveryMomentOfTheWritingLeavesOneSetOrNothingToPlot) {
  const char* const files[] = {kPlotHeaderFile, kPlotPointsFile, kPlotFile, kPlotNamesFile};
  const std::vector<std::string> other = {" 6  3 \r\n 0  2 \r\n 0  1 \r\n", " 0  1 \r\n", " 6  3 \r\n 0  1 \r\n",
                                          " 6  3 \r\n 0  2 \r\n 0  1 \r\n 3 \r\n"};
  for (std::size_t i = 0; i < other.size(); ++i) write_file(files[i], other[i]);
  std::string points;
  PlotSet set = selection(points);
  set.with_plot_file = true;
  auto now = [&] {
    std::vector<std::string> held;
    for (const char* f : files) held.push_back(exists(f) ? read_file(f) : "");
    return held;
  };
  std::vector<std::vector<std::string>> moments = {now()};
  ASSERT_TRUE(write_plot_set(set, [&] { moments.push_back(now()); }));
  moments.push_back(now());
  const std::vector<std::string> written = moments.back();
  EXPECT_EQ(moments.size(), 6u) << "before, between the five files, after";
  for (std::size_t m = 0; m < moments.size(); ++m) {
    const std::vector<std::string>& held = moments[m];
    if (held[0] == " 0  0 \r\n") continue;  // nothing to plot
    EXPECT_TRUE(held == other || held == written) << "moment " << m << ": SPLOT.DAT " << held[0];
  }
}

// A file that cannot be replaced stops the set there: SPLOT.DAT then says
// that there is nothing to plot, whatever was written before it.
TEST_F(CurveNamesFile, ASetThatCannotBeWrittenWholeIsLeftUnusable) {
  for (const char* blocked : {kPlotPointsFile, kPlotFile, kPlotNamesFile}) {
    SCOPED_TRACE(blocked);
    write_file(kPlotHeaderFile, " 6  3 \r\n 0  2 \r\n 0  1 \r\n");  // another plot's
    std::filesystem::create_directory(blocked);
    std::string points;
    PlotSet set = selection(points);
    set.with_plot_file = true;
    EXPECT_FALSE(write_plot_set(set));
    EXPECT_EQ(read_file(kPlotHeaderFile), " 0  0 \r\n");
    std::filesystem::remove(blocked);
  }
}

}  // namespace
}  // namespace formats
