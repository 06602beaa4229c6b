/*
 * Checks the plot files byte by byte as they are written, and number by number as they are read
 * back. CurveLines turns the voltages of a curve into lines of text and widens a ValueRange;
 * PointFileWriter takes such text, or single points, and puts the file in place on commit.
 * PlotFileReader and read_plot_header take the numbers back in free form. A write that fails must
 * leave the old file as it was. The tests name their files relative to the current folder, and one
 * of them counts on finding no other regular file there.
 */
#include "formats/plot_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "testing/temp_folder_test.h"

namespace formats {
namespace {

using PlotFiles = surge_testing::TempFolderTest<>;

// The lines of curves of `t.size()` points each, all in one text.
std::string lines_of(const std::vector<float>& t, const std::vector<std::vector<float>>& curves, ValueRange& range) {
  // One CurveLines serves all the curves, as they share their times. append gets a bare pointer,
  // so each curve must hold at least t.size() values.
  const CurveLines lines(t.data(), t.size());
  std::string text;
  for (const auto& v : curves) EXPECT_TRUE(lines.append(text, v.data(), range));
  return text;
}

// The first character of each number is its sign position: a blank for zero or more, the minus for
// less. Negative zero is written as plain 0, so it shows no minus.
TEST_F(PlotFiles, PointLinesHaveTheSignPositionAndTheTrailingBlank) {
  ValueRange range;
  const std::string text = lines_of({0, 1e-9f, 2e-9f}, {{0, -2.5f, 0.125f}, {1, -0.0f, 3e-12f}}, range);
  EXPECT_EQ(range.vmin, -2.5f);
  EXPECT_EQ(range.vmax, 1.0f);
  PointFileWriter out(formats::kPlotFile);
  // The counts are written as given and not compared with the lines: the file says 4 curves, and
  // the text holds 2.
  out.counts(4, 3);
  out.lines(text, range);
  // lines() does not look into the text for its limits; it takes the range handed over with it.
  EXPECT_EQ(out.range().vmin, -2.5f);
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(read_file(formats::kPlotFile),
            " 4  3 \r\n 0  0 \r\n 1E-09 -2.5 \r\n 2E-09  0.125 \r\n 0  1 \r\n 1E-09  0 \r\n 2E-09  3E-12 \r\n");
}

// A range starts as 0 to 0 and only widens. So 1, 2, 3 gives 0 to 3 rather than 1 to 3, and no
// values at all give 0 to 0.
TEST_F(PlotFiles, TheRangeAlwaysHoldsZero) {
  const struct {
    std::vector<float> v;
    float vmin, vmax;
  } cases[] = {
      {{}, 0, 0}, {{1, 2, 3}, 0, 3}, {{-1, -3, -2}, -3, 0}, {{-0.0f}, 0, 0}, {{5e-3f, -7e4f}, -7e4f, 5e-3f},
  };
  for (const auto& c : cases) {
    ValueRange r;
    for (float v : c.v) r.add(v);
    EXPECT_EQ(r.vmin, c.vmin) << c.v.size();
    EXPECT_EQ(r.vmax, c.vmax) << c.v.size();
  }
}

TEST_F(PlotFiles, HeaderFilesAsWritten) {
  ASSERT_TRUE(write_nothing_to_plot(formats::kPlotHeaderFile));
  EXPECT_EQ(read_file(formats::kPlotHeaderFile), " 0  0 \r\n");
  // No curves is not the same as nothing to plot: all three lines are written, and the times keep
  // their limits.
  PlotHeader h{0, 201, 0, 2e-7f, 0, 0};
  ASSERT_TRUE(write_plot_header(formats::kPlotHeaderFile, h));
  EXPECT_EQ(read_file(formats::kPlotHeaderFile), " 0  201 \r\n 0  2E-07 \r\n 0  0 \r\n");
  h = PlotHeader{6, 3, 0, 1e-9f, -1.5f, 12};
  ASSERT_TRUE(write_plot_header(formats::kPlotHeaderFile, h));
  EXPECT_EQ(read_file(formats::kPlotHeaderFile), " 6  3 \r\n 0  1E-09 \r\n-1.5  12 \r\n");
}

TEST_F(PlotFiles, NumbersThatAreNotFiniteAreNeverWritten) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<float> t = {0, 1, 2};
  const CurveLines lines(t.data(), t.size());
  std::string text = "kept";
  ValueRange range;
  // The bad value comes after a good one, so append must undo or hold back what it has already
  // made. If the leading 1 had gone into the range, vmax would be 1 below.
  const std::vector<float> bad = {1, nan, 1};
  EXPECT_FALSE(lines.append(text, bad.data(), range));
  const std::vector<float> worse = {1, 2, -inf};
  EXPECT_FALSE(lines.append(text, worse.data(), range));
  EXPECT_EQ(text, "kept");  // nothing of a refused curve
  EXPECT_EQ(range.vmax, 0);
  // One bad time spoils the CurveLines for good: ok() is false, and append refuses even a curve
  // whose voltages are all finite.
  const std::vector<float> bad_times = {0, inf, 2};
  EXPECT_FALSE(CurveLines(bad_times.data(), bad_times.size()).ok());
  EXPECT_FALSE(CurveLines(bad_times.data(), bad_times.size()).append(text, t.data(), range));

