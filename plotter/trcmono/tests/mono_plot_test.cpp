// trcmono on the memory console with a display adapter: the start screen,
// every failure box, and the plot looked at pixel for pixel in the frame
// the program waits on.
#include "plotter/mono_plot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "formats/plot_files.h"
#include "graphics/graphics_console.h"
#include "platform/keys.h"
#include "screen/context.h"
#include "testing/temp_folder_test.h"

namespace plotter::mono {
namespace {

using platform::keys::kEnter;

struct FrameCopies : graphics::FrameSink {
  std::vector<graphics::GraphicsFrame> frames;
  void write(const graphics::GraphicsFrame& frame) override { frames.push_back(frame); }
};

struct Point {
  float t, v;
};

std::string points_text(const std::vector<Point>& points) {
  std::string s;
  for (const Point& p : points) formats::append_point_line(s, p.t, p.v);
  return s;
}

std::string header_text(const std::string& counts, const std::string& times, const std::string& values) {
  return counts + "\r\n" + times + "\r\n" + values + "\r\n";
}

class Trcmono : public surge_testing::TempFolderTest<> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    screen::reset_context();
    use_adapter(graphics::Adapter::kVga);
  }
  void TearDown() override {
    platform::set_console(nullptr);
    graphics_.reset();
    TempFolderTest::TearDown();
  }
  void use_adapter(graphics::Adapter adapter) {
    platform::set_console(nullptr);
    graphics_ =
        std::make_unique<graphics::GraphicsConsole>(con, adapter, graphics::GraphicsOutputs{nullptr, nullptr, &sink_});
    platform::set_console(graphics_.get());
  }
  // The files of a plot of the time limits 0 .. 37 ns and the values
  // -1 .. 1 V (the standard scale) with `lplot` as LPLOT.DAT.
  void standard_files(const std::string& display, const std::string& counts, const std::string& lplot) {
    write_file("CONFIG.DAT", display + "\r\n1\r\n2\r\n2\r\n2\r\n2\r\n2\r\n2\r\n1\r\n1\r\n");
    write_file("SPLOT.DAT", header_text(counts, " 0  3.7E-08 ", "-1  1 "));
    write_file("LPLOT.DAT", lplot);
  }
  // Runs trcmono with Enter at both waits.
  void run() {
    con.push_keys({kEnter, kEnter});
    run_trcmono();
    EXPECT_EQ(con.pending(), 0u);
  }
  // The one frame the program waited on in a graphics mode.
  const graphics::GraphicsFrame& plot() {
    EXPECT_EQ(sink_.frames.size(), 1u);
    if (sink_.frames.empty()) sink_.frames.emplace_back();
    return sink_.frames.back();
  }
  // A pixel by the plot's coordinates: y from the bottom.
  static bool lit(const graphics::GraphicsFrame& f, int x, int y) {
    return f.pixels.at(x, f.pixels.height - 1 - y) != 0;
  }
  // The text drawn over the picture at a cell row, '~' where none was.
  static std::string marks(const graphics::GraphicsFrame& f, int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len; ++c) s.push_back(f.mark(row, c).used ? static_cast<char>(f.mark(row, c).ch) : '~');
    return s;
  }
  // The frame of the axes alone on the standard scale of display type 2.
  graphics::Framebuffer axes_only() {
    platform::MemoryConsole mem;
    graphics::GraphicsConsole reference(mem, graphics::Adapter::kVga);
    platform::set_console(&reference);
    EXPECT_TRUE(graphics::set_graphics_mode(graphics::GraphicsMode::kCga2));
    const MonoAxis t = scale_axis(0, static_cast<double>(3.7e-8f));
    const MonoAxis v = scale_axis(-1, 1);
    draw_axes(PixelMapping{screen_window(t, v), 619, 199}, t, v);
    graphics::Framebuffer fb = reference.device().frame().pixels;
    platform::set_console(graphics_.get());
    return fb;
  }
  // The failure box as it stood while the program waited for Enter, with
  // `detail` as a line of its own under the message; a failure while
  // drawing shows it on a fresh text screen.
  void expect_box(std::string_view message, const std::string& detail = "") {
    const bool over_start_screen = message != kPointsInError;
    ASSERT_EQ(con.snaps().size(), 2u);
    const platform::VideoState& v = con.snaps()[1];
    const std::string edge(37, '\xCD');
    std::vector<std::string> want = {"\xC9" + edge + "\xBB", "\xBA" + std::string(message) + "\xBA",
                                     "\xBA          PLOTTING ABANDONED         \xBA",
                                     "\xBA        PRESS ENTER TO CONTINUE      \xBA", "\xC8" + edge + "\xBC"};
    if (!detail.empty()) {
      const std::size_t pad = (37 - detail.size()) / 2;
      want.insert(want.begin() + 2,
                  "\xBA" + std::string(pad, ' ') + detail + std::string(37 - pad - detail.size(), ' ') + "\xBA");
    }
    const int rows = static_cast<int>(want.size());
    for (int i = 0; i < rows; ++i) {
      EXPECT_EQ(con.row_text(v, 14 + i, 21, 39), want[static_cast<std::size_t>(i)]) << message;
      EXPECT_EQ(con.row_text(v, 14 + i, 0, 21), std::string(21, ' ')) << message;
      EXPECT_EQ(con.row_text(v, 14 + i, 60, 20), std::string(20, ' ')) << message;
    }
    // The start box is gone, the title stays; the cursor waits below the box.
    EXPECT_EQ(con.row_text(v, 13), std::string(80, ' ')) << message;
    EXPECT_EQ(con.row_text(v, 1, 24, 34),
              over_start_screen ? "** PLOTTING WAVEFORMS ON SCREEN **" : std::string(34, ' '));
    EXPECT_EQ(v.cursor_row, 14 + rows);
    EXPECT_EQ(v.cursor_col, 0);
  }
  void expect_text_mode_at_end(int mode) {
    EXPECT_FALSE(graphics::in_graphics_mode());
    EXPECT_EQ(platform::video_mode(), mode);
    for (int r = 0; r < 25; ++r) EXPECT_EQ(con.text(r), std::string(80, ' ')) << r;
  }

  FrameCopies sink_;
  std::unique_ptr<graphics::GraphicsConsole> graphics_;
};

