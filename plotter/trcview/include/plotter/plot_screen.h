// The screen of trcview: the display mode it found, text at the cells of
// that mode (over the graphics, or on the text screen when no graphics
// mode could be set), the key bar, the exit prompt, the error box.
//
// Rows and columns here count from 1, as the plot's layout is given:
// rows 1 to R (R the text rows of the mode), columns 1 to 80.
#pragma once

#include <string>
#include <string_view>

#include "graphics/graphics.h"
#include "platform/keys.h"

namespace plotter {

// One display mode of the plotter: its text rows R, the largest pixel
// column XM and row YM, and the colours of the grid and frame, of curve 1
// (and 8, 15, ...) and of the other curves; a mode of many colours gives
// each of the seven line styles a colour of its own instead (by k mod 7,
// as the patterns).
struct ScreenGeometry {
  const char* name;
  bool graphics;                // false: the character plot on the text screen
  graphics::GraphicsMode mode;  // when graphics
  int rows;
  int xm;
  int ym;
  int grid_colour;
  int curve1_colour;
  int other_colour;
  const int* style_colours = nullptr;  // 7 colours by k mod 7, or none
};

// Hercules, VGA, EGA, CGA (the order in which they are tried), then text.
inline constexpr ScreenGeometry kGeometries[] = {
    {"Hercules", true, graphics::GraphicsMode::kHercules, 25, 719, 347, 1, 1, 1},
    {"VGA", true, graphics::GraphicsMode::kVga2, 30, 639, 479, 1, 1, 1},
    {"EGA", true, graphics::GraphicsMode::kEga16, 25, 639, 349, 1, 2, 3},
    {"CGA", true, graphics::GraphicsMode::kCga2, 25, 639, 199, 1, 1, 1},
    {"text", false, graphics::GraphicsMode::kVga2, 25, 0, 0, 0, 0, 0},
};
inline constexpr const ScreenGeometry& kTextGeometry = kGeometries[4];

// The VGA's sixteen colours at 640 x 480 (only an adapter set to vga16
// has it), tried after Hercules and before the two-colour VGA: the
// layout of the VGA with a dim grey grid, a light grey frame, and the
// curves in seven clearly distinct colours (palette entries 2 to 8, set
// by select(): curve 1 yellow, then cyan, magenta, green, orange, blue
// and red), each with its pattern.
inline constexpr int kVga16Grid = 9;
inline constexpr int kVga16StyleColours[7] = {8, 2, 3, 4, 5, 6, 7};
inline constexpr ScreenGeometry kVga16Geometry = {
    "VGA 16", true, graphics::GraphicsMode::kVga16, 30, 639, 479, kVga16Grid, 2, 3, kVga16StyleColours};

// The plot area in pixels (inclusive corners): from column round(8 CS) to
// XM - 1 and from row round(2.5 RS) to round(YM - 3.5 RS), with CS = XM / 80
// and RS = YM / R.  The frame lies one pixel outside it.
struct PlotArea {
  int left, top, right, bottom;
  friend bool operator==(const PlotArea&, const PlotArea&) = default;
};
PlotArea plot_area(const ScreenGeometry& g);

// The text shown in the prompts and the key bar.
inline constexpr std::string_view kKeyBar =
    "F1:Help      F3:Scale      F5:Title      F7:Plotter                     F10:Exit";
inline constexpr char kBlock = '\xDB';  // the cursor of the prompts and dialogs

// The error box's second and third line.
inline constexpr std::string_view kAborted = "          PLOTTING ABORTED           ";
inline constexpr std::string_view kPressAnyKey = "      PRESS ANY KEY TO CONTINUE      ";

// How a dialog of the plot screen ended: done, abandoned at the exit
// prompt (the plot stays as drawn), or with the program to end.
enum class DialogEnd { kDone, kAbandoned, kExit };

// The plot screens read keys by their bytes (platform/keys.h).
using platform::is_extended;
using platform::key_char;
using platform::scan_code;
using platform::keys::kBackspaceChar;
using platform::keys::kEnterChar;
using platform::keys::kEscChar;

class PlotScreen {
 public:
  explicit PlotScreen(const ScreenGeometry& geometry = kTextGeometry) : g_(&geometry) {}

  // Tries the graphics modes in their order; the first that the adapter
  // sets is used (the VGA with colour 1 full white), else the text screen.
  static PlotScreen select();

  const ScreenGeometry& geometry() const { return *g_; }
  int rows() const { return g_->rows; }
  bool graphics() const { return g_->graphics; }
  // Colour of the text over the graphics and of the first point of a curve.
  int foreground() const;

  // `text` from (row, col), cut at column 80; a row outside 1..R is left alone.
  void put(int row, int col, std::string_view text) const;
  // Row R blank (80 blanks) and row R-1 blank from column 1 to 65.
  void clear_prompt_rows() const;
  // The whole screen blank (in graphics, every pixel colour 0).
  void clear() const;
  // Row R: `text` padded with blanks to 80 characters.
  void prompt(std::string_view text) const;

  // The key bar: shown on row R or not.
  bool key_bar_shown() const { return key_bar_; }
  // Clears rows R and R-1, then shows the bar if it was hidden (else it
  // stays hidden).
  void toggle_key_bar();
  // What a dialog does when it starts, so that the bar comes back after it.
  void mark_key_bar_hidden() { key_bar_ = false; }

  // "Exit (y/N)?" on row R; true for y or Y.  Any other key clears the
  // prompt rows and marks the key bar hidden.
  bool exit_prompt();
  // The exit prompt for a dialog abandoned with Escape: kExit or kAbandoned.
  DialogEnd abandon() { return exit_prompt() ? DialogEnd::kExit : DialogEnd::kAbandoned; }

  // The framed box of `message` (37 characters) at row 14, "PLOTTING
  // ABORTED" below it; waits for any key.
  void error_box(std::string_view message) const;

  // The end of the program: the screen cleared, the text screen back in
  // its mode with the whole screen as text area and the cursor shown.
  void finish() const;

 private:
  const ScreenGeometry* g_;
  bool key_bar_ = false;
};

}  // namespace plotter
