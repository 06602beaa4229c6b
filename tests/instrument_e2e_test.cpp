// trcview as a measuring instrument, the real program on the plot files
// that response and trcgen made of the examples: the character plot in a
// real terminal (read-out, peak, legend, zoom and back, the mouse), the
// PNG frames of the VGA, EGA and vga16 pictures in the terminal (the
// read-out read back from the frames' glyphs, the legend's names and
// colours, a click on the picture), and the mouse over a window under
// Xvfb (click, drag, wheel).  The data the read-outs are checked against
// are the plot files themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/session.h"
#include "example_plot.h"
#include "formats/si_number.h"
#include "graphics/graphics.h"
#include "picture.h"
#include "plotter/axis_scale.h"
#include "plotter/instrument.h"
#include "plotter/plot_drawing.h"
#include "plotter/plot_screen.h"
#include "readout_text.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/xvfb.h"

namespace plotter {
namespace {

using namespace std::chrono_literals;
using surge_testing::Picture;

// The plot files of an example and their points, as the plot model reads
// them, with the scale of the first drawing.
class Example : public ::testing::Test {
 protected:
  void make(const std::string& ev, const std::string& tim, const std::string& nw) {
    ASSERT_NO_FATAL_FAILURE(example_plot::make_plot_files(work, ev, tim, nw));
    ASSERT_NO_FATAL_FAILURE(example_plot::load_plot(work, setup, store, scale));
  }

  e2e::Session::Options trcview(const std::vector<std::pair<std::string, std::string>>& env, int rows = 25) const {
    e2e::Session::Options o;
    o.command = surge_testing::built_program("trcview");
    o.workdir = work.path();
    o.env = env;
    o.rows = rows;
    return o;
  }

  // Curve k's value at time t along the straight lines between its points.
  double data_at(int k, double t) const {
    for (int j = 1; j < store.points(); ++j) {
      const double t0 = store.time(store.index(k, j)), t1 = store.time(store.index(k, j + 1));
      if (t >= t0 && t <= t1) {
        const double v0 = store.value(store.index(k, j)), v1 = store.value(store.index(k, j + 1));
        return t1 > t0 ? v0 + (v1 - v0) * (t - t0) / (t1 - t0) : v0;
      }
    }
    ADD_FAILURE() << "no data at " << t;
    return 0;
  }
  // The read-out's value agrees with the data at its time: within the
  // data's values over the times that round to the one shown, to four
  // digits.
  void expect_at_data(const Readout& r, int k, const std::string& what) const {
    double lo = INFINITY, hi = -INFINITY;
    const double last = store.time(store.index(k, store.points()));
    for (int i = 0; i <= 20; ++i) {
      const double t = std::clamp(r.t * (1 - 5e-4 + i * 5e-5), 0.0, last);
      lo = std::min(lo, data_at(k, t));
      hi = std::max(hi, data_at(k, t));
    }
    const double tol = 6e-4 * std::max(std::fabs(lo), std::fabs(hi)) + 1e-9;
    EXPECT_TRUE(r.v >= lo - tol && r.v <= hi + tol) << what << ": " << r.v << " not in " << lo << " .. " << hi;
  }
  // The point of the largest |v| of curve k.
  int largest(int k) const {
    int best = 1;
    for (int j = 1; j <= store.points(); ++j)
      if (std::fabs(store.value(store.index(k, j))) > std::fabs(store.value(store.index(k, best)))) best = j;
    return best;
  }
  void expect_peak(const Readout& r, int k) const {
    const int j = largest(k);
    EXPECT_NEAR(r.t, store.time(store.index(k, j)), 5e-4 * std::fabs(r.t) + 1e-15);
    EXPECT_NEAR(r.v, store.value(store.index(k, j)), 5e-4 * std::fabs(r.v) + 1e-12);
  }

