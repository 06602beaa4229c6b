// The screen plot: the mode each adapter gives, the plot area and its
// frame, the grid and curve pixels with their patterns and colours, the
// labels at their cells, the character plot, the error boxes, the key loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/keys.h"
#include "plot_rig.h"
#include "plotter/trcview.h"

namespace plotter {
namespace {

using graphics::Adapter;
namespace keys = platform::keys;

using ScreenPlot = PlotRig;

// Makes plot files with known curves, draws them for a chosen adapter and compares pixels, cells
// and labels with positions the tests work out themselves. Drawing tests go through write_plot and
// load_and_draw and then look at the frame, or at the text screen when there is no graphics mode.
// Tests of the error boxes, the key bar and the exit prompt run the whole program on keys queued
// beforehand and judge the pictures taken at the key reads, because the screen is cleared by the
// time it returns. The sine curves made here serve where the exact shape does not matter.
float wave(int k, int j, float) { return std::sin(0.3f * static_cast<float>(j + k)) * static_cast<float>(k); }

TEST_F(ScreenPlot, EachAdapterGivesItsModeAreaAndFrame) {
  const struct {
    Adapter adapter;
    const char* mode;
    int rows;
    PlotArea area;
  } cases[] = {
      {Adapter::kHercules, "Hercules", 25, {72, 35, 718, 298}},
      {Adapter::kVga, "VGA", 30, {64, 40, 638, 423}},
      {Adapter::kEga, "EGA", 25, {64, 35, 638, 300}},
      {Adapter::kCga, "CGA", 25, {64, 20, 638, 171}},
  };
  write_plot(2, 50, 0, 1e-9f, wave);
  for (const auto& c : cases) {
    use_adapter(c.adapter);
    // Each adapter gets a new state and screen, so nothing of the drawing before carries over,
    // while the plot files stay the same.
    PlotState st;
    PlotScreen screen;
    ASSERT_EQ(load_and_draw(st, screen), LoadFailure::kNone) << c.mode;
    EXPECT_STREQ(screen.geometry().name, c.mode);
    EXPECT_EQ(screen.rows(), c.rows) << c.mode;
    const PlotArea a = plot_area(screen.geometry());
    EXPECT_EQ(a, c.area) << c.mode;
    const graphics::GraphicsFrame& f = frame();
    // The frame one pixel outside the area, and nothing but text beyond it.
    for (int x = a.left - 1; x <= a.right + 1; ++x) {
      EXPECT_EQ(f.pixels.at(x, a.top - 1), 1) << c.mode << " x " << x;
      EXPECT_EQ(f.pixels.at(x, a.bottom + 1), 1) << c.mode << " x " << x;
    }
    for (int y = a.top - 1; y <= a.bottom + 1; ++y) {
      EXPECT_EQ(f.pixels.at(a.left - 1, y), 1) << c.mode << " y " << y;
      EXPECT_EQ(f.pixels.at(a.right + 1, y), 1) << c.mode << " y " << y;
    }
    int stray = 0;
    for (int y = 0; y < f.pixels.height; ++y)
      for (int x = 0; x < f.pixels.width; ++x) {
        const bool framed = x >= a.left - 1 && x <= a.right + 1 && y >= a.top - 1 && y <= a.bottom + 1;
        const int row = y / f.info->cell_height, col = x / f.info->cell_width;
        // The row is tested against text_rows first, so that a pixel below the last text row does
        // not ask for a cell that is not there.
        const bool text = row < f.info->text_rows && f.mark(row, col).used;
        stray += !framed && !text && f.pixels.at(x, y) != 0;
      }
    EXPECT_EQ(stray, 0) << c.mode;
    // Something of the curves inside.
    int inside = 0;
    for (int y = a.top; y <= a.bottom; ++y)
      for (int x = a.left; x <= a.right; ++x) inside += f.pixels.at(x, y) != 0;
    EXPECT_GT(inside, 500) << c.mode;
  }
  EXPECT_EQ(frame().pixels.palette[1], (graphics::Rgb{255, 255, 255}));
}

TEST_F(ScreenPlot, VgaIsTwoColoursWithFullWhite) {
  write_plot(1, 10, 0, 1, wave);
  ASSERT_EQ(load_and_draw(), LoadFailure::kNone);
  EXPECT_EQ(plot.geometry().mode, graphics::GraphicsMode::kVga2);
  EXPECT_EQ(frame().pixels.palette[0], (graphics::Rgb{0, 0, 0}));
  // The VGA colour registers hold 6 bits per component, so 63 is full brightness.
  EXPECT_EQ(frame().pixels.palette[1], graphics::rgb_from_dac(63, 63, 63));
}

// Eight level curves of five points, each between two grid lines of an
// axis running 0 to 0.8 in steps of 0.1, time 0 to 1 in steps of 0.1.
class EgaCurves : public PlotRig {
 protected:
  void SetUp() override {
    PlotRig::SetUp();
    use_adapter(Adapter::kEga);
    write_plot(8, 5, 0, 0.25f, [](int k, int, float) { return level(k); });
    ASSERT_EQ(load_and_draw(), LoadFailure::kNone);
    // row_of and col_of are worked out for exactly this axis, so another scale has to stop the
    // test here and not turn up later as wrong pixels.
    ASSERT_FLOAT_EQ(state.scale.value.upper, 0.8f);
    ASSERT_EQ(state.scale.value.divisions, 8);
    ASSERT_EQ(state.scale.time.divisions, 10);
  }
  // The levels run 0.05, 0.15 up to 0.75, half a division or about 17 pixels from the nearest grid
  // lines, so a curve and a horizontal grid line do not share a row.
  static float level(int k) { return 0.05f + 0.1f * static_cast<float>(k - 1); }
  static constexpr int kWidth = 638 - 64, kHeight = 300 - 35;
  // Row 0 is the top of the area, at 0.8, and kHeight the bottom, at 0. Curve 1 at 0.05 gives 0.75
  // * 265 / 0.8 = 248.4, so row 248.
  static int row_of(double v) { return static_cast<int>(std::lround((0.8 - v) * kHeight / 0.8)); }
  static int col_of(double t) { return static_cast<int>(std::lround(t * kWidth)); }
  static bool grid_col(int x) {
    for (int i = 1; i < 10; ++i)
      if (x == col_of(0.1 * i)) return true;
    return false;
  }
  static bool grid_row(int y) {
    for (int i = 1; i < 8; ++i)
      if (y == row_of(0.1 * i)) return true;
    return false;
  }
  static bool curve_row(int y) {
    for (int k = 1; k <= 8; ++k)
      if (y == row_of(level(k))) return true;
    return false;
  }
};

TEST_F(EgaCurves, CurveOneGreenSolidTheOthersCyanWithTheirPatterns) {
  // The most significant bit is the leftmost pixel: 0xFC66 is 6 on, 3 off, 2 on, 2 off, 2 on, 1
  // off, and then begins again. Curve 8 has the pattern and colour of curve 1.
  const std::uint16_t patterns[8] = {0xFFFF, 0xFC66, 0xFF0A, 0xFF04, 0xFFA0, 0xFA00, 0xA000, 0xFFFF};
  for (int k = 1; k <= 8; ++k) {
    const int y = row_of(level(k));
    const int colour = k == 1 || k == 8 ? 2 : 3;
    EXPECT_EQ(curve_colour(plot.geometry(), k), colour);
    EXPECT_EQ(curve_pattern(k), patterns[k - 1]);
    int wrong = 0;
    // The pattern runs on across the curve's four segments.
    for (int x = 0; x <= kWidth; ++x) {
      // A grid line can show through the gaps of a curve's pattern, so its columns are left out.
      if (grid_col(x)) continue;
      // A pattern begun anew at each point would fail here: the point at t = 0.5 is column 287,
      // and 287 % 16 = 15 is an off bit of 0xFC66, where a fresh start would set the pixel.
      wrong += area_pixel(x, y) != (pattern_bit(patterns[k - 1], x) ? colour : 0);
    }
    EXPECT_EQ(wrong, 0) << "curve " << k;
    EXPECT_EQ(area_pixel(0, y), colour) << "the first point in the curve's colour, curve " << k;
  }
}

TEST_F(EgaCurves, GridLinesBlueWithTheirPattern) {
  // A vertical line from the bottom up, a horizontal one from the left.
  for (int i = 1; i < 10; ++i) {
    const int x = col_of(0.1 * i);
    int wrong = 0;
    for (int y = kHeight; y >= 0; --y) {
      // Where lines cross, two patterns meet and the pixel may come from either, so those rows are
      // left out.
      if (grid_row(y) || curve_row(y)) continue;
      // Counted from the bottom, 0x3030 sets steps 2, 3, 10 and 11 of each 16, so the lowest lit
      // rows are 263 and 262.
      wrong += area_pixel(x, y) != (pattern_bit(0x3030, kHeight - y) ? 1 : 0);
    }
    EXPECT_EQ(wrong, 0) << "vertical line " << i;
  }
  for (int i = 1; i < 8; ++i) {
    const int y = row_of(0.1 * i);
    int wrong = 0;
    for (int x = 0; x <= kWidth; ++x) {
      if (grid_col(x)) continue;
      wrong += area_pixel(x, y) != (pattern_bit(0x3030, x) ? 1 : 0);
    }
    EXPECT_EQ(wrong, 0) << "horizontal line " << i;
  }
}

TEST_F(ScreenPlot, LabelsStandAtTheirCellsOnVga) {
  // 0 to 3.7e-8 s and -1.2 to 2.5 V.
  write_plot(1, 38, 0, 1e-9f, [](int, int j, float) { return j == 0 ? -1.2f : j == 1 ? 2.5f : 0.0f; });
  // The axes are widened to whole divisions: 37 ns becomes 40 at 5 per division, and -1.2 to 2.5 V
  // becomes -1.5 to 2.5 in steps of 0.5.
  ASSERT_EQ(load_and_draw(), LoadFailure::kNone);
  ASSERT_EQ(plot.rows(), 30);
  const graphics::GraphicsFrame& f = frame();
  // marks gives a zero character for a cell without text, so the 76 blanks expected in row 1 must
  // really have been written.
  const struct {
    int row, col;
    std::string text;
  } cells[] = {
      {29, 75, "t [ns]"},           {28, 74, "  40.00"}, {28, 15, "   5.00/div"}, {28, 4, "   0.00"},
      {1, 3, std::string(76, ' ')}, {2, 1, "v [ V]"},    {3, 1, "  2.500"},       {22, 1, "  0.500"},
      {23, 1, "   /div"},           {27, 1, " -1.500"},
  };
  for (const auto& c : cells)
    EXPECT_EQ(marks(f, c.row, c.col, static_cast<int>(c.text.size())), c.text) << c.row << "," << c.col;
  // mark counts from 0, so this is row 29, column 74, the cell just left of the time unit.
  EXPECT_EQ(f.mark(28, 73).used, false);  // nothing beside the upper time value
}

TEST_F(ScreenPlot, TheMicroPrefixStandsInTheLabel) {
  write_plot(1, 21, 0, 1e-7f, wave);
  ASSERT_EQ(load_and_draw(), LoadFailure::kNone);
  // 0xE6 is the micro sign in code page 437.
  EXPECT_EQ(marks(frame(), 29, 75, 6), "t [\xE6s]");
  EXPECT_EQ(marks(frame(), 28, 74, 7), "  2.000");
}

TEST_F(ScreenPlot, CharacterPlotWithoutAGraphicsMode) {
  use_adapter(Adapter::kNone);
  // Curve 1 rises, curve 2 falls; both cross in the middle, where the
  // later curve's character stays.
  write_plot(2, 3, 0, 0.5f, [](int k, int j, float) { return k == 1 ? 0.5f * j : 1 - 0.5f * j; });
  // The points span columns 9 to 80 and rows 3 to 22, so the crossing falls at column 44.5 and row
  // 12.5 and is drawn at 45 and 13. The curves' end points lie on the corners and replace the
  // frame there.
  ASSERT_EQ(load_and_draw(), LoadFailure::kNone);
  EXPECT_FALSE(plot.graphics());
  const struct {
    int row, col;
    std::string text;
  } cells[] = {
      {22, 9, "*"},
      {13, 45, "+"},
      {3, 80, "*"},
      {3, 9, "+"},
      {22, 80, "+"},  // the points
      {3, 10, std::string(70, '\xC4')},
      {22, 10, std::string(70, '\xC4')},  // the frame
      {4, 9, "\xB3" + std::string(70, ' ') + "\xB3"},
      {21, 9, "\xB3"},
      {21, 80, "\xB3"},
      {23, 74, "  1.000"},
      {23, 4, "  0.000"},
      {24, 75, "t [ s]"},  // the labels
      {2, 1, "v [ V]"},
      {3, 1, "  1.000"},
      {22, 1, "  0.000"},
      {1, 1, std::string(80, ' ')},
  };
  for (const auto& c : cells)
    EXPECT_EQ(text(c.row, c.col, static_cast<int>(c.text.size())), c.text) << c.row << "," << c.col;
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(text(row).find("/div"), std::string::npos) << row;
  // Bit 5 of the cursor start value hides the cursor.
  EXPECT_TRUE(con.video().cursor_start & 0x20);
}

TEST(CurveCharacters, VisibleForEveryCurve) {
  // Codes 42 to 254 are used in turn, 213 of them: curve 213 gets 42 + 212 = 254, and curve 214
  // begins at 42 again.
  EXPECT_EQ(curve_char(1), '*');
  EXPECT_EQ(curve_char(2), '+');
  EXPECT_EQ(curve_char(3), ',');
  EXPECT_EQ(curve_char(4), '-');
  EXPECT_EQ(curve_char(213), 254);
  EXPECT_EQ(curve_char(214), '*');  // code 255 would show nothing
  EXPECT_EQ(curve_char(215), '+');
  for (int k = 1; k <= 8192; ++k) {
    ASSERT_GE(curve_char(k), 42) << k;
    ASSERT_LE(curve_char(k), 254) << k;
  }
}

// The error box as it stands at rows 14 to 18 (20 blanks, then the frame).
std::vector<std::string> box(std::string_view message) {
  // message must already be 37 characters wide, as nothing pads it here; 20 blanks, two borders
  // and 37 cells make the 59 columns the tests compare.
  const std::string m(20, ' ');
  return {m + "\xC9" + std::string(37, '\xCD') + "\xBB", m + "\xBA" + std::string(message) + "\xBA",
          m + "\xBA          PLOTTING ABORTED           \xBA", m + "\xBA      PRESS ANY KEY TO CONTINUE      \xBA",
          m + "\xC8" + std::string(37, '\xCD') + "\xBC"};
}

TEST_F(ScreenPlot, RefusedFilesShowTheirBoxAndEnd) {
  // The header is judged first: the second case has an empty point file too, yet reports the
  // header. A time span of 0 or 2E+15 and a value span of 1E-16 are refused as out of range. In
  // the last case but one the header promises three points and the file holds two.
  const struct {
    const char* splot;  // nullptr: no file
    const char* lplot;
    LoadFailure reason;
  } cases[] = {
      {nullptr, "", LoadFailure::kHeaderFile},
      {" 0  0 \r\n", "", LoadFailure::kHeaderFile},
      {" 0  5 \r\n 0  1 \r\n 0  1 \r\n", "", LoadFailure::kInsufficientPoints},
      {" 1  1 \r\n 0  1 \r\n 0  1 \r\n", " 0  1 \r\n", LoadFailure::kInsufficientPoints},
      {" 1  2 \r\n 0  0 \r\n 0  1 \r\n", " 0  1 \r\n 0  1 \r\n", LoadFailure::kOutOfRange},
      {" 1  2 \r\n 0  2E+15 \r\n 0  1 \r\n", " 0  1 \r\n 2E+15  1 \r\n", LoadFailure::kOutOfRange},
      {" 1  2 \r\n 0  1 \r\n 0  1E-16 \r\n", " 0  0 \r\n 1  1E-16 \r\n", LoadFailure::kOutOfRange},
      {" 1  3 \r\n 0  1 \r\n 0  1 \r\n", " 0  1 \r\n 1  1 \r\n", LoadFailure::kPointFile},
      {" 1  2 \r\n 0  1 \r\n 0  1 \r\n", nullptr, LoadFailure::kPointFile},
  };
  use_adapter(Adapter::kNone);
  for (const auto& c : cases) {
    // The files of the case before are removed, so that nullptr really means no file.
    std::remove(formats::kPlotHeaderFile);
    std::remove(formats::kPlotPointsFile);
    if (c.splot) write_header(c.splot);
    if (c.lplot) write_file(formats::kPlotPointsFile, c.lplot);
    con.clear_snaps();
    con.type("x");
    run_trcview();
    ASSERT_EQ(con.snaps().size(), 1u) << c.splot;
    const auto lines = box(failure_message(c.reason));
    for (int i = 0; i < 5; ++i)
      EXPECT_EQ(snap_text(con.snaps()[0], 14 + i, 1, 59), lines[static_cast<std::size_t>(i)])
          << (c.splot ? c.splot : "none");
    EXPECT_TRUE(con.snaps()[0].cursor_start & 0x20);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(text(row), std::string(80, ' ')) << row;
    EXPECT_EQ(con.video().mode, 3);
  }
}

TEST_F(ScreenPlot, AShortPointFileShowsItsBoxOverTheGraphics) {
  // The header promises 2 curves of 3 points but the file has 4 lines, so curve 1 is whole and
  // curve 2 breaks off after its first point.
  write_header(" 2  3 \r\n 0  2 \r\n-1  1 \r\n");
  write_file(formats::kPlotPointsFile, " 0  1 \r\n 1  1 \r\n 2 -1 \r\n 0  0 \r\n");
  con.type("x");
  run_trcview();
  ASSERT_EQ(graphics->frames.size(), 1u);
  const graphics::GraphicsFrame& f = graphics->frames[0];
  const auto lines = box(failure_message(LoadFailure::kPointFile));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(marks(f, 14 + i, 1, 59), lines[static_cast<std::size_t>(i)]);
  // The first curve was drawn before the file ended.
  EXPECT_EQ(marks(f, 2, 1, 6), "v [ V]");
  EXPECT_FALSE(graphics::in_graphics_mode());
  EXPECT_EQ(con.video().mode, 3);
  EXPECT_EQ(text(14), std::string(80, ' '));
}

TEST_F(ScreenPlot, KeyLoopKeyBarAndExitPrompt) {
  use_adapter(Adapter::kNone);
  write_plot(2, 20, 0, 1e-9f, wave);
  con.push_keys({keys::kF1, keys::kF1});
  con.type("q");
  con.push_keys({keys::kHome, keys::kEsc});
  con.type("n");
  con.push_key(keys::kEsc);
  con.type("Y");
  run_trcview();
  const std::string bar(kKeyBar);
  const std::string exit_prompt = "Exit (y/N)? \xDB" + std::string(67, ' ');
  const std::string blank(80, ' ');
  // Each entry is the bottom row before its key acts: F1 hides the bar and a second F1 brings it
  // back, q and Home change nothing, and n at the exit prompt returns to the bar.
  const std::string want[] = {bar, blank, bar, bar, bar, exit_prompt, bar, exit_prompt};
  ASSERT_EQ(con.snaps().size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(snap_text(con.snaps()[i], 25), want[i]) << "key " << i;
  // The plot stays as drawn under the prompts.
  EXPECT_EQ(snap_text(con.snaps()[6], 2, 1, 6), "v [ V]");
  EXPECT_EQ(snap_text(con.snaps()[6], 24), snap_text(con.snaps()[0], 24));
  // Ended: the text screen cleared, its cursor shown.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(text(row), blank) << row;
  EXPECT_EQ(con.video().mode, 3);
  EXPECT_FALSE(con.video().cursor_start & 0x20);
}

TEST_F(ScreenPlot, F10EndsAtOnceAndTheTextScreenComesBack) {
  write_plot(2, 20, 0, 1e-9f, wave);
  // The letter, in row 6 counted from 1, shows that the text screen comes back cleared and not
  // with its old content.
  con.video().cells[5][5].ch = 'Q';
  con.push_key(keys::kF10);
  run_trcview();
  // F10 was the one key read, so no exit prompt came up in between.
  ASSERT_EQ(graphics->frames.size(), 1u);
  EXPECT_EQ(marks(graphics->frames[0], 30, 1, 80), std::string(kKeyBar));
  EXPECT_FALSE(graphics::in_graphics_mode());
  EXPECT_EQ(con.video().mode, 3);
  EXPECT_EQ(text(6), std::string(80, ' '));
  EXPECT_EQ(con.pending(), 0u);
}

}  // namespace
}  // namespace plotter