  write_file(formats::kPlotHeaderFile, "old");
  EXPECT_FALSE(write_plot_header(formats::kPlotHeaderFile, PlotHeader{1, 2, 0, inf, 0, 0}));
  EXPECT_EQ(read_file(formats::kPlotHeaderFile), "old");

  // Point by point: one point that is not a number fails the whole file.
  write_file(formats::kPlotPointsFile, "old");
  {
    // The failure is remembered: the good point after the NaN does not clear it, and commit then
    // leaves the old file in place.
    PointFileWriter out(formats::kPlotPointsFile);
    out.point(0, 1);
    out.point(1, nan);
    out.point(2, 1);
    EXPECT_FALSE(out.commit());
  }
  EXPECT_EQ(read_file(formats::kPlotPointsFile), "old");
  std::string line = "x";
  EXPECT_FALSE(append_point_line(line, inf, 0));
  EXPECT_EQ(line, "x");
}

// Unlike lines(), point() widens the writer's range itself, across all curves of the file.
TEST_F(PlotFiles, PointByPoint) {
  PointFileWriter out(formats::kPlotFile);
  out.counts(2, 2);
  out.point(0, -0.5f);
  out.point(1e-9f, 0);
  out.point(0, 3);
  out.point(1e-9f, 4e-9f);
  EXPECT_EQ(out.range().vmin, -0.5f);
  EXPECT_EQ(out.range().vmax, 3.0f);
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(read_file(formats::kPlotFile), " 2  2 \r\n 0 -0.5 \r\n 1E-09  0 \r\n 0  3 \r\n 1E-09  4E-09 \r\n");
}

TEST_F(PlotFiles, AFileThatCannotBeReplacedIsReportedAndLeavesNothingBehind) {
  // A folder where the file should be: nothing can be put in its place.
  ASSERT_EQ(::mkdir(formats::kPlotHeaderFile, 0755), 0);
  EXPECT_FALSE(write_nothing_to_plot(formats::kPlotHeaderFile));
  EXPECT_FALSE(write_plot_header(formats::kPlotHeaderFile, PlotHeader{}));
  PointFileWriter out(formats::kPlotHeaderFile);
  out.lines(" 0  0 \r\n", ValueRange{});
  EXPECT_FALSE(out.commit());
  int files = 0;
  // The writer is still alive here, so a temporary file must be gone once commit has failed, not
  // only when the writer is destroyed. The blocking folder is no regular file and adds nothing to
  // the count.
  for (const auto& e : std::filesystem::directory_iterator(".")) files += e.is_regular_file();
  EXPECT_EQ(files, 0);  // no temporary file stays behind
}

// The new content goes under the name the file already has, so no second file appears that differs
// only in case.
TEST_F(PlotFiles, AnExistingFileIsReplacedWhateverTheCaseOfItsName) {
  write_file("lplot.dat", "old");
  PointFileWriter out(formats::kPlotPointsFile);
  out.lines(" 0  1 \r\n", ValueRange{0, 1});
  ASSERT_TRUE(out.commit());
  EXPECT_EQ(read_file("lplot.dat"), " 0  1 \r\n");
  EXPECT_FALSE(exists(formats::kPlotPointsFile));
}

TEST_F(PlotFiles, ReaderTakesAnyFreeForm) {
  // Blanks, tabs, commas and line ends all separate numbers, and D serves as an exponent letter
  // like E. The second point has its time on one line and its voltage on the next, so line ends
  // carry no meaning of their own.
  write_file("plot.dat", "2,3\n\t0 1.5D-3  ,  -2E+1\r\n+7.25 .5e1\n");
  PlotFileReader in(formats::kPlotFile);
  ASSERT_TRUE(in.is_open());
  int a = 0, b = 0;
  ASSERT_TRUE(in.read_int16(a));
  ASSERT_TRUE(in.read_int16(b));
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 3);
  float t, v;
  ASSERT_TRUE(in.read_point(t, v));
  EXPECT_EQ(t, 0);
  EXPECT_EQ(v, 1.5e-3f);
  ASSERT_TRUE(in.read_point(t, v));
  EXPECT_EQ(t, -20);
  EXPECT_EQ(v, 7.25f);
  ASSERT_TRUE(in.read_real(t));
  EXPECT_EQ(t, 5);
  EXPECT_FALSE(in.read_real(t));  // the end
}