  surge_testing::TempFolder work;
  PlotSetup setup;
  PointStore store;
  PlotScale scale;
};

bool same_screen(const e2e::Screen& a, const e2e::Screen& b) {
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c)
      if (a.ch(r, c) != b.ch(r, c) || a.attr(r, c) != b.attr(r, c)) return false;
  return true;
}

// The column (from 1) of the character plot's cursor bar: the cells inside
// the frame all shown inverted; 0 without one.
int bar_column(const e2e::Screen& s) {
  for (int col = 10; col <= 79; ++col) {
    bool all = true;
    for (int row = 3; row <= 20 && all; ++row) all = s.attr(row, col - 1) == 0x70;
    if (all) return col;
  }
  return 0;
}

TEST_F(Example, TheCharacterPlotMeasuresInATerminal) {
  ASSERT_NO_FATAL_FAILURE(make("coupled.ev2", "fast.tim", "pulse.nw2"));
  e2e::Session s(trcview({{"SURGE_ADAPTER", "none"}}));
  const std::string bar(kKeyBar);
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return sc.text(24) == bar; })) << s.screen().dump();
  const e2e::Screen first = s.screen();
  const auto readout = [&] { return parse_readout(s.screen().text(23, 0, kReadoutWidth)); };

  // C: the cursor in the middle of 0 to 50 ns, its time that of its
  // column, the value curve 1's there.
  s.type("c");
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) { return readout().ok; })) << s.screen().dump();
  Readout r = readout();
  EXPECT_EQ(r.name, "v1 end 1");
  const int col = bar_column(s.screen());
  ASSERT_GT(col, 0) << s.screen().dump();
  EXPECT_NEAR(r.t, scale.time.lower + (col - kCharLeft) * scale.time.span / kCharColumns,
              0.501 * scale.time.span / kCharColumns);
  expect_at_data(r, 1, "the cursor");
  // Right twice: two columns on.
  s.send_keys({"Right", "Right"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return bar_column(sc) == col + 2; })) << s.screen().dump();
  const Readout moved = readout();
  expect_at_data(moved, 1, "two columns on");

  // M: the largest |v| of curve 1; Tab: curve 2 at the same time.
  s.type("m");
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) { return readout().t != moved.t; })) << s.screen().dump();
  expect_peak(readout(), 1);
  const double peak_t = readout().t;
  s.send_keys({"Tab"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) { return readout().name == "v2 end 1"; })) << s.screen().dump();
  EXPECT_EQ(readout().t, peak_t);
  expect_at_data(readout(), 2, "curve 2 at the peak of curve 1");

  // L: every curve's character and name in the legend.
  s.type("l");
  ASSERT_TRUE(s.wait_for_text("v2 end 2")) << s.screen().dump();
  const std::string names[] = {"v1 end 1", "v2 end 1", "v1 end 2", "v2 end 2"};
  for (int k = 1; k <= 4; ++k) {
    const std::string entry = std::string(1, static_cast<char>(curve_char(k))) + " " + names[k - 1];
    EXPECT_TRUE(s.screen().contains(entry)) << entry << "\n" << s.screen().dump();
  }
  EXPECT_TRUE(s.screen().contains("\x10+ v2 end 1")) << "the selected curve marked\n" << s.screen().dump();

  // L and C again: the very first screen.
  s.type("l");
  s.type("c");
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return same_screen(sc, first); })) << s.screen().dump();

  // + zooms, Backspace gives the view back.
  s.type("+");
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return sc.text(22, 73, 7) != first.text(22, 73, 7); }))
      << s.screen().dump();
  s.send_keys({"BSpace"});
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return same_screen(sc, first); })) << s.screen().dump();

  // The mouse: a click places the cursor at its column; a drag along a
  // row zooms the time axis to it.
  s.click(10, 29);
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return bar_column(sc) == 30; })) << s.screen().dump();
  s.type("c");
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return same_screen(sc, first); })) << s.screen().dump();
  s.send_bytes("\x1b[<0;20;12M");
  s.send_bytes("\x1b[<32;35;12M");
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return sc.attr(11, 25) == 0x70; })) << "the box drawn\n"
                                                                                            << s.screen().dump();
  s.send_bytes("\x1b[<0;50;12m");
  // Columns 20 to 50 of 9 to 80: 7.7 to 28.9 ns, onto the grid of 2 ns.
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) { return sc.text(22, 73, 7) == "  30.00"; }))
      << s.screen().dump();
  EXPECT_EQ(s.screen().text(22, 3, 7), "   6.00");
  s.send_keys({"F10"});
  ASSERT_TRUE(s.wait_ended());
}

// --- The graphics pictures as PNG frames --------------------------------------

// The newest frame trcview wrote, and its number.
struct Frame {
  int number = 0;
  Picture picture;
};

