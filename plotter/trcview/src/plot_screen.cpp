/*
 * Puts the plotter's text, prompts and error box on the display through one interface, in graphics
 * or in text mode. select() settles the geometry, and the drawing calls branch on its graphics
 * flag to reach the matching library. Text goes through put(), which counts rows and columns from
 * 1. key_bar_ records whether the key bar is shown, and finish() comes last to leave the console
 * in text mode.
 */
#include "plotter/plot_screen.h"

#include <cmath>
#include <string>

#include "platform/console.h"
#include "screen/boxes.h"
#include "screen/input.h"
#include "screen/window.h"

namespace plotter {

namespace {

constexpr int kCols = 80;
constexpr int kPromptCols = 65;  // of row R-1, the time label keeps the rest
constexpr int kBoxRow = 14;
constexpr int kBoxMargin = 20;
constexpr int kVgaWhite = 63;  // full intensity of the VGA's colour converter

int round_half_up(double x) { return static_cast<int>(std::floor(x + 0.5)); }

// The palette of the sixteen-colour VGA plot, in the 6-bit values of the
// VGA's colour converter.
struct DacColour {
  int index, r, g, b;
};
constexpr DacColour kVga16Palette[] = {
    {1, 47, 47, 47},  // frame: light grey
    {2, 63, 63, 0},   // curve 1, 8, 15 ...: yellow
    {3, 0, 63, 63},   // cyan
    {4, 63, 0, 63},   // magenta
    {5, 0, 63, 0},    // green
    {6, 63, 32, 0},   // orange
    {7, 20, 30, 63},  // blue
    {8, 63, 0, 0},    // curve 7, 14 ...: red
    {9, 22, 22, 22},  // grid: dim grey
};

}  // namespace

// The margins are counted in character cells of cs by rs pixels: 8 at the left, 2.5 at the top and
// 3.5 at the bottom. With xm = 639, cs is 7.9875, so left is 63.9 rounded to 64 and right is 638.
PlotArea plot_area(const ScreenGeometry& g) {
  const double cs = static_cast<double>(g.xm) / kCols;
  const double rs = static_cast<double>(g.ym) / g.rows;
  return PlotArea{round_half_up(8 * cs), round_half_up(2.5 * rs), g.xm - 1, round_half_up(g.ym - 3.5 * rs)};
}

PlotScreen PlotScreen::select() {
  const ScreenGeometry* order[] = {&kGeometries[0], &kVga16Geometry, &kGeometries[1], &kGeometries[2], &kGeometries[3]};
  for (const ScreenGeometry* g : order) {
    // A successful call has already switched the display, so the first mode accepted is kept. If
    // every mode is refused, the text geometry is used.
    if (!graphics::set_graphics_mode(g->mode)) continue;
    if (g->mode == graphics::GraphicsMode::kVga2) {
      graphics::set_palette(0, graphics::rgb_from_dac(0, 0, 0));
      graphics::set_palette(1, graphics::rgb_from_dac(kVgaWhite, kVgaWhite, kVgaWhite));
    }
    if (g->mode == graphics::GraphicsMode::kVga16)
      for (const DacColour& c : kVga16Palette) graphics::set_palette(c.index, graphics::rgb_from_dac(c.r, c.g, c.b));
    return PlotScreen(*g);
  }
  return PlotScreen(kTextGeometry);
}

int PlotScreen::foreground() const {
  // The sixteen-colour mode draws in its brightest colour, the others in 1.
  return g_->graphics && graphics::mode_info(g_->mode).colours == 16 ? 15 : 1;
}

void PlotScreen::put(int row, int col, std::string_view text) const {
  if (row < 1 || row > g_->rows || col > kCols) return;
  // Text starting left of the screen loses its hidden part: at col -1, "abcd" drops 1 - (-1) = 2
  // characters and "cd" appears in column 1.
  if (col < 1) {
    if (static_cast<std::size_t>(1 - col) >= text.size()) return;
    text.remove_prefix(static_cast<std::size_t>(1 - col));
    col = 1;
  }
  if (g_->graphics)
    graphics::draw_text(row - 1, col - 1, text, foreground());
  else
    screen::write_over(row - 1, col - 1, text);
}

void PlotScreen::clear_prompt_rows() const {
  put(g_->rows, 1, std::string(kCols, ' '));
  put(g_->rows - 1, 1, std::string(kPromptCols, ' '));
}

void PlotScreen::clear() const {
  if (g_->graphics)
    graphics::clear_graphics();
  else
    screen::clear_screen();
}

void PlotScreen::prompt(std::string_view text) const {
  std::string line(text.substr(0, kCols));
  line.resize(kCols, ' ');
  put(g_->rows, 1, line);
}

void PlotScreen::toggle_key_bar() {
  clear_prompt_rows();
  key_bar_ = !key_bar_;
  if (key_bar_) put(g_->rows, 1, kKeyBar);
}

bool PlotScreen::exit_prompt() {
  prompt(std::string("Exit (y/N)? ") + kBlock);
  const platform::Key k = screen::read_key();
  const char c = key_char(k);
  if (c == 'y' || c == 'Y') return true;
  clear_prompt_rows();
  // The prompt overwrote the key bar, so the flag goes false and the caller's next
  // toggle_key_bar() shows the bar instead of hiding it.
  key_bar_ = false;
  return false;
}

// The box stays on the screen after the key is read; the caller must finish or redraw.
void PlotScreen::error_box(std::string_view message) const {
  if (!g_->graphics) screen::hide_cursor();
  const std::vector<std::string> lines =
      screen::framed_lines({std::string(message), std::string(kAborted), std::string(kPressAnyKey)},
                           static_cast<int>(message.size()), kBoxMargin);
  for (std::size_t i = 0; i < lines.size(); ++i) put(kBoxRow + static_cast<int>(i), 1, lines[i]);
  screen::read_key();
}

void PlotScreen::finish() const {
  clear();
  graphics::return_to_text_mode();
  screen::set_text_mode();
  screen::normal_cursor();
  platform::console().present();
}

}  // namespace plotter
