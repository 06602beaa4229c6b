// The rig of the screen tests: a temporary folder with plot files made by
// the plot-file writers, a memory console behind a graphics adapter of the
// test's choice, a picture of the graphics frame (and of the text screen)
// each time the program asks for a key, and the load step of trcview.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/plot_files.h"
#include "graphics/graphics_console.h"
#include "plotter/plot_drawing.h"
#include "screen/context.h"
#include "testing/temp_folder_test.h"

namespace plotter {

class PlotConsole : public graphics::GraphicsConsole {
 public:
  PlotConsole(platform::Console& text, graphics::Adapter a) : GraphicsConsole(text, a) {}
  platform::Key read_key() override {
    if (device().active()) frames.push_back(device().frame());
    return GraphicsConsole::read_key();
  }
  std::vector<graphics::GraphicsFrame> frames;
};

// One curve of the plot files: value of point j (from 0) at time t.
using CurveFunction = std::function<float(int curve, int j, float t)>;

class PlotRig : public surge_testing::TempFolderTest<> {
 protected:
  void SetUp() override {
    TempFolderTest::SetUp();
    screen::reset_context();
    use_adapter(graphics::Adapter::kVga);
  }
  void TearDown() override {
    platform::set_console(nullptr);
    graphics.reset();
    TempFolderTest::TearDown();
  }

  void use_adapter(graphics::Adapter a) {
    platform::set_console(nullptr);
    graphics = std::make_unique<PlotConsole>(con, a);
    platform::set_console(graphics.get());
  }

  // LPLOT.DAT and SPLOT.DAT of `curves` curves of `points` points at
  // times t0 + j dt; the header's value range as the writers take it (with
  // 0) unless given.
  static void write_plot(int curves, int points, float t0, float dt, const CurveFunction& f) {
    formats::PointFileWriter out(formats::kPlotPointsFile);
    for (int k = 1; k <= curves; ++k)
      for (int j = 0; j < points; ++j) {
        const float t = t0 + static_cast<float>(j) * dt;
        out.point(t, f(k, j, t));
      }
    const formats::ValueRange range = out.range();
    ASSERT_TRUE(out.commit());
    formats::PlotHeader h{curves, points, t0, t0 + static_cast<float>(points - 1) * dt, range.vmin, range.vmax};
    ASSERT_TRUE(formats::write_plot_header(formats::kPlotHeaderFile, h));
  }
  static void write_header(const std::string& text) { write_file(formats::kPlotHeaderFile, text); }

  // The load step and the first drawing as trcview runs them.
  static LoadFailure load_and_draw(PlotState& st, PlotScreen& screen) {
    const LoadFailure f = read_plot_setup(st.setup);
    if (f != LoadFailure::kNone) return f;
    screen = PlotScreen::select();
    if (!st.store.open(st.setup)) return LoadFailure::kPointFile;
    st.working = st.setup.file_limits;
    return draw_plot(screen, st);
  }
  LoadFailure load_and_draw() { return load_and_draw(state, plot); }

  const graphics::GraphicsFrame& frame() { return graphics->device().frame(); }
  // Text drawn over the graphics from (row, col), counted from 1.
  static std::string marks(const graphics::GraphicsFrame& f, int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len && c <= 80; ++c) {
      const graphics::TextMark& m = f.mark(row - 1, c - 1);
      s.push_back(m.used ? static_cast<char>(m.ch) : '\0');
    }
    return s;
  }
  // Text of the text screen from (row, col), counted from 1.
  std::string text(int row, int col = 1, int len = 80) const { return con.text(row - 1, col - 1, len); }
  static std::string snap_text(const platform::VideoState& v, int row, int col = 1, int len = 80) {
    return surge_testing::SnapConsole::row_text(v, row - 1, col - 1, len);
  }
  // A pixel of the plot area, relative to its top left corner.
  int area_pixel(int x, int y) {
    const PlotArea a = plot_area(plot.geometry());
    return frame().pixels.at(a.left + x, a.top + y);
  }
  // Bit k of a line pattern, counted from its most significant bit.
  static bool pattern_bit(std::uint16_t pattern, long k) { return (pattern >> (15 - k % 16)) & 1; }

  std::unique_ptr<PlotConsole> graphics;
  PlotState state;
  PlotScreen plot;
};

}  // namespace plotter
