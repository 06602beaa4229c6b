// Random and mutated plot files through the reader that takes them in
// pieces: it reads exactly the numbers that one free-form read of the
// whole text gives, up to the first item that is no number in single
// precision, wherever the pieces fall.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "formats/plot_files.h"
#include "testing/fuzz.h"
#include "testing/temp_folder_test.h"
#include "textio/number_reader.h"

namespace formats {
namespace {

using PlotFilesFuzz = surge_testing::TempFolderTest<>;

// The reals of `text` read whole, up to the first that is not one.
std::vector<float> reals_of(const std::string& text) {
  std::vector<float> out;
  textio::NumberReader reader(text);
  double v = 0;
  while (reader.next(v) == textio::ReadStatus::kOk && std::fabs(v) <= FLT_MAX) out.push_back(static_cast<float>(v));
  return out;
}

TEST_F(PlotFilesFuzz, PiecesReadAsTheWholeText) {
  for (surge_testing::FuzzCases cases(51, 150); cases.next();) {
    SCOPED_TRACE(cases.where());
    std::mt19937& rng = cases.rng();
    std::string text;
    if (rng() % 3 == 0) {
      text = surge_testing::random_bytes(rng, 200000);
    } else {
      const int points = static_cast<int>(rng() % 20000);
      for (int i = 0; i < points; ++i)
        append_point_line(text, static_cast<float>(i) * 1e-9f, std::uniform_real_distribution<float>(-5, 5)(rng));
      for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) text = surge_testing::mutated(rng, text);
    }
    write_file(formats::kPlotPointsFile, text);
    const std::vector<float> want = reals_of(text);
    PlotFileReader in(formats::kPlotPointsFile);
    ASSERT_TRUE(in.is_open());
    std::vector<float> got;
    float v = 0;
    while (got.size() <= want.size() && in.read_real(v)) got.push_back(v);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) ASSERT_EQ(got[i], want[i]) << "number " << i;
  }
}

TEST_F(PlotFilesFuzz, HeadersOfAnyText) {
  const PlotHeader full{3, 101, 0, 1e-7f, -0.25f, 1.5f};
  ASSERT_TRUE(write_plot_header(formats::kPlotHeaderFile, full));
  const std::string seed = read_file(formats::kPlotHeaderFile);
  for (surge_testing::FuzzCases cases(52, 2000); cases.next();) {
    SCOPED_TRACE(cases.where());
    std::mt19937& rng = cases.rng();
    const std::string text = rng() % 4 == 0 ? surge_testing::random_bytes(rng, 100) : surge_testing::mutated(rng, seed);
    write_file(formats::kPlotHeaderFile, text);
    PlotHeader h;
    const ReadStatus st = read_plot_header(formats::kPlotHeaderFile, h);
    ASSERT_NE(st, ReadStatus::kCannotOpen);
    ASSERT_GE(h.curves, -32768);
    ASSERT_LE(h.curves, 32767);
    ASSERT_GE(h.points, -32768);
    ASSERT_LE(h.points, 32767);
    if (st == ReadStatus::kOk) {
      for (float x : {h.tmin, h.tmax, h.vmin, h.vmax}) ASSERT_TRUE(std::isfinite(x));
    }
  }
}

}  // namespace
}  // namespace formats