Frame newest_frame(const std::string& workdir) {
  Frame f;
  const std::string dir = workdir + "/png";
  if (!std::filesystem::exists(dir)) return f;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string name = e.path().filename();
    if (name.rfind("trcview-", 0) != 0) continue;
    f.number = std::max(f.number, std::stoi(name.substr(8, 4)));
  }
  if (f.number > 0) {
    char name[32];
    std::snprintf(name, sizeof name, "/trcview-%04d.png", f.number);
    std::ifstream in(dir + name, std::ios::binary);
    if (!surge_testing::read_png(std::string(std::istreambuf_iterator<char>(in), {}), f.picture)) f.number = 0;
  }
  return f;
}

// Waits for a frame newer than `f` that is what `want` wants, and takes it
// into `f`; false (and a failure) when none comes.
bool wait_for_frame(const e2e::Session& s, Frame& f, const std::function<bool(const Picture&)>& want) {
  const int after = f.number;
  const bool got = s.wait_until([&](const e2e::Screen&) {
    Frame n = newest_frame(s.workdir());
    if (n.number <= after || !want(n.picture)) return false;
    f = std::move(n);
    return true;
  });
  if (!got) ADD_FAILURE() << "no frame after " << after << "\n" << s.capture();
  return got;
}

// The text of a frame's cell row (from 0) as the mode's glyphs draw it.
std::string frame_text(const Picture& p, graphics::GraphicsMode mode, int row, int col, int len) {
  const graphics::ModeInfo& m = graphics::mode_info(mode);
  return surge_testing::text_at(p, *m.font, m.cell_width, row, col, len);
}

// The pixel column (in the plot area) of the solid cursor: lit from the
// top of the area to its bottom; -1 without one.
int cursor_column(const Picture& p, const PlotArea& a) {
  for (int x = a.left; x <= a.right; ++x) {
    bool full = true;
    for (int y = a.top; y <= a.bottom && full; ++y) full = p.lit(x, y);
    if (full) return x - a.left;
  }
  return -1;
}

double distance(graphics::Rgb a, graphics::Rgb b) {
  const double dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return std::sqrt(dr * dr + dg * dg + db * db);
}