TEST_F(Trcmono, StartScreenAndItsBoxBlankedAfterEnter) {
  run();  // no files at all
  ASSERT_EQ(con.snaps().size(), 2u);
  const platform::VideoState& start = con.snaps()[0];
  EXPECT_EQ(start.mode, 3);
  EXPECT_EQ(con.row_text(start, 1),
            " " + std::string(23, ' ') + "** PLOTTING WAVEFORMS ON SCREEN **" + std::string(22, ' '));
  const std::string edge(48, '\xCD');
  EXPECT_EQ(con.row_text(start, 13, 16, 50), "\xC9" + edge + "\xBB");
  EXPECT_EQ(con.row_text(start, 14, 16, 50), "\xBA          PRESS ENTER TO MAKE THE PLOT          \xBA");
  EXPECT_EQ(con.row_text(start, 15, 16, 50), "\xBA PRESS ENTER TO CONTINUE AFTER THE PLOT IS MADE \xBA");
  EXPECT_EQ(con.row_text(start, 16, 16, 50), "\xC8" + edge + "\xBC");
  for (int r : {0, 2, 12, 17, 24}) EXPECT_EQ(con.row_text(start, r), std::string(80, ' ')) << r;
  EXPECT_EQ(start.cursor_row, 17);  // the empty line after the box
  EXPECT_EQ(start.cursor_col, 0);
  const platform::VideoState& box = con.snaps()[1];
  EXPECT_EQ(con.row_text(box, 13), std::string(80, ' '));
  EXPECT_EQ(con.row_text(box, 14, 16, 5), std::string(5, ' '));
  expect_box(kConfigCannotBeOpened);
  expect_text_mode_at_end(3);
}

