// The text grid of a graphics mode on a symbol picture of fewer rows or
// columns: rows of their own in order near their places, the picture
// bent to follow them, the rows kept when there are too few, and the words
// of a row kept apart.
#include "graphics/picture_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "demo_picture.h"

namespace graphics {
namespace {

constexpr int kDots = 4;  // rows of dots to a terminal row, as in braille

// A graphics frame of `mode` with text on `rows`.
struct Frame {
  Frame(GraphicsMode mode, const std::vector<std::pair<int, std::string>>& rows)
      : device(mode == GraphicsMode::kHercules ? Adapter::kHercules : Adapter::kVga) {
    EXPECT_TRUE(device.enter(mode, text));
    for (const auto& [r, s] : rows) device.text(r, 0, s, 1);
  }
  const GraphicsFrame& frame() const { return device.frame(); }
  GraphicsDevice device;
  platform::VideoState text{};
};

// The rows of text of the labelled frame (demo_picture.h) in `mode`.
std::vector<std::pair<int, std::string>> frame_rows(GraphicsMode mode) {
  std::vector<std::pair<int, std::string>> rows;
  for (const auto& l : surge_testing::kFrameLabels)
    rows.emplace_back(surge_testing::frame_label_row(l, mode_info(mode)),
                      std::string(static_cast<std::size_t>(l.col), ' ') + l.text);
  return rows;
}

int proportional(int r, int rows, int grid) { return (2 * r + 1) * rows / (2 * grid); }

TEST(PictureRows, EachRowOfTextOnATerminalRowOfItsOwnNearItsPlaceAndThePictureWithIt) {
  struct Case {
    GraphicsMode mode;
    int rows;
    int slack;  // the most a row may be from its proportional place
  };
  const Case cases[] = {
      {GraphicsMode::kVga2, 25, 1},     {GraphicsMode::kVga2, 24, 1},     {GraphicsMode::kVga2, 12, 2},
      {GraphicsMode::kVga2, 10, 3},     {GraphicsMode::kVga2, 30, 0},     {GraphicsMode::kVga2, 61, 0},
      {GraphicsMode::kEga16, 25, 0},    {GraphicsMode::kEga16, 24, 1},    {GraphicsMode::kCga2, 20, 1},
      {GraphicsMode::kHercules, 25, 0}, {GraphicsMode::kHercules, 40, 0},
  };
  for (const Case& c : cases) {
    const ModeInfo& m = mode_info(c.mode);
    const std::string what = std::string(m.name) + " on " + std::to_string(c.rows) + " rows";
    const Frame f(c.mode, frame_rows(c.mode));
    const PictureRows p = lay_out_rows(f.frame(), c.rows, kDots);
    ASSERT_EQ(p.terminal_row.size(), static_cast<std::size_t>(m.text_rows)) << what;
    ASSERT_EQ(p.pixel_starts.size(), static_cast<std::size_t>(c.rows * kDots + 1)) << what;
    EXPECT_EQ(p.pixel_starts.front(), 0) << what;
    EXPECT_EQ(p.pixel_starts.back(), m.height) << what;
    for (std::size_t j = 1; j < p.pixel_starts.size(); ++j) EXPECT_LE(p.pixel_starts[j - 1], p.pixel_starts[j]) << what;

    std::vector<bool> holds(static_cast<std::size_t>(m.text_rows), false);
    for (const auto& [r, s] : frame_rows(c.mode)) holds[static_cast<std::size_t>(r)] = true;
    int last = -1;
    for (int r = 0; r < m.text_rows; ++r) {
      const int y = p.terminal_row[static_cast<std::size_t>(r)];
      if (!holds[static_cast<std::size_t>(r)]) {
        EXPECT_EQ(y, -1) << what << ", row " << r;
        continue;
      }
      ASSERT_GT(y, last) << what << ", row " << r;  // in order, each on its own
      ASSERT_LT(y, c.rows) << what;
      last = y;
      EXPECT_LE(std::abs(y - proportional(r, c.rows, m.text_rows)), c.slack) << what << ", row " << r;
      // The middle of the row's pixels (between two pixel rows: one of
      // them) is drawn on the row's terminal row.
      const int middle = r * m.cell_height + m.cell_height / 2;
      EXPECT_LE(p.pixel_starts[static_cast<std::size_t>(y * kDots)], middle) << what << ", row " << r;
      EXPECT_GE(p.pixel_starts[static_cast<std::size_t>((y + 1) * kDots)], middle) << what << ", row " << r;
    }
    if (c.rows <= m.text_rows) {
      EXPECT_EQ(last, c.rows - 1) << what << ": the key bar at the bottom";
    }
    // Where the rows do not collide, the picture is not bent.
    if (c.slack == 0) {
      for (int j = 0; j <= c.rows * kDots; ++j)
        EXPECT_EQ(p.pixel_starts[static_cast<std::size_t>(j)], j * m.height / (c.rows * kDots)) << what << ", " << j;
    }
  }
}

TEST(PictureRows, ThePictureBendsEvenlyAndOnlyAsMuchAsTheTextNeeds) {
  // VGA on 25 rows: the four rows at the bottom need four terminal rows
  // where the picture gives them three and a third.  The frame between
  // its top and bottom line is stretched or squeezed by a few hundredths
  // at most, not pressed together near the bottom.
  const ModeInfo& m = mode_info(GraphicsMode::kVga2);
  const Frame f(GraphicsMode::kVga2, frame_rows(GraphicsMode::kVga2));
  const PictureRows p = lay_out_rows(f.frame(), 25, kDots);
  const int top = surge_testing::frame_top(m), bottom = surge_testing::frame_bottom(m);
  const double even = static_cast<double>(m.height) / (25 * kDots);  // pixels a dot row
  for (std::size_t j = 1; j < p.pixel_starts.size(); ++j) {
    if (p.pixel_starts[j - 1] < top || p.pixel_starts[j] > bottom) continue;
    const std::size_t k = std::min(j + 9, p.pixel_starts.size() - 1);  // ten dot rows, so that rounding evens out
    if (p.pixel_starts[k] > bottom) continue;
    const double per_dot =
        static_cast<double>(p.pixel_starts[k] - p.pixel_starts[j - 1]) / static_cast<double>(k - j + 1);
    EXPECT_NEAR(per_dot / even, 1.0, 0.04) << "dot row " << j;
  }
  // The lower value and the lower time limit (the same terminal row
  // before) are on rows one after the other, the frame's bottom line on
  // the first.
  const int lower = p.terminal_row[26], times = p.terminal_row[27];
  EXPECT_EQ(times, lower + 1);
  EXPECT_LE(p.pixel_starts[static_cast<std::size_t>(lower * kDots)], bottom);
  EXPECT_GT(p.pixel_starts[static_cast<std::size_t>(times * kDots)], bottom);
}

TEST(PictureRows, TooFewRowsKeepTheLastRowsThenTheValuesThenTheRest) {
  // The labelled frame on VGA: captions on rows 1 and 22, values on 2, 21,
  // 26 and 27, the time caption on 28, the key bar on 29.
  const auto labels = frame_rows(GraphicsMode::kVga2);
  struct Case {
    int rows;
    bool bar_hidden;  // row 29 blanks only, as when the key bar is off
    std::vector<int> shown;
  };
  const Case cases[] = {
      {8, false, {1, 2, 21, 22, 26, 27, 28, 29}},
      {7, false, {1, 2, 21, 26, 27, 28, 29}},  // the caption nearer the middle goes first
      {6, false, {2, 21, 26, 27, 28, 29}},
      {5, false, {2, 26, 27, 28, 29}},  // the limits at the edges before a step
      {2, false, {28, 29}},
      {1, false, {29}},
      {7, true, {1, 2, 21, 22, 26, 27, 28}},  // a row of blanks before anything
  };
  for (const Case& c : cases) {
    auto rows = labels;
    if (c.bar_hidden) rows.back().second = std::string(80, ' ');
    const Frame f(GraphicsMode::kVga2, rows);
    const PictureRows p = lay_out_rows(f.frame(), c.rows, kDots);
    std::vector<int> shown;
    int last = -1;
    for (int r = 0; r < 30; ++r) {
      const int y = p.terminal_row[static_cast<std::size_t>(r)];
      if (y < 0) continue;
      shown.push_back(r);
      EXPECT_GT(y, last) << c.rows << " rows, row " << r;
      last = y;
    }
    EXPECT_EQ(shown, c.shown) << c.rows << " rows" << (c.bar_hidden ? ", key bar hidden" : "");
  }
}

TEST(PictureWords, InOrderApartNearTheirPlacesAndCutOnlyWhenTooLong) {
  struct Case {
    const char* what;
    std::vector<GridWord> words;
    int cols;
    std::vector<int> want;
  };
  const Case cases[] = {
      {"the grid's width: where they are", {{2, 5}, {14, 8}, {75, 5}}, 80, {2, 14, 75}},
      {"wider: centred on their places", {{0, 2}, {78, 2}}, 160, {1, 157}},
      {"narrower: apart", {{0, 4}, {5, 4}}, 40, {0, 5}},
      {"the edge pushes words back", {{72, 1}, {74, 6}}, 60, {52, 54}},
      {"the left edge stops them", {{0, 10}, {11, 10}, {22, 10}}, 32, {0, 11, 22}},
      {"too long: the beginning kept", {{0, 10}, {11, 10}, {22, 10}}, 25, {0, 11, 22}},
      {"one word longer than the row", {{10, 30}}, 20, {0}},
  };
  for (const Case& c : cases) EXPECT_EQ(place_words(c.words, 80, c.cols), c.want) << c.what;
}

}  // namespace
}  // namespace graphics