TEST_F(Example, TheGraphicsPicturesMeasureInPngFrames) {
  ASSERT_NO_FATAL_FAILURE(make("bus.ev9", "bus.tim", "bus.nw9"));
  ASSERT_EQ(store.curves(), 18);
  const struct {
    const char* adapter;
    const ScreenGeometry& geometry;
  } cases[] = {{"vga", kGeometries[1]}, {"ega", kGeometries[2]}, {"vga16", kVga16Geometry}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adapter);
    std::filesystem::remove_all(work.file("png"));
    const ScreenGeometry& g = c.geometry;
    const graphics::GraphicsMode mode = g.mode;
    const PlotArea area = plot_area(g);
    // A terminal of the mode's rows, each text row on a row of its own.
    e2e::Session s(trcview(
        {{"SURGE_ADAPTER", c.adapter}, {"SURGE_DISPLAY", "terminal"}, {"SURGE_PNG_DIR", work.file("png")}}, g.rows));
    Frame f;
    const auto next_frame = [&](const std::function<bool(const Picture&)>& want) { return wait_for_frame(s, f, want); };
    const auto readout = [&](const Picture& p) { return parse_readout(frame_text(p, mode, g.rows - 2, 0, 65)); };
    ASSERT_TRUE(next_frame([](const Picture&) { return true; }));
    ASSERT_EQ(f.picture.width, static_cast<unsigned>(g.xm + 1));
    ASSERT_EQ(f.picture.height, static_cast<unsigned>(g.ym + 1));
    const Picture first = f.picture;
    EXPECT_EQ(frame_text(first, mode, g.rows - 1, 0, 80), std::string(kKeyBar));

    // C: the read-out at the cursor drawn.
    s.type("c");
    ASSERT_TRUE(next_frame([&](const Picture& p) { return readout(p).ok; }));
    Readout r = readout(f.picture);
    EXPECT_EQ(r.name, "v1 end 1");
    const int x = cursor_column(f.picture, area);
    ASSERT_GE(x, 0);
    EXPECT_NEAR(r.t, scale.time.lower + x * scale.time.span / (area.right - area.left), 5e-4 * r.t);
    expect_at_data(r, 1, "the cursor");

    // M: the largest |v| of curve 1.
    s.type("m");
    ASSERT_TRUE(next_frame([&](const Picture& p) { return readout(p).ok && readout(p).t != r.t; }));
    expect_peak(readout(f.picture), 1);

    // L: eighteen names in the legend, each once.
    s.type("l");
    ASSERT_TRUE(next_frame([](const Picture&) { return true; }));
    const Picture legend = f.picture;
    std::string shown;
    for (int row = 0; row < g.rows; ++row) shown += frame_text(legend, mode, row, 0, 80) + "\n";
    for (int e = 1; e <= 2; ++e)
      for (int j = 1; j <= 9; ++j) {
        const std::string name = "v" + std::to_string(j) + " end " + std::to_string(e);
        EXPECT_NE(shown.find(name), std::string::npos) << name << "\n" << shown;
      }
    if (mode == graphics::GraphicsMode::kVga16) {
      // Each curve's line style in the legend in its colour: seven colours,
      // clearly apart from each other, from black, the frame and the grid.
      std::vector<graphics::Rgb> colours;
      for (int row = 0; row < g.rows - 3; ++row) {  // above the read-out
        const std::string text = frame_text(legend, mode, row, 0, 80);
        const std::size_t at = text.find(" end ");
        if (at == std::string::npos || at < 8) continue;
        const int name_col = static_cast<int>(at) - 2;  // "vJ end E"
        const int y = row * 16 + 8;
        colours.push_back(legend.at((name_col - 5) * 8 + 1, y));  // the first pixel, lit in every pattern
      }
      ASSERT_EQ(colours.size(), 18u) << shown;
      std::set<std::tuple<int, int, int>> distinct;
      for (std::size_t i = 0; i < colours.size(); ++i) {
        distinct.insert({colours[i].r, colours[i].g, colours[i].b});
        if (i >= 7) {
          EXPECT_EQ(colours[i], colours[i - 7]) << "curve " << i + 1 << " has the colour of " << i - 6;
        }
      }
      EXPECT_EQ(distinct.size(), 7u);
      // The grid: the colour most often lit along the first vertical grid
      // line of the first frame, a dim grey.
      const PlotMapping m = plot_mapping(scale, area);
      const int gx = area.left + static_cast<int>(std::lround(m.x(scale.time.lower + scale.time.step)));
      std::map<std::tuple<int, int, int>, int> along;
      for (int y = area.top; y <= area.bottom; ++y)
        if (first.lit(gx, y)) ++along[{first.at(gx, y).r, first.at(gx, y).g, first.at(gx, y).b}];
      ASSERT_FALSE(along.empty());
      const auto most = std::max_element(along.begin(), along.end(),
                                         [](const auto& p, const auto& q) { return p.second < q.second; });
      const graphics::Rgb grid{static_cast<std::uint8_t>(std::get<0>(most->first)),
                               static_cast<std::uint8_t>(std::get<1>(most->first)),
                               static_cast<std::uint8_t>(std::get<2>(most->first))};
      EXPECT_TRUE(grid.r == grid.g && grid.g == grid.b && grid.r >= 40 && grid.r <= 128)
          << int(grid.r) << "," << int(grid.g) << "," << int(grid.b);
      for (std::size_t i = 0; i < 7; ++i) {
        for (std::size_t j = i + 1; j < 7; ++j)
          EXPECT_GT(distance(colours[i], colours[j]), 110) << "curves " << i + 1 << " and " << j + 1;
        EXPECT_GT(distance(colours[i], graphics::Rgb{0, 0, 0}), 200) << "curve " << i + 1;
        EXPECT_GT(distance(colours[i], grid), 150) << "curve " << i + 1;
      }
    }

    // + and Backspace: another window, then the frame as it was.
    s.type("+");
    ASSERT_TRUE(next_frame([&](const Picture& p) {
      return frame_text(p, mode, g.rows - 3, 73, 7) != frame_text(legend, mode, g.rows - 3, 73, 7);
    }));
    s.send_keys({"BSpace"});
    ASSERT_TRUE(next_frame([](const Picture&) { return true; }));
    EXPECT_EQ(f.picture.rgb, legend.rgb);

    // A click on the picture in the terminal: the cursor at the pixel
    // under the cell (column 20 of 80, the middle of its 8 pixels).
    s.click(12, 20);
    ASSERT_TRUE(next_frame([&](const Picture& p) { return cursor_column(p, area) != cursor_column(legend, area); }))
        << f.number << " " << cursor_column(f.picture, area) << " " << cursor_column(legend, area);
    EXPECT_NEAR(area.left + cursor_column(f.picture, area), 20 * 8 + 4, 1);
    s.send_keys({"F10"});
    ASSERT_TRUE(s.wait_ended());
  }
}

