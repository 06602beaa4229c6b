// The picture of a graphics mode: a plain value of width x height pixels,
// one byte each (a palette index), and a palette of 16 colours, with the
// drawing operations on it.  Nothing here shows anything; presenting a
// framebuffer is the presenters' business (graphics_console.h).
//
// Coordinates: x from the left, y from the top, both from 0.  A viewport
// is a rectangle of the framebuffer (inclusive corners); drawing takes
// coordinates relative to its top left corner and, with clipping on,
// sets no pixel outside it.  Pixels outside the framebuffer are never set.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "graphics/font.h"

namespace graphics {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A colour of the VGA's digital-to-analogue converter, 0..63 each.
constexpr Rgb rgb_from_dac(int r, int g, int b) {
  auto widen = [](int v) { return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 63 ? 255 : (v * 255 + 31) / 63); };
  return Rgb{widen(r), widen(g), widen(b)};
}

// The EGA's 16 default colours (1 blue, 2 green, 3 cyan, ... 15 white).
extern const std::array<Rgb, 16> kEgaPalette;

struct Framebuffer {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // row after row
  std::array<Rgb, 16> palette{};

  Framebuffer() = default;
  Framebuffer(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  Rgb colour_at(int x, int y) const { return palette[at(x, y) & 15]; }
};

struct Viewport {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool clip = true;
};

// The whole framebuffer as a viewport.
inline Viewport full_viewport(const Framebuffer& fb) { return Viewport{0, 0, fb.width - 1, fb.height - 1, true}; }

// Fills the rectangle (absolute, inclusive corners, cut to the framebuffer).
void fill_rect(Framebuffer& fb, int left, int top, int right, int bottom, std::uint8_t colour);

// One pixel at viewport coordinates.
void plot_pixel(Framebuffer& fb, const Viewport& vp, int x, int y, std::uint8_t colour);

// A line from (x1, y1) to (x2, y2), both ends included, in viewport
// coordinates.  Pixel k of the line (k = 0 at the first end) is set when
// bit 15 - (k mod 16) of `pattern` is 1, so the pattern is read from its
// most significant bit and starts again with every line; clipped pixels
// keep their place in the pattern.  Along the longer axis every step
// moves one pixel; the other coordinate is the nearest one to the exact
// line (halves away from the first end).
void draw_line(Framebuffer& fb, const Viewport& vp, int x1, int y1, int x2, int y2, std::uint8_t colour,
               std::uint16_t pattern = 0xFFFF);

// Glyph `ch` of `font` with its top left pixel at (x, y) absolute, in a
// cell `cell_width` pixels wide: set bits in `colour`, the rest in colour
// 0.  A cell of 9 pixels repeats the 8th column for the line-drawing
// characters 0xC0..0xDF and is blank there for the others, as the 9-dot
// text of the monochrome adapters was.
void draw_glyph(Framebuffer& fb, const Font& font, int cell_width, int x, int y, std::uint8_t ch, std::uint8_t colour);

}  // namespace graphics
