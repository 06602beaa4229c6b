// trcview's drawing at the point budget: 8 curves of 2048 points (16384,
// all the store holds) of damped ringing, on the VGA framebuffer and as
// the character plot.  The first drawing reads LPLOT.DAT into the store;
// a redraw (after F3) works from the store.  The scale step alone beside.
//
// The measuring keys at that budget, each key to its new frame presented:
// a cursor step (Right and Left in turn, the cursor and legend shown) and
// a zoom step (+ and - in turn: the window, the fitted values, the whole
// drawing), drawn and then presented as the PNG frame, as the terminal's
// symbols (30 x 80 and 60 x 200), as sixels (40 x 120 and a full-HD
// terminal), kitty or iTerm2 images, in a window when a display is
// reachable, or as the character plot's text; the goal is one frame, 16 ms.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/file_names.h"
#include "formats/plot_files.h"
#include "graphics/chafa_picture.h"
#include "graphics/graphics_console.h"
#include "graphics/png_frames.h"
#include "graphics/sdl_window.h"
#include "platform/keys.h"
#include "platform/terminal_renderer.h"
#include "plotter/instrument.h"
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

// How a measuring benchmark presents each new frame: not at all (the
// drawing alone), as the PNG frame, in a terminal (symbols, sixels, kitty,
// iTerm2; the sixels also on a full-HD terminal of 10 x 18 pixel cells),
// in a window when a display is reachable, and for the character plot as
// the terminal's text output of the cells that changed.
enum Presenter {
  kDrawOnly,
  kPng,
  kSymbols30x80,
  kSymbols60x200,
  kSixels40x120,
  kWindow,
  kSixelsFullHd,
  kKitty40x120,
  kIterm2_40x120,
  kText,
};

struct TerminalCase {
  platform::TerminalGeometry geometry;
  platform::TerminalGraphics caps;
  const char* program;  // TERM_PROGRAM, for a terminal known by its name
  graphics::PictureProtocol protocol;
};

TerminalCase terminal_case(Presenter p) {
  using graphics::PictureProtocol;
  TerminalCase t{{40, 120, 0, 0}, {}, nullptr, PictureProtocol::kSymbols};
  switch (p) {
    case kSymbols30x80:
      t.geometry = {30, 80, 0, 0};
      break;
    case kSymbols60x200:
      t.geometry = {60, 200, 0, 0};
      break;
    case kSixels40x120:
      t.caps.sixel = true;
      t.protocol = PictureProtocol::kSixels;
      break;
    case kSixelsFullHd:
      t.geometry = {60, 192, 1920, 1080};
      t.caps.sixel = true;
      t.protocol = PictureProtocol::kSixels;
      break;
    case kKitty40x120:
      t.caps.kitty = true;
      t.protocol = PictureProtocol::kKitty;
      break;
    case kIterm2_40x120:
      t.program = "TERM_PROGRAM=iTerm.app";
      t.protocol = PictureProtocol::kIterm2;
      break;
    default:
      break;
  }
  return t;
}

// One key after the other of `keys`, each presented; the cursor (and the
// legend) shown first.
void measure(benchmark::State& state, const std::vector<platform::Key>& keys) {
  const graphics::Adapter adapters[] = {graphics::Adapter::kVga, graphics::Adapter::kEga, graphics::Adapter::kVga16,
                                        graphics::Adapter::kNone};
  const auto adapter = adapters[state.range(0)];
  const auto presenter = static_cast<Presenter>(state.range(1));
  PlotFolder folder;
  Rig rig(adapter);
  plotter::PlotState st;
  plotter::PlotScreen s;
  if (!load(st, s)) {
    state.SkipWithError("the plot cannot be drawn");
    return;
  }
  if ((presenter == kText) == s.graphics() && presenter != kDrawOnly) {
    state.SkipWithError("a presenter of the other kind of screen");
    return;
  }
  s.toggle_key_bar();
  plotter::measuring_key(s, st, platform::key_for_char('c'));
  plotter::measuring_key(s, st, platform::key_for_char('l'));
  const graphics::GraphicsFrame& frame = rig.graphics.device().frame();
  const TerminalCase terminal = terminal_case(presenter);
  char* environment[] = {const_cast<char*>("TERM=xterm-256color"), const_cast<char*>(terminal.program), nullptr};
  graphics::ChafaPicture picture(environment);
  picture.set_frame(&frame);
  const bool in_terminal = presenter >= kSymbols30x80 && presenter != kWindow && presenter != kText;
  if (in_terminal &&
      (picture.render(terminal.geometry, terminal.caps, true).empty() || picture.protocol() != terminal.protocol)) {
    state.SkipWithError("the terminal picture is not drawn in the protocol asked for");
    return;
  }
  platform::TerminalRenderer text;
  std::unique_ptr<graphics::SdlWindow> window;
  if (presenter == kWindow) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
      state.SkipWithError("no display: set DISPLAY (an Xvfb will do) to time the window");
      return;
    }
    window = std::make_unique<graphics::SdlWindow>("trcview_bench");
    if (!window->open(frame)) {
      state.SkipWithError(window->error().c_str());
      return;
    }
  }
  std::string out;
  std::size_t i = 0;
  for (auto _ : state) {
    plotter::measuring_key(s, st, keys[i++ % keys.size()]);
    switch (presenter) {
      case kDrawOnly:
        break;
      case kPng:
        graphics::encode_png(frame.pixels, graphics::mode_info(s.geometry().mode).colours, out);
        break;
      case kSymbols30x80:
      case kSymbols60x200:
      case kSixels40x120:
      case kSixelsFullHd:
      case kKitty40x120:
      case kIterm2_40x120:
        out = picture.render(terminal.geometry, terminal.caps, false);
        break;
      case kWindow:
        window->show(frame);
        break;
      case kText:
        out = text.render(rig.mem.video(), platform::kRows, platform::kCols);
        break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * kCurves * kPoints);
}

void BM_CursorStep(benchmark::State& state) { measure(state, {platform::keys::kRight, platform::keys::kLeft}); }
void BM_ZoomStep(benchmark::State& state) {
  measure(state, {platform::key_for_char('+'), platform::key_for_char('-')});
}

// Adapter: 0 VGA, 1 EGA, 2 vga16, 3 none (the character plot); presenter
// as the enum.
void measuring_args(benchmark::internal::Benchmark* b) {
  b->ArgNames({"adapter", "presenter"});
  for (int a = 0; a < 3; ++a)
    for (int p = kDrawOnly; p < kText; ++p) b->Args({a, p});
  b->Args({3, kDrawOnly});
  b->Args({3, kText});
}
BENCHMARK(BM_CursorStep)->Apply(measuring_args)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZoomStep)->Apply(measuring_args)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(BM_FirstDrawing, vga, graphics::Adapter::kVga)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstDrawing, text, graphics::Adapter::kNone)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redraw, vga, graphics::Adapter::kVga)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redraw, ega, graphics::Adapter::kEga)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Redraw, text, graphics::Adapter::kNone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleStep);

}  // namespace

BENCHMARK_MAIN();