TEST_F(Example, KeysPipedInLeaveTheFrameOfTheLastOne) {
  // With a mouse the key loop polls: the frame of the last key still goes
  // to the frame files before the end of the input ends the program.
  ASSERT_NO_FATAL_FAILURE(make("coupled.ev2", "fast.tim", "pulse.nw2"));
  surge_testing::RunOptions o;
  o.dir = work.path();
  o.input = "cm";
  o.settings = {"SURGE_HEADLESS=1", "SURGE_ADAPTER=vga", "SURGE_PNG_DIR=" + work.file("png")};
  ASSERT_EQ(surge_testing::run({surge_testing::built_program("trcview")}, o).status, 0);
  const Frame last = newest_frame(work.path());
  ASSERT_EQ(last.number, 3);
  expect_peak(parse_readout(frame_text(last.picture, kGeometries[1].mode, 28, 0, 65)), 1);
}

// --- The mouse over a window ----------------------------------------------------

TEST_F(Example, TheMouseOverAWindowClicksDragsAndZooms) {
  ASSERT_NO_FATAL_FAILURE(make("coupled.ev2", "fast.tim", "pulse.nw2"));
  surge_testing::XServer x;
  ASSERT_TRUE(x.ok()) << x.why();
  e2e::Session s(trcview({{"DISPLAY", x.name()},
                          {"SURGE_ADAPTER", "vga"},
                          {"SURGE_DISPLAY", "window"},
                          {"SURGE_PNG_DIR", work.file("png")}}));
  const unsigned long win = x.wait_for_window("trcview");
  ASSERT_NE(win, 0u) << s.capture();
  int ww = 0, wh = 0;
  x.size_of(win, ww, wh);
  const ScreenGeometry& g = kGeometries[1];
  const PlotArea area = plot_area(g);
  // The frame's pixel (px, py) in the window, which the 4:3 picture fills.
  const auto wx = [&](int px) { return static_cast<int>((px + 0.5) * ww / 640); };
  const auto wy = [&](int py) { return static_cast<int>((py + 0.5) * wh / 480); };
  Frame f;
  const auto next_frame = [&](const std::function<bool(const Picture&)>& want) { return wait_for_frame(s, f, want); };
  const auto label = [&](const Picture& p, int col) { return frame_text(p, g.mode, g.rows - 3, col, 7); };
  ASSERT_TRUE(next_frame([](const Picture&) { return true; }));
  const Picture first = f.picture;

  // A click: the cursor at the pixel column clicked.
  x.click(win, wx(area.left + 200), wy(area.top + 100));
  ASSERT_TRUE(next_frame([&](const Picture& p) { return cursor_column(p, area) >= 0; }));
  EXPECT_NEAR(cursor_column(f.picture, area), 200, 1);
  const Picture clicked = f.picture;

  // A drag along a row from column 100 to 400 of the area: the time axis
  // zoomed to those times, rounded onto the grid by the scale rule.
  x.move_pointer(win, wx(area.left + 100), wy(area.top + 150));
  x.button(1, true);
  for (int px = 120; px <= 400; px += 40) x.move_pointer(win, wx(area.left + px), wy(area.top + 150));
  x.button(1, false);
  const double width = area.right - area.left;
  PlotLimits zoomed{{static_cast<float>(scale.time.lower + 100 * scale.time.span / width),
                     static_cast<float>(scale.time.lower + 400 * scale.time.span / width)},
                    setup.file_limits.value};
  PlotScale want;
  ASSERT_TRUE(scale_axes(zoomed, want));
  const std::string upper = format_axis_value(want.time, want.time.upper);
  ASSERT_TRUE(next_frame([&](const Picture& p) { return label(p, 73) == upper; })) << label(f.picture, 73);
  EXPECT_EQ(label(f.picture, 3), format_axis_value(want.time, want.time.lower));

  // The wheel away from the user: half the window around the pointer.
  x.move_pointer(win, wx(area.left + 287), wy(area.top + 150));
  x.button(4, true);
  x.button(4, false);
  ASSERT_TRUE(next_frame([&](const Picture& p) { return label(p, 73) != upper; }));
  // Backspace twice: the view of the click, the cursor where it was.
  x.focus(win);
  x.press(0xFF08);  // XK_BackSpace
  x.press(0xFF08);
  ASSERT_TRUE(next_frame([&](const Picture& p) { return p.rgb == clicked.rgb; }));
  EXPECT_NE(first.rgb, clicked.rgb);
  s.send_keys({"F10"});
  ASSERT_TRUE(s.wait_ended());
}

}  // namespace
}  // namespace plotter