TEST_F(Trcmono, EveryFailureShowsItsBoxAndEndsInTheTextModeOfTheDisplayType) {
  const std::string good_header = header_text(" 1  2 ", " 0  1E-09 ", " 0  1 ");
  const std::string good_points = points_text({{0, 0}, {1e-9f, 1}});
  const char* kMissing = nullptr;
  struct Case {
    const char* what;
    const char* config;
    std::string splot;
    const char* lplot;
    graphics::Adapter adapter;
    std::string_view message;
    int mode;                 // at the end
    const char* detail = "";  // the line under the message
  };
  const std::string two_points = good_points;
  const Case cases[] = {
      {"no CONFIG.DAT", kMissing, good_header, two_points.c_str(), graphics::Adapter::kVga, kConfigCannotBeOpened, 3},
      {"display type 4", "4\r\n", good_header, two_points.c_str(), graphics::Adapter::kVga, kScreenError, 3,
       "DISPLAY TYPE 4 IS NOT 1, 2 OR 3"},
      {"display type 0", "0", good_header, two_points.c_str(), graphics::Adapter::kVga, kScreenError, 3,
       "DISPLAY TYPE 0 IS NOT 1, 2 OR 3"},
      {"a huge display type", "-2000000000", good_header, two_points.c_str(), graphics::Adapter::kVga, kScreenError, 3,
       "THE DISPLAY TYPE IS NOT 1, 2 OR 3"},
      {"display type not a number", "VGA\r\n", good_header, two_points.c_str(), graphics::Adapter::kVga, kScreenError,
       3, "CONFIG.DAT HOLDS NO DISPLAY TYPE"},
      {"empty CONFIG.DAT", "", good_header, two_points.c_str(), graphics::Adapter::kVga, kScreenError, 3,
       "CONFIG.DAT HOLDS NO DISPLAY TYPE"},
      {"Hercules on a VGA adapter", "3", good_header, two_points.c_str(), graphics::Adapter::kVga, kScreenError, 7,
       "TYPE 3 HERCULES: THE ADAPTER IS VGA"},
      {"Hercules on an EGA adapter", "3", good_header, two_points.c_str(), graphics::Adapter::kEga, kScreenError, 7,
       "TYPE 3 HERCULES: THE ADAPTER IS EGA"},
      {"Hercules without graphics", "3", good_header, two_points.c_str(), graphics::Adapter::kNone, kScreenError, 7,
       "TYPE 3 HERCULES: NO GRAPHICS ADAPTER"},
      {"two-colour mode on a Hercules card", "1", good_header, two_points.c_str(), graphics::Adapter::kHercules,
       kScreenError, 3, "TYPE 1 CGA: THE ADAPTER IS HERCULES"},
      {"no SPLOT.DAT", "2", "", two_points.c_str(), graphics::Adapter::kVga, kHeaderCannotBeOpened, 3},
      {"nothing-to-plot SPLOT.DAT", "3", " 0  0 \r\n", two_points.c_str(), graphics::Adapter::kHercules, kHeaderInError,
       7},
      {"SPLOT.DAT with a word", "2", header_text(" 1  2 ", " 0  x ", " 0  1 "), two_points.c_str(),
       graphics::Adapter::kVga, kHeaderInError, 3},
      {"count beyond 32 bits", "2", header_text(" 1  3000000000 ", " 0  1 ", " 0  1 "), two_points.c_str(),
       graphics::Adapter::kVga, kHeaderInError, 3},
      {"no LPLOT.DAT", "2", good_header, kMissing, graphics::Adapter::kVga, kPointsCannotBeOpened, 3},
      {"empty selection", "2", header_text(" 0  5 ", " 0  4E-09 ", " 0  0 "), "", graphics::Adapter::kVga, kZeroSpan,
       3},
      {"no LPLOT.DAT and a zero span", "2", header_text(" 0  5 ", " 0  4E-09 ", " 0  0 "), kMissing,
       graphics::Adapter::kVga, kPointsCannotBeOpened, 3},
      {"one time only", "2", header_text(" 1  1 ", " 2E-09  2E-09 ", "-1  1 "), two_points.c_str(),
       graphics::Adapter::kVga, kZeroSpan, 3},
      {"LPLOT.DAT too short", "2", header_text(" 2  2 ", " 0  1E-09 ", " 0  1 "), two_points.c_str(),
       graphics::Adapter::kVga, kPointsInError, 3},
      {"LPLOT.DAT with a word", "3", good_header, " 0  0 \r\n 1E-09  one \r\n", graphics::Adapter::kHercules,
       kPointsInError, 7},
      {"a huge count with a short LPLOT.DAT", "2", header_text(" 2147483647  2147483647 ", " 0  1 ", " 0  1 "),
       two_points.c_str(), graphics::Adapter::kVga, kPointsInError, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* name : {"CONFIG.DAT", "SPLOT.DAT", "LPLOT.DAT"}) std::remove(name);
    if (c.config) write_file("CONFIG.DAT", c.config);
    if (!c.splot.empty()) write_file("SPLOT.DAT", c.splot);
    if (c.lplot) write_file("LPLOT.DAT", c.lplot);
    con.clear_snaps();
    sink_.frames.clear();
    use_adapter(c.adapter);
    run();
    expect_box(c.message, c.detail);
    // A failure while drawing shows the box in the text mode it ends in.
    if (c.message == kPointsInError) {
      EXPECT_EQ(con.snaps().at(1).mode, c.mode);
    }
    expect_text_mode_at_end(c.mode);
  }
}

