// The pen plotter's output at the point budget: 8 curves of 2048 points
// (16384, all the store holds).  The HP-GL stream alone into memory, and
// F7 into a command file as the user runs it (the name typed, the stream
// with a keyboard poll before each command, the file put in place).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "graphics/graphics_console.h"
#include "platform/keys.h"
#include "plotter/pen_plot.h"
#include "screen/context.h"
#include "testing/memory_console.h"
#include "testing/temp_folder.h"

namespace {

constexpr int kCurves = 8;
constexpr int kPoints = 2048;

struct Plot {
  plotter::PlotScale scale;
  plotter::PointStore store;
  std::string title = std::string(76, ' ');
  Plot() {
    std::vector<float> t, v;
    for (int k = 1; k <= kCurves; ++k)
      for (int j = 0; j < kPoints; ++j) {
        const double x = static_cast<double>(j) / kPoints;
        t.push_back(static_cast<float>(j) * 1e-11f);
        v.push_back(static_cast<float>(k * std::exp(-3 * x) * std::sin(40 * k * x)));
      }
    plotter::PlotLimits limits{{0, (kPoints - 1) * 1e-11f}, {-8, 8}};
    if (!plotter::scale_axes(limits, scale)) std::abort();
    store.assign(kCurves, kPoints, std::move(t), std::move(v));
  }
};

void BM_HpglStream(benchmark::State& state) {
  const Plot plot;
  std::size_t bytes = 0;
  for (auto _ : state) {
    plotter::hpgl::MemorySink sink;
    sink.text.reserve(bytes);
    plotter::hpgl::write_plot(sink, plot.scale, plot.store, plot.title);
    bytes = sink.text.size();
    benchmark::DoNotOptimize(sink.text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_CommandFile(benchmark::State& state) {
  const surge_testing::TempWorkFolder folder("pen-plot-bench");
  const Plot plot;
  platform::MemoryConsole mem;
  graphics::GraphicsConsole graphics(mem, graphics::Adapter::kNone);
  platform::set_console(&graphics);
  screen::reset_context();
  plotter::PlotScreen screen;
  for (auto _ : state) {
    mem.type("wave1");
    mem.push_key(platform::keys::kEnter);
    if (plotter::pen::plot(screen, plot.scale, plot.store, plot.title, plotter::PlotterSettings{}, 0) !=
        plotter::DialogEnd::kDone)
      state.SkipWithError("F7 did not end");
  }
  platform::set_console(nullptr);
}

BENCHMARK(BM_HpglStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CommandFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