TEST_F(PlotFiles, ReaderRefusesWhatIsNoNumberInRange) {
  const struct {
    const char* text;
    bool int16;
    bool ok;
    // Compared only when `ok` is set; for a refused item it is just a filler.
    double value;
  } cases[] = {
      {" 2.5 ", true, true, 2},  // halves to even
      {" 3.5 ", true, true, 4},         {"-2.5", true, true, -2},    {"32767", true, true, 32767},
      {"-32768", true, true, -32768},   {"32768", true, false, 0},   {"1E9", true, false, 0},
      {"3.4E38", false, true, 3.4e38f}, {"3.5E38", false, false, 0},  // beyond single precision
      {"-1D39", false, false, 0},       {"1E-50", false, true, 0},    // below it: 0
      {"nan", false, false, 0},         {"inf", false, false, 0},    {"1.5x", false, false, 0},
      {"\x01\xff", false, false, 0},    {"", false, false, 0},       {"   \r\n ", false, false, 0},
  };
  for (const auto& c : cases) {
    write_file("x.dat", c.text);
    PlotFileReader in("x.dat");
    ASSERT_TRUE(in.is_open());
    if (c.int16) {
      int i = 0;
      EXPECT_EQ(in.read_int16(i), c.ok) << c.text;
      if (c.ok) {
        EXPECT_EQ(i, c.value) << c.text;
      }
    } else {
      float f = 0;
      EXPECT_EQ(in.read_real(f), c.ok) << c.text;
      if (c.ok) {
        EXPECT_EQ(f, static_cast<float>(c.value)) << c.text;
      }
    }
  }
}

