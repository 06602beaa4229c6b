// trcview's drawing at the point budget: 8 curves of 2048 points (16384,
// all the store holds) of damped ringing, on the VGA framebuffer and as
// the character plot.  The first drawing reads LPLOT.DAT into the store;
// a redraw (after F3) works from the store.  The scale step alone beside.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "formats/file_names.h"
#include "formats/plot_files.h"
#include "graphics/graphics_console.h"
#include "plotter/plot_drawing.h"
#include "screen/context.h"
#include "testing/memory_console.h"

namespace {

constexpr int kCurves = 8;
constexpr int kPoints = 2048;

// A folder with the plot files, the current directory while it lives.
class PlotFolder {
 public:
  PlotFolder() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "trcview-bench-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) std::abort();
    dir_ = tmpl;
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    formats::PointFileWriter out(formats::kPlotPointsFile);
    for (int k = 1; k <= kCurves; ++k)
      for (int j = 0; j < kPoints; ++j) {
        const double x = static_cast<double>(j) / kPoints;
        out.point(static_cast<float>(j) * 1e-11f, static_cast<float>(k * std::exp(-3 * x) * std::sin(40 * k * x)));
      }
    const formats::ValueRange r = out.range();
    if (!out.commit()) std::abort();
    const formats::PlotHeader h{kCurves, kPoints, 0, (kPoints - 1) * 1e-11f, r.vmin, r.vmax};
    if (!formats::write_plot_header(formats::kPlotHeaderFile, h)) std::abort();
  }
  ~PlotFolder() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path dir_, old_;
};

struct Rig {
  explicit Rig(graphics::Adapter a) : graphics(mem, a) {
    platform::set_console(&graphics);
    screen::reset_context();
  }
  ~Rig() { platform::set_console(nullptr); }
  platform::MemoryConsole mem;
  graphics::GraphicsConsole graphics;
};

bool load(plotter::PlotState& st, plotter::PlotScreen& s) {
  if (plotter::read_plot_setup(st.setup) != plotter::LoadFailure::kNone) return false;
  s = plotter::PlotScreen::select();
  if (!st.store.open(st.setup)) return false;
  st.working = st.setup.file_limits;
  return plotter::draw_plot(s, st) == plotter::LoadFailure::kNone;
}

void BM_FirstDrawing(benchmark::State& state, graphics::Adapter adapter) {
  PlotFolder folder;
  Rig rig(adapter);
  for (auto _ : state) {
    plotter::PlotState st;
    plotter::PlotScreen s;
    if (!load(st, s)) state.SkipWithError("the plot cannot be drawn");
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCurves * kPoints);
}

void BM_Redraw(benchmark::State& state, graphics::Adapter adapter) {
  PlotFolder folder;
  Rig rig(adapter);
  plotter::PlotState st;
  plotter::PlotScreen s;
  if (!load(st, s)) state.SkipWithError("the plot cannot be drawn");
  for (auto _ : state) {
    st.working = st.setup.file_limits;
    if (plotter::draw_plot(s, st) != plotter::LoadFailure::kNone) state.SkipWithError("redraw failed");
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kCurves * kPoints);
}

void BM_ScaleStep(benchmark::State& state) {
  const plotter::PlotLimits file{{0, 3.7e-8f}, {-1.2f, 2.5f}};
  for (auto _ : state) {
    plotter::PlotLimits working = file;
    plotter::PlotScale scale;
    benchmark::DoNotOptimize(plotter::scale_step(working, file, true, scale));
  }
}

BENCHMARK_CAPTURE(BM_FirstDrawing, vga, graphics::Adapter::kVga)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstDrawing, text, graphics::Adapter::kNone)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redraw, vga, graphics::Adapter::kVga)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redraw, ega, graphics::Adapter::kEga)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redraw, text, graphics::Adapter::kNone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleStep);

}  // namespace

BENCHMARK_MAIN();
