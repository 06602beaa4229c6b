#include "plotter/mono_plot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "formats/config_file.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "screen/boxes.h"
#include "screen/input.h"
#include "screen/window.h"

namespace plotter::mono {

namespace {

constexpr int kTitleRow = 1;
constexpr int kStartBoxRow = 13;
constexpr int kStartBoxCol = 16;
constexpr int kFailureBoxRow = 14;
constexpr int kFailureBoxCol = 21;
constexpr int kColourText = 3;
constexpr int kFailureTextWidth = 37;

// Writes `lines` one below the other as console output does: the cursor
// ends after the last one.
void put_lines(int row, int col, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) screen::put_text(row++, col, line);
}

// An empty line to the console, then a line read from the keyboard and
// ignored: everything up to Enter.
void wait_for_line() {
  if (!graphics::in_graphics_mode()) screen::write_text("\r\n");
  screen::wait_for_enter();
}

void start_screen() {
  screen::set_text_mode();
  screen::put_text(kTitleRow, 1, "                       ** PLOTTING WAVEFORMS ON SCREEN **");
  const std::vector<std::string> box = screen::framed_lines(
      {"          PRESS ENTER TO MAKE THE PLOT", " PRESS ENTER TO CONTINUE AFTER THE PLOT IS MADE"}, 48);
  put_lines(kStartBoxRow, kStartBoxCol, box);
  wait_for_line();
  put_lines(kStartBoxRow, kStartBoxCol, std::vector<std::string>(box.size(), std::string(50, ' ')));
}

// The box of a failure; `detail`, when given, is a line of its own under
// the message.
void failure_box(std::string_view message, const std::string& detail = "") {
  std::vector<std::string> lines = {std::string(message), "          PLOTTING ABANDONED",
                                    "        PRESS ENTER TO CONTINUE"};
  if (!detail.empty()) lines.insert(lines.begin() + 1, detail);
  put_lines(kFailureBoxRow, kFailureBoxCol, screen::framed_lines(lines, kFailureTextWidth));
}

// The end of every run: Enter, the graphics screen cleared, the text mode.
void finish(int text_mode) {
  wait_for_line();
  if (graphics::in_graphics_mode()) {
    graphics::clear_graphics();
    graphics::return_to_text_mode();
  }
  platform::set_video_mode(text_mode);
}

void abandon(std::string_view message, int text_mode, const std::string& detail = "") {
  if (graphics::in_graphics_mode()) {
    graphics::return_to_text_mode();
    platform::set_video_mode(text_mode);
  }
  failure_box(message, detail);
  finish(text_mode);
}

// Every curve from LPLOT.DAT, point after point, each joined to the one
// before it on its curve; false when a point cannot be read.
bool draw_curves(formats::PlotFileReader& in, const formats::PlotHeader& h, const PixelMapping& map) {
  if (h.points < 1) return true;
  for (std::int64_t c = 0; c < h.curves; ++c) {
    float t, v;
    if (!in.read_point(t, v)) return false;
    double x0 = map.px(t), y0 = map.py(v);
    for (std::int64_t k = 1; k < h.points; ++k) {
      if (!in.read_point(t, v)) return false;
      const double x = map.px(t), y = map.py(v);
      draw_line(x0, y0, x, y);
      x0 = x;
      y0 = y;
    }
  }
  return true;
}

// The ticks of one side of an axis: i = 1.. count at side * i * step.
template <class Tick>
void ticks(const MonoAxis& a, double side, double from, double to, Tick tick) {
  const double count = side > 0 ? a.above : a.below;
  const TickRange r = side > 0 ? visible_ticks(count, a.step, from, to) : visible_ticks(count, a.step, -to, -from);
  for (std::int64_t i = r.first; i <= r.last; ++i) tick(i, side * static_cast<double>(i));
}

}  // namespace

std::string screen_error_detail(const formats::ConfigRecord& config, graphics::Adapter adapter) {
  std::string line;
  if (config.count < 1) {
    line = "CONFIG.DAT HOLDS NO DISPLAY TYPE";
  } else {
    const long type = config.display();
    const char* wanted = type == 3 ? "HERCULES" : type == 1 || type == 2 ? "CGA" : nullptr;
    if (!wanted) {
      line = "DISPLAY TYPE " + std::to_string(type) + " IS NOT 1, 2 OR 3";
      if (line.size() > kFailureTextWidth) line = "THE DISPLAY TYPE IS NOT 1, 2 OR 3";
    } else if (adapter == graphics::Adapter::kNone) {
      line = "TYPE " + std::to_string(type) + " " + wanted + ": NO GRAPHICS ADAPTER";
    } else {
      std::string name = graphics::adapter_name(adapter);
      for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      line = "TYPE " + std::to_string(type) + " " + wanted + ": THE ADAPTER IS " + name;
    }
  }
  line.resize(std::min<std::size_t>(line.size(), kFailureTextWidth));
  const std::size_t pad = (kFailureTextWidth - line.size()) / 2;
  return std::string(pad, ' ') + line + std::string(kFailureTextWidth - pad - line.size(), ' ');
}

bool display_type(long value, DisplayType& out) {
  if (value == 3) {
    out = DisplayType{graphics::GraphicsMode::kHercules, 719, 347, 7};
    return true;
  }
  if (value == 1 || value == 2) {
    out = DisplayType{graphics::GraphicsMode::kCga2, 619, 199, kColourText};
    return true;
  }
  return false;
}