TEST_F(PlotFiles, NumbersAcrossThePiecesOfALargeFileAndOneEndlessItem) {
  // Items of varying length fall across every boundary of the pieces in
  // which the file is read.
  std::vector<float> want;
  // Every seventh number is negative, and those whose index is no multiple of 3 are scaled by
  // 1e-9: 5 gives 5e-9, 7 gives -7e-9 and 21 gives -21. This varies the length of the items.
  for (int i = 0; i < 60000; ++i) want.push_back(static_cast<float>(i % 7 == 0 ? -i : i) * (i % 3 ? 1e-9f : 1.0f));
  ValueRange range;
  // The same numbers serve as times and voltages, so each line holds one number twice. Both must
  // read back exactly alike, while against `want` a relative 1e-6 is allowed for the digits lost
  // in print.
  const std::string text = lines_of(want, {want}, range);
  write_file(formats::kPlotPointsFile, text);
  // More than 196608 bytes; a shorter text would cross too few boundaries to show anything.
  ASSERT_GT(text.size(), 3u * 64 * 1024);
  PlotFileReader in(formats::kPlotPointsFile);
  for (std::size_t i = 0; i < want.size(); ++i) {
    float t = 1, v = 1;
    ASSERT_TRUE(in.read_point(t, v)) << i;
    EXPECT_NEAR(t, want[i], std::fabs(want[i]) * 1e-6) << i;
    ASSERT_EQ(t, v) << i;
  }
  float t;
  EXPECT_FALSE(in.read_real(t));

  // One item of 10 MB is refused without being held whole.
  write_file(formats::kPlotPointsFile, " 1 " + std::string(10 << 20, '7') + " 2 ");
  PlotFileReader big(formats::kPlotPointsFile);
  // The 1 before the long item still reads. The item itself, 10485760 digits, is an error and is
  // not skipped to reach the 2.
  ASSERT_TRUE(big.read_real(t));
  EXPECT_FALSE(big.read_real(t));
}

// trcview takes the counts as 16-bit integers, trcmono as 32-bit ones.
TEST_F(PlotFiles, HeaderCountsAreReadInTheWidthAsked) {
  // 40000 is over 32767 and fails in the default width, but fits 32 bits. 3000000000 is over
  // 2147483647 and fails there too.
  write_file(formats::kPlotHeaderFile, " 2  40000 \r\n 0  1 \r\n 0  1 \r\n");
  PlotHeader h;
  EXPECT_EQ(read_plot_header(formats::kPlotHeaderFile, h), ReadStatus::kBad);
  EXPECT_EQ(read_plot_header(formats::kPlotHeaderFile, h, formats::CountWidth::k32), ReadStatus::kOk);
  EXPECT_EQ(h.points, 40000);
  write_file(formats::kPlotHeaderFile, " 2  3000000000 \r\n 0  1 \r\n 0  1 \r\n");
  EXPECT_EQ(read_plot_header(formats::kPlotHeaderFile, h, formats::CountWidth::k32), ReadStatus::kBad);
}

TEST_F(PlotFiles, HeaderReading) {
  PlotHeader h;
  EXPECT_EQ(read_plot_header(formats::kPlotHeaderFile, h), ReadStatus::kCannotOpen);
  // A folder of that name counts as a file that cannot be opened, not as a bad header.
  ASSERT_EQ(::mkdir(formats::kPlotHeaderFile, 0755), 0);
  EXPECT_EQ(read_plot_header(formats::kPlotHeaderFile, h), ReadStatus::kCannotOpen);
  ASSERT_EQ(::rmdir(formats::kPlotHeaderFile), 0);

  ASSERT_TRUE(write_nothing_to_plot(formats::kPlotHeaderFile));
  // Set to 7 so that the zeros below show that a refused header does not leave the caller's old
  // counts standing.
  h.curves = h.points = 7;
  EXPECT_EQ(read_plot_header(formats::kPlotHeaderFile, h), ReadStatus::kBad);  // the limits are missing
  EXPECT_EQ(h.curves, 0);
  EXPECT_EQ(h.points, 0);

  const PlotHeader full{3, 101, 0, 1e-7f, -0.25f, 1.5f};
  ASSERT_TRUE(write_plot_header(formats::kPlotHeaderFile, full));
  EXPECT_EQ(read_plot_header("splot.DAT", h), ReadStatus::kOk);
  EXPECT_EQ(h.curves, 3);
  EXPECT_EQ(h.points, 101);
  EXPECT_EQ(h.tmin, 0);
  EXPECT_EQ(h.tmax, 1e-7f);
  EXPECT_EQ(h.vmin, -0.25f);
  EXPECT_EQ(h.vmax, 1.5f);
}

}  // namespace
}  // namespace formats
