// A full plot's worth of lines (16384 points: 8 curves of 2048, the
// curve styles of the colour plotter, clipped to its VGA viewport) drawn
// into the framebuffer, and the frame presented: as PNG, as symbols and
// as sixels for a terminal, and in a window when a display is reachable.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "graphics/chafa_picture.h"
#include "graphics/graphics_console.h"
#include "graphics/png_frames.h"
#include "graphics/sdl_window.h"
#include "testing/memory_console.h"

namespace {

using namespace graphics;

constexpr std::uint16_t kPatterns[7] = {0xFFFF, 0xFC66, 0xFF0A, 0xFF04, 0xFFA0, 0xFA00, 0xA000};

// The plot on the current console: grid, then the curves, and the labels
// at the bottom and the key bar.
void draw_plot() {
  clear_graphics();
  set_viewport(0, 0, 639, 479);
  draw_line(63, 39, 639, 39, 1);
  draw_line(63, 424, 639, 424, 1);
  set_viewport(64, 40, 638, 423);
  for (int i = 1; i < 8; ++i) {
    draw_line(i * 72, 0, i * 72, 383, 1, 0x3030);
    draw_line(0, i * 48, 574, i * 48, 1, 0x3030);
  }
  for (int k = 1; k <= 8; ++k) {
    double px = 0, py = 0;
    for (int i = 0; i < 2048; ++i) {
      const double t = i / 2047.0;
      const double x = t * 574, y = 191 + 180 * std::sin(t * 12 * (1 + k * 0.1)) * std::exp(-t * k * 0.3);
      if (i == 0)
        draw_line(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x), static_cast<int>(y), 1);
      else
        draw_line(static_cast<int>(px), static_cast<int>(py), static_cast<int>(x), static_cast<int>(y), 1,
                  kPatterns[(k - 1) % 7]);
      px = x;
      py = y;
    }
  }
  draw_text(2, 0, "  1.000", 1);
  draw_text(26, 0, "  0.000", 1);
  draw_text(27, 3, "   0.00    5.00/div", 1);
  draw_text(27, 73, "  50.00", 1);
  draw_text(28, 74, "t [ns]", 1);
  draw_text(29, 0, "F1:Help      F3:Scale      F5:Title      F7:Plotter                     F10:Exit", 1);
}

struct Plot {
  Plot() : g(mem, Adapter::kVga) {
    platform::set_console(&g);
    set_graphics_mode(GraphicsMode::kVga2);
    draw_plot();
  }
  ~Plot() { platform::set_console(nullptr); }
  platform::MemoryConsole mem;
  GraphicsConsole g;
};

void BM_PlotLines(benchmark::State& state) {
  Plot p;
  for (auto _ : state) draw_plot();
  state.counters["lines"] = benchmark::Counter(16384 + 16, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PlotLines)->Unit(benchmark::kMillisecond);

void BM_PlotAsPng(benchmark::State& state) {
  Plot p;
  std::string data;
  for (auto _ : state) {
    draw_plot();
    encode_png(p.g.device().frame().pixels, 2, data);
    benchmark::DoNotOptimize(data.data());
  }
  state.counters["bytes"] = static_cast<double>(data.size());
}
BENCHMARK(BM_PlotAsPng)->Unit(benchmark::kMillisecond);

void BM_PlotInTheTerminal(benchmark::State& state) {
  Plot p;
  char* plain[] = {const_cast<char*>("TERM=xterm-256color"), nullptr};
  ChafaPicture picture(plain);
  picture.set_frame(&p.g.device().frame());
  const platform::TerminalGeometry g{static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), 0, 0};
  platform::TerminalGraphics caps;
  caps.sixel = state.range(2) != 0;
  std::size_t bytes = 0;
  for (auto _ : state) {
    draw_plot();
    bytes = picture.render(g, caps, false).size();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_PlotInTheTerminal)
    ->ArgNames({"rows", "cols", "sixel"})
    ->Args({25, 80, 0})  // the usual terminal: the text's 30 rows on 25, the picture bent
    ->Args({30, 80, 0})
    ->Args({60, 200, 0})
    ->Args({40, 120, 1})
    ->UseRealTime()  // libchafa works on threads of its own
    ->Unit(benchmark::kMillisecond);

void BM_PlotInAWindow(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    state.SkipWithError("no display: set DISPLAY (an Xvfb will do) to time the window");
    return;
  }
  Plot p;
  SdlWindow w("graphics_bench");
  if (!w.open(p.g.device().frame())) {
    state.SkipWithError(w.error().c_str());
    return;
  }
  for (auto _ : state) {
    draw_plot();
    w.show(p.g.device().frame());
  }
}
BENCHMARK(BM_PlotInAWindow)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