void draw_line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) {
  for (std::int64_t v : {x1, y1, x2, y2})
    if (v < -1023 || v > 1023) return;
  const int bottom = graphics::current_graphics_mode().height - 1;
  graphics::draw_line(static_cast<int>(x1), bottom - static_cast<int>(y1), static_cast<int>(x2),
                      bottom - static_cast<int>(y2), 1);
}

void draw_line(double x1, double y1, double x2, double y2) {
  // Truncated toward zero, a coordinate is within -1023..1023 exactly when
  // it lies strictly between -1024 and 1024 (a NaN never does).
  for (double v : {x1, y1, x2, y2})
    if (!(v > -1024 && v < 1024)) return;
  draw_line(static_cast<std::int64_t>(x1), static_cast<std::int64_t>(y1), static_cast<std::int64_t>(x2),
            static_cast<std::int64_t>(y2));
}

void put_chars(std::int64_t row, std::int64_t col, std::string_view text) {
  if (row < 0 || row > 24 || col < 0 || col > 79) return;
  graphics::draw_text(static_cast<int>(row), static_cast<int>(col), text, 1);
}

void draw_axes(const PixelMapping& map, const MonoAxis& time, const MonoAxis& value) {
  const MonoWindow& w = map.window;
  const double ox = map.px(0), oy = map.py(0);
  draw_line(0.0, oy, static_cast<double>(map.px_max), oy);
  draw_line(ox, 0.0, ox, static_cast<double>(map.py_max));
  put_chars(25 - w.irow, w.icol - 1, "0");
  put_chars(23 - w.irow, 74, " t (s)");
  if (time.e3 != 0) put_chars(25 - w.irow, 75, exponent_text(time.e3));

  // Ticks whose place lies a whole screen or more beyond the edges show
  // nothing and are not drawn, so that limits far from 0 cost no time.
  const double tick_top = map.py(w.time_tick());
  const auto time_tick = [&](std::int64_t i, double k) {
    const double x = k * time.step, px = map.px(x);
    draw_line(px, oy, px, tick_top);
    if (i % 2 == 0) put_chars(25 - w.irow, time_label_col(w, x), tick_label(k * time.display_step));
  };
  ticks(time, 1, w.left - w.wx, w.right + w.wx, time_tick);
  ticks(time, -1, w.left - w.wx, w.right + w.wx, time_tick);

  put_chars(0, w.icol + 2, "v (V)");
  if (value.e3 != 0) put_chars(0, w.icol - 4, exponent_text(value.e3));
  const double tick_end = map.px(w.value_tick());
  const auto value_tick = [&](std::int64_t i, double k) {
    const double y = k * value.step, py = map.py(y);
    draw_line(ox, py, tick_end, py);
    if (i % 2 == 0) put_chars(value_label_row(w, y), w.icol - 5, tick_label(k * value.display_step));
  };
  ticks(value, 1, w.bottom - w.wy, w.top + w.wy, value_tick);
  ticks(value, -1, w.bottom - w.wy, w.top + w.wy, value_tick);
}

void run_trcmono() {
  start_screen();

  const formats::ConfigRecord config = formats::read_config();
  if (!config.found) return abandon(kConfigCannotBeOpened, kColourText);
  DisplayType display;
  auto screen_error = [&] { return screen_error_detail(config, graphics::current_adapter()); };
  if (config.count < 1 || !display_type(config.display(), display))
    return abandon(kScreenError, kColourText, screen_error());

  formats::PlotHeader h;
  switch (formats::read_plot_header(formats::kPlotHeaderFile, h, formats::CountWidth::k32)) {
    case formats::ReadStatus::kOk:
      break;
    case formats::ReadStatus::kCannotOpen:
      return abandon(kHeaderCannotBeOpened, display.text_mode);
    case formats::ReadStatus::kBad:
      return abandon(kHeaderInError, display.text_mode);
  }
  formats::PlotFileReader points(formats::kPlotPointsFile);
  if (!points.is_open()) return abandon(kPointsCannotBeOpened, display.text_mode);

  // Limits given in the wrong order are put in order.
  double t0 = h.tmin, t1 = h.tmax, v0 = h.vmin, v1 = h.vmax;
  if (t0 > t1) std::swap(t0, t1);
  if (v0 > v1) std::swap(v0, v1);
  if (t1 - t0 == 0 || v1 - v0 == 0) return abandon(kZeroSpan, display.text_mode);

  const MonoAxis time = scale_axis(t0, t1);
  const MonoAxis value = scale_axis(v0, v1);
  const PixelMapping map{screen_window(time, value), display.px_max, display.py_max};

  // An adapter without the mode has no screen to plot on.
  if (!graphics::set_graphics_mode(display.graphics_mode))
    return abandon(kScreenError, display.text_mode, screen_error());
  graphics::set_close_key(platform::keys::kEnter);
  draw_axes(map, time, value);
  // An LPLOT.DAT that holds more than SPLOT.DAT says is not the one it
  // describes either.
  if (!draw_curves(points, h, map) || !points.at_end()) return abandon(kPointsInError, display.text_mode);
  finish(display.text_mode);
}

}  // namespace plotter::mono