TEST_F(Trcmono, AxesTicksLabelsAndCurvesOnTheTwoColourScreen) {
  // Two curves of three points: up to (10 ns, 1 V) and down to (37 ns, -1 V);
  // the second one flat at -0.25 V.
  standard_files("2", " 2  3 ",
                 points_text({{0, 0}, {1e-8f, 1}, {3.7e-8f, -1}, {0, -0.25f}, {1e-8f, -0.25f}, {3.7e-8f, -0.25f}}));
  con.on_key = [&](surge_testing::SnapConsole&) {
    if (graphics::in_graphics_mode()) {
      EXPECT_EQ(graphics_->device().close_key(), kEnter);
    }
  };
  run();
  const graphics::GraphicsFrame& f = plot();
  ASSERT_NE(f.info, nullptr);
  EXPECT_EQ(f.info->width, 640);
  EXPECT_EQ(f.info->height, 200);

  // The time axis through y = 0 (pixel row 99 from the bottom) on pixel
  // columns 0 to 619 only; the value axis through x = 0 (column 50).
  for (int x = 0; x <= 619; ++x) EXPECT_TRUE(lit(f, x, 99)) << x;
  for (int x = 620; x < 640; ++x) EXPECT_FALSE(lit(f, x, 99)) << x;
  for (int y = 0; y < 200; ++y) EXPECT_TRUE(lit(f, 50, y)) << y;
  // Time ticks at 5, 10 .. 35 ns, three pixels up; none on the left.
  for (int x : {119, 188, 257, 326, 395, 464, 533}) {
    for (int y = 100; y <= 102; ++y) EXPECT_TRUE(lit(f, x, y)) << x << " " << y;
    EXPECT_FALSE(lit(f, x, 103)) << x;
  }
  for (int x : {51, 60, 118, 120}) EXPECT_FALSE(lit(f, x, 101)) << x;
  // Value ticks at -1, -0.5, 0.5, 1 V, to the right as far as column 56.
  for (int y : {19, 59, 139, 179}) {
    EXPECT_TRUE(lit(f, 56, y)) << y;
    EXPECT_FALSE(lit(f, 57, y)) << y;
    EXPECT_FALSE(lit(f, 49, y)) << y;
  }

  // The labels: the time labels below the axis at the even ticks with the
  // exponent at the right, the value labels left of the axis.
  EXPECT_EQ(marks(f, 13, 5, 1), "0");
  EXPECT_EQ(marks(f, 13, 22, 5), " 10. ");
  EXPECT_EQ(marks(f, 13, 40, 5), " 20. ");
  EXPECT_EQ(marks(f, 13, 57, 5), " 30. ");
  EXPECT_EQ(marks(f, 13, 13, 2), "~~");  // nothing at the odd ticks
  EXPECT_EQ(marks(f, 13, 75, 4), "E -9");
  EXPECT_EQ(marks(f, 11, 74, 6), " t (s)");
  EXPECT_EQ(marks(f, 0, 8, 5), "v (V)");
  EXPECT_EQ(marks(f, 0, 0, 8), "~~~~~~~~");  // no value exponent
  EXPECT_EQ(marks(f, 2, 1, 5), " 1.0 ");
  EXPECT_EQ(marks(f, 22, 1, 5), "-1.0 ");
  EXPECT_EQ(marks(f, 7, 1, 5), "~~~~~");  // 0.5 V is an odd tick

  // Curve 1 from (50, 99) to (188, 179) to (560, 19); curve 2 flat at
  // pixel row 79 from column 50 to 560.
  for (auto [x, y] : {std::pair{119, 139}, {188, 179}, {374, 99}, {560, 19}})
    EXPECT_TRUE(lit(f, x, y)) << x << " " << y;
  for (auto [x, y] : {std::pair{119, 150}, {300, 150}, {561, 19}}) EXPECT_FALSE(lit(f, x, y)) << x << " " << y;
  for (int x = 50; x <= 560; ++x) EXPECT_TRUE(lit(f, x, 79)) << x;
  EXPECT_FALSE(lit(f, 561, 79));
  EXPECT_FALSE(lit(f, 49, 79));

  expect_text_mode_at_end(3);
}

