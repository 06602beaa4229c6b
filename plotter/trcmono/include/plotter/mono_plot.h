// trcmono: the one-shot monochrome plotter.  It shows a start screen,
// waits for Enter, draws every curve of LPLOT.DAT once with axes through
// the origin on the graphics screen that CONFIG.DAT names, waits for Enter
// again and returns to text mode.  The points are read and drawn one after
// another and never stored, so a plot file of any length can be drawn.
//
// Text positions count from 0; pixel y counts from the bottom edge.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "formats/config_file.h"
#include "formats/plot_files.h"
#include "graphics/graphics.h"
#include "plotter/mono_scale.h"

namespace plotter::mono {

// The display types of CONFIG.DAT's first value.
struct DisplayType {
  graphics::GraphicsMode graphics_mode;
  int px_max;     // largest pixel column the mapping uses
  int py_max;     // largest pixel row
  int text_mode;  // the video mode after the plot: 7 or 3
};
// 3: Hercules 720 x 348 and monochrome text; 1 or 2: the two-colour
// 640 x 200 mode, mapped onto pixel columns 0 to 619, and colour text.
// False for any other value.
bool display_type(long value, DisplayType& out);

// The line under kScreenError in its box, centred in 37 characters: what
// the display type asks of which adapter ("TYPE 3 HERCULES: THE ADAPTER
// IS VGA"), or why there is no display type.
std::string screen_error_detail(const formats::ConfigRecord& config, graphics::Adapter adapter);

// The 37-character messages of the failure box.
inline constexpr std::string_view kConfigCannotBeOpened = "   FILE CONFIG.DAT CANNOT BE OPENED  ";
inline constexpr std::string_view kScreenError = "   ERROR USING SCREEN FOR PLOTTING   ";
inline constexpr std::string_view kHeaderCannotBeOpened = "    FILE SPLOT.DAT CANNOT BE OPENED  ";
inline constexpr std::string_view kHeaderInError = formats::kPlotHeaderInError;
inline constexpr std::string_view kZeroSpan = "ALL DATA FOR ONE COORDINATE ARE ZERO ";
inline constexpr std::string_view kPointsCannotBeOpened = "    FILE LPLOT.DAT CANNOT BE OPENED  ";
inline constexpr std::string_view kPointsInError = formats::kPlotPointsInError;

// The drawing operations in the plot's own coordinates, on the graphics
// mode set now (see graphics/graphics.h).
//
// A solid line in the foreground colour, left out entirely when a
// coordinate lies outside -1023 to 1023; pixels beyond the screen are
// skipped.
void draw_line(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2);
// The same from unrounded pixel coordinates, truncated toward zero.
void draw_line(double x1, double y1, double x2, double y2);
// Text at a text cell; nothing when the row is outside 0..24 or the column
// outside 0..79; cut at the right edge.
void put_chars(std::int64_t row, std::int64_t col, std::string_view text);

// Axes, ticks and labels of the scaled plot.
void draw_axes(const PixelMapping& map, const MonoAxis& time, const MonoAxis& value);

// The whole program on the current console, in the current directory.
void run_trcmono();

}  // namespace plotter::mono
