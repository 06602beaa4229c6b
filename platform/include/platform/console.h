// The virtual PC's console: text-mode video memory, keyboard, mouse, speaker.
//
// Everything above the platform layer reaches the screen and the keyboard
// through the one current Console that a program's main (or a test)
// installs with set_console().  Two backends implement it: the terminal
// (terminal_console.h) and, for tests, memory (testing/memory_console.h).
#pragma once

#include <cstdint>

namespace graphics {
class GraphicsDevice;  // graphics/graphics.h
}

namespace platform {

class TerminalPicture;  // terminal_picture.h

// A text cell: code page 437 character byte, then the attribute byte
// (foreground low nibble, background high nibble, bit 7 blink).
struct Cell {
  std::uint8_t ch;
  std::uint8_t attr;
};

inline constexpr int kRows = 25;
inline constexpr int kCols = 80;

// The video state of page 0, exactly what the BIOS keeps.  It lives in
// shared memory so that a parent and its children see the same screen.
struct VideoState {
  std::uint32_t magic;        // kVideoMagic once initialised
  std::uint8_t mode;          // 3 colour text, 7 monochrome text, else graphics
  std::uint8_t cursor_row;    // 0..24
  std::uint8_t cursor_col;    // 0..79
  std::uint8_t cursor_start;  // scan line; bit 5 (0x20) set: cursor off
  std::uint8_t cursor_end;
  std::uint8_t reserved[3];
  Cell cells[kRows][kCols];
};

inline constexpr std::uint32_t kVideoMagic = 0x56494431;  // "VID1"

// Key codes are the BIOS's: scan code * 256 + character code.
using Key = std::uint16_t;

// Mouse driver state in driver units: in text mode x = column * 8,
// y = row * 8; in a graphics mode the pixel of the mode.  `wheel` counts
// the wheel's notches since the last look (negative away from the user),
// as the wheel mice's drivers added it; `presses` the presses of the left
// button since the last look and (press_x, press_y) where the last one
// was, as the driver's button press information tells it, so that a drag
// quicker than the looks still starts where it started.
struct MouseState {
  int buttons = 0;  // bit 0 left, bit 1 right
  int x = 0;
  int y = 0;
  int wheel = 0;
  int presses = 0;
  int press_x = 0;
  int press_y = 0;
};

class Console {
 public:
  virtual ~Console() = default;

  // Video memory of page 0; writes become visible at the next present().
  virtual VideoState& video() = 0;
  // Show the current video memory (the backend keeps its own frame diff).
  virtual void present() = 0;

  // Keyboard BIOS: function 1 (a key waiting, not taken) and function 0
  // (wait for a key and take it).  Both present() first.
  virtual bool key_waiting() = 0;
  virtual Key read_key() = 0;
  // Empty the type-ahead buffer.
  virtual void flush_keys() = 0;

  // Mouse driver: reset (true when a mouse is present), show and hide the
  // pointer, the text pointer masks, and function 3 (buttons, position).
  virtual bool mouse_reset() = 0;
  virtual void mouse_show() = 0;
  virtual void mouse_hide() = 0;
  virtual void mouse_text_pointer(std::uint16_t screen_mask, std::uint16_t cursor_mask) = 0;
  virtual MouseState mouse_state() = 0;

  // The speaker.
  virtual void beep() = 0;

  // Milliseconds on a monotonic clock, and a wait for input of at most
  // `ms` milliseconds (returns early when a key or mouse event arrives).
  virtual std::uint64_t now_ms() = 0;
  virtual void wait_input(int ms) = 0;

  // Called before a child program takes the terminal over and after it
  // has handed it back.
  virtual void suspend() {}
  virtual void resume() {}

  // The graphics side of the display adapter (graphics/graphics.h); none
  // for a console of text only.
  virtual graphics::GraphicsDevice* graphics() { return nullptr; }
  // A terminal shows `picture` in place of the text video memory from the
  // next present() on, until it is given null; false from a console that
  // has no terminal to show it on.
  virtual bool show_picture(TerminalPicture* /*picture*/) { return false; }
  // While on, keys also come from elsewhere (a window), so the end of this
  // console's own input does not end the program.
  virtual void set_input_elsewhere(bool /*on*/) {}
};

// The current console.  Programs and tests install one; console() without
// one installed is a programming error and aborts with a message.
Console& console();
void set_console(Console* c);
bool has_console();

// Video BIOS services on the current console.
void set_video_mode(int mode);  // clears the screen, cursor to 0,0
int video_mode();
void set_cursor_shape(int start, int end);
void set_cursor(int row, int col);
int cursor_row();
int cursor_col();
Cell read_cell(int row, int col);
void write_cell(int row, int col, Cell c);
// Scroll rows top..bottom, columns left..right up (lines > 0) or down
// (lines < 0); lines == 0 or |lines| > height blanks the whole area.
void scroll_area(int top, int left, int bottom, int right, int lines, std::uint8_t attr);

}  // namespace platform