TEST_F(Trcmono, HerculesScreenWithMonochromeTextAfterThePlot) {
  use_adapter(graphics::Adapter::kHercules);
  standard_files("3", " 1  2 ", points_text({{0, 0.5f}, {3.7e-8f, 0.5f}}));
  run();
  const graphics::GraphicsFrame& f = plot();
  ASSERT_NE(f.info, nullptr);
  EXPECT_EQ(f.info->width, 720);
  EXPECT_EQ(f.info->height, 348);
  // x = 0 at 6.5 x 719 / 80, y = 0 at 1.25 x 347 / 2.5, y = 0.5 at 1.75 x 347 / 2.5.
  for (int x = 0; x < 720; ++x) EXPECT_TRUE(lit(f, x, 173)) << x;
  for (int y = 0; y < 348; ++y) EXPECT_TRUE(lit(f, 58, y)) << y;
  for (int x = 58; x <= 651; ++x) EXPECT_TRUE(lit(f, x, 242)) << x;
  EXPECT_FALSE(lit(f, 652, 242));
  EXPECT_EQ(marks(f, 13, 22, 5), " 10. ");
  expect_text_mode_at_end(7);
}

TEST_F(Trcmono, NoCurvesOrOnePointPerCurveDrawTheAxesOnly) {
  const graphics::Framebuffer want = axes_only();
  struct Case {
    const char* counts;
    std::string lplot;
  };
  const Case cases[] = {
      {" 0  3 ", ""},                                              // an empty selection's LPLOT.DAT
      {" 3  1 ", points_text({{0, 1}, {1e-8f, -1}, {3e-8f, 1}})},  // three points, no lines
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.counts);
    sink_.frames.clear();
    con.clear_snaps();
    standard_files("2", c.counts, c.lplot);
    run();
    EXPECT_TRUE(plot().pixels.pixels == want.pixels);
    expect_text_mode_at_end(3);
  }
  // The single points are read all the same: one too few is an error,
  // and so is one too many (the points of another plot's LPLOT.DAT).
  for (const Case& c : {Case{" 3  1 ", points_text({{0, 1}, {1e-8f, -1}})},
                        Case{" 3  1 ", points_text({{0, 1}, {1e-8f, -1}, {3e-8f, 1}, {4e-8f, 1}})},
                        Case{" 0  3 ", points_text({{0, 1}})}}) {
    SCOPED_TRACE(c.counts);
    con.clear_snaps();
    standard_files("2", c.counts, c.lplot);
    run();
    expect_box(kPointsInError);
  }
}

