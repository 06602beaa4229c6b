// A picture that a terminal shows in place of the text screen while a
// graphics mode is set (graphics/graphics_console.h makes one,
// terminal_console.h shows it), and what the terminal says it can show besides text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace graphics {
struct GraphicsFrame;  // graphics/graphics.h
}

namespace platform {

// What the terminal answered to the graphics query, and what its
// environment says (the colour depth).
struct TerminalGraphics {
  bool sixel = false;      // primary device attributes include 4
  bool kitty = false;      // the kitty graphics query was answered OK
  bool truecolor = false;  // COLORTERM says truecolor or 24bit
};

struct TerminalGeometry {
  int rows = 0;
  int cols = 0;
  int pixel_width = 0;  // 0 when the terminal does not say
  int pixel_height = 0;
  friend bool operator==(const TerminalGeometry&, const TerminalGeometry&) = default;
};

class TerminalPicture {
 public:
  virtual ~TerminalPicture() = default;
  // The frame to show; null shows nothing.
  virtual void set_frame(const graphics::GraphicsFrame* frame) = 0;
  // Output that brings the terminal from what this picture last wrote to
  // the frame as it is now; with `full`, the terminal's contents are
  // unknown and everything is written.  Empty when nothing changed.
  virtual std::string render(const TerminalGeometry& geometry, const TerminalGraphics& caps, bool full) = 0;
  // Output that takes the picture off the terminal (images a terminal
  // keeps apart from its text).
  virtual std::string remove() { return {}; }
  // The frame's pixel under terminal cell (row, col), from 0, as the last
  // render laid the picture out (a cell beyond it: the nearest edge);
  // false before a render.
  virtual bool pixel_at(int /*row*/, int /*col*/, int& /*x*/, int& /*y*/) const { return false; }
};

// Sent once before the first picture: the kitty graphics query, then the
// primary device attributes request, which every terminal answers, so
// its answer ends the wait for both.
inline constexpr char kGraphicsQuery[] = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\\x1b[c";

// The terminal's answers to kGraphicsQuery in the bytes read so far.
struct GraphicsReplies {
  bool complete = false;  // the device attributes answer has come
  bool sixel = false;
  bool kitty = false;
  std::string other;    // bytes that are no answer (typed keys), in order
  std::string pending;  // an answer cut at the end of the bytes
};
GraphicsReplies parse_graphics_replies(std::string_view bytes);

}  // namespace platform
