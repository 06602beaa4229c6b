// The graphics side of the virtual PC's display adapter.
//
// A program switches to a graphics mode, draws, waits for keys through the
// current console as in text mode, and switches back:
//
//     if (graphics::set_graphics_mode(graphics::GraphicsMode::kVga2)) {
//       graphics::set_palette(1, graphics::rgb_from_dac(63, 63, 63));
//       graphics::set_viewport(64, 40, 638, 423);
//       graphics::draw_line(0, 0, 574, 383, 1, 0x3030);
//       graphics::draw_text(29, 0, "F1:Help", 1);
//       platform::console().read_key();
//       graphics::return_to_text_mode();
//     }
//
// Which modes a switch accepts follows the adapter of the run (the
// SURGE_ADAPTER setting, read by the program's console).  A refused switch
// is an ordinary answer and changes nothing.  While a graphics mode is
// set, the text video memory keeps what it held (its mode byte says the
// graphics mode) and the text that a program draws goes into the
// framebuffer; return_to_text_mode() puts the text screen, cursor and mode
// back exactly as they were before the switch.
//
// All rows, columns and pixel coordinates count from 0.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/framebuffer.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace graphics {

enum class GraphicsMode : std::uint8_t {
  kHercules,  // Hercules 720 x 348 monochrome
  kVga2,      // VGA 640 x 480 two colours
  kEga16,     // EGA 640 x 350 sixteen colours
  kCga2,      // CGA 640 x 200 two colours
  kVga16,     // VGA 640 x 480 sixteen colours
};

struct ModeInfo {
  GraphicsMode mode;
  const char* name;
  int width;  // pixels
  int height;
  int colours;    // 2 or 16
  int text_rows;  // the text grid over the picture
  int text_cols;
  int cell_width;  // pixels of one character cell
  int cell_height;
  const Font* font;
  std::uint8_t video_mode;  // the mode byte of the video memory meanwhile
};

const ModeInfo& mode_info(GraphicsMode mode);

// The display adapter: which graphics modes it can set.
enum class Adapter : std::uint8_t { kVga, kEga, kCga, kHercules, kNone, kVga16 };

// vga (default), vga16, ega, cga, hercules, none
inline constexpr const char* kAdapterVariable = "SURGE_ADAPTER";

// vga accepts VGA two-colour, EGA and CGA; vga16 the same and the VGA's
// sixteen colours at 640 x 480, which plain vga refuses, so that the
// plotters keep the two-colour picture by default; ega accepts EGA and
// CGA; cga only CGA; hercules only Hercules; none nothing.
bool adapter_accepts(Adapter adapter, GraphicsMode mode);
// The adapter a setting names (case ignored); false when it names none.
bool parse_adapter(std::string_view name, Adapter& out);
const char* adapter_name(Adapter adapter);

// One character cell of the text drawn over the picture, as the terminal
// presentation shows it (as a character) and the others ignore it.
struct TextMark {
  std::uint8_t ch = ' ';
  std::uint8_t colour = 0;
  bool used = false;
};

// What presenters see of a graphics mode.
struct GraphicsFrame {
  const ModeInfo* info = nullptr;
  Framebuffer pixels;
  std::vector<TextMark> text;  // info->text_rows rows of info->text_cols
  std::uint64_t version = 0;   // changes with every drawing operation

  const TextMark& mark(int row, int col) const { return text[static_cast<std::size_t>(row) * info->text_cols + col]; }
};

// The adapter and its framebuffer: pure state, presented by others.
class GraphicsDevice {
 public:
  explicit GraphicsDevice(Adapter adapter = Adapter::kVga) : adapter_(adapter) {}

  Adapter adapter() const { return adapter_; }
  // Sets `mode` if the adapter accepts it: the framebuffer cleared, the
  // mode's default palette, the whole screen as viewport.  `text` is
  // saved (and its mode byte set) to be given back by leave().
  bool enter(GraphicsMode mode, platform::VideoState& text);
  // Back to the text screen saved by enter().
  void leave(platform::VideoState& text);
  // The program left graphics through the video BIOS (a text mode set):
  // the graphics state ends without giving the old text back.
  void drop() { active_ = false; }
  bool active() const { return active_; }
  const GraphicsFrame& frame() const { return frame_; }
  const Viewport& viewport() const { return viewport_; }
  platform::Key close_key() const { return close_key_; }
  void set_close_key(platform::Key key) { close_key_ = key; }

  void clear();
  void set_palette(int index, Rgb colour);
  void set_viewport(int left, int top, int right, int bottom, bool clip);
  void clear_viewport();
  void put_pixel(int x, int y, int colour);
  int get_pixel(int x, int y) const;
  void line(int x1, int y1, int x2, int y2, int colour, std::uint16_t pattern);
  void text(int row, int col, std::string_view bytes, int colour);

 private:
  std::uint8_t colour_of(int c) const { return static_cast<std::uint8_t>(c & (frame_.info->colours - 1)); }
  void unmark(int left, int top, int right, int bottom);

  Adapter adapter_;
  bool active_ = false;
  GraphicsFrame frame_;
  Viewport viewport_;
  platform::VideoState saved_{};
  platform::Key close_key_ = platform::keys::kEsc;
};

// --- The program's side, on the current console -----------------------
//
// A console without graphics (a text program's, a plain memory console)
// refuses every mode; outside a graphics mode the drawing calls do nothing.

bool set_graphics_mode(GraphicsMode mode);
void return_to_text_mode();
bool in_graphics_mode();
// The adapter of the current console; kNone for a console without graphics.
Adapter current_adapter();
// The mode set now; only meaningful in a graphics mode.
const ModeInfo& current_graphics_mode();

// Clears the whole screen to colour 0 and forgets the text over it.
void clear_graphics();
// Palette entry `index` (0..15) of the mode.
void set_palette(int index, Rgb colour);
// Later drawing is relative to (left, top) and, with `clip`, kept inside
// the rectangle; clear_viewport() fills it with colour 0.
void set_viewport(int left, int top, int right, int bottom, bool clip = true);
void clear_viewport();
void put_pixel(int x, int y, int colour);
int get_pixel(int x, int y);
// Colours are masked to the mode's (colour 3 is 1 in a two-colour mode).
void draw_line(int x1, int y1, int x2, int y2, int colour, std::uint16_t pattern = 0xFFFF);
// Code page 437 text at a cell of the mode's text grid, each character
// cell drawn whole (the glyph in `colour` on colour 0), cut at the right
// edge; a row outside the grid draws nothing.
void draw_text(int row, int col, std::string_view text, int colour);

// The key that a window's close button gives the program: the key that
// ends it (Esc unless the program says otherwise).
void set_close_key(platform::Key key);

}  // namespace graphics