TEST_F(Trcmono, SegmentsBeyondPixel1023AreLeftOutWhole) {
  // The third point lies 50 spans to the right: both its segments go.
  const float far = 50 * 3.7e-8f;
  standard_files("2", " 1  4 ", points_text({{0, 0.5f}, {2e-8f, 0.5f}, {far, 0.5f}, {3e-8f, -1}}));
  run();
  const graphics::GraphicsFrame& f = plot();
  const int x_20ns = 326;  // the tick at 20 ns
  for (int x = 50; x <= x_20ns; ++x) EXPECT_TRUE(lit(f, x, 139)) << x;
  for (int x = x_20ns + 2; x < 640; ++x) EXPECT_FALSE(lit(f, x, 139)) << x;
  // Nothing of the way from there back to (30 ns, -1 V) either.
  for (int x = 466; x < 640; ++x)
    for (int y = 15; y <= 25; ++y) EXPECT_FALSE(lit(f, x, y)) << x << " " << y;
}

TEST_F(Trcmono, LimitsInTheWrongOrderArePutInOrder) {
  const std::string lplot = points_text({{0, 0}, {1e-8f, 1}, {3.7e-8f, -1}});
  standard_files("2", " 1  3 ", lplot);
  run();
  const graphics::Framebuffer in_order = plot().pixels;
  sink_.frames.clear();
  con.clear_snaps();
  write_file("SPLOT.DAT", header_text(" 1  3 ", " 3.7E-08  0 ", " 1 -1 "));
  run();
  EXPECT_TRUE(plot().pixels.pixels == in_order.pixels);
}

TEST_F(Trcmono, PointsAreStreamedWithoutALimitAndCountsBeyondSixteenBits) {
  // One curve of 40000 points, a square wave of period 1000 points.
  std::vector<Point> points;
  for (int k = 0; k < 40000; ++k) points.push_back({static_cast<float>(k) * 1e-12f, (k / 500) % 2 ? -1.0f : 1.0f});
  write_file("CONFIG.DAT", "2\r\n");
  write_file("SPLOT.DAT", header_text(" 1  40000 ", " 0  3.9999E-08 ", "-1  1 "));
  write_file("LPLOT.DAT", points_text(points));
  run();
  const graphics::GraphicsFrame& f = plot();
  // The last half period at -1 V runs to the right end of the data at
  // 40 ns: pixel row 19, up to column (40 / 50.9 + 6.5 / 80) x 619 = 537.
  int right = 0;
  for (int x = 0; x < 640; ++x)
    if (lit(f, x, 19)) right = x;
  EXPECT_EQ(right, 536);
}

TEST_F(Trcmono, DataFarFromTheOriginAreDrawnWithTheOriginOffTheScreen) {
  // From 1000 s to 1001 s: some 5000 ticks lie between the origin and the
  // data; the margin widens the axis to 1051.05 s, so the curve is a steep
  // line from about pixel column 57 to 67.
  write_file("CONFIG.DAT", "2\r\n");
  write_file("SPLOT.DAT", header_text(" 1  2 ", " 1000  1001 ", "-1  1 "));
  write_file("LPLOT.DAT", points_text({{1000, -1}, {1001, 1}}));
  run();
  const graphics::GraphicsFrame& f = plot();
  int on_row = 0;
  for (int x = 0; x < 640; ++x) {
    on_row += lit(f, x, 150);
    EXPECT_FALSE(lit(f, x, 150) && (x < 57 || x > 67)) << x;
  }
  EXPECT_EQ(on_row, 1);
  EXPECT_EQ(marks(f, 0, 0, 80).find("v (V)"), std::string::npos);  // the value axis is off the screen
  expect_text_mode_at_end(3);
}

}  // namespace
}  // namespace plotter::mono
