// A PNG frame of a plotter (SURGE_PNG_DIR) read back as RGB pixels.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/font.h"
#include "graphics/framebuffer.h"

namespace surge_testing {

struct Picture {
  unsigned width = 0, height = 0;
  std::vector<std::uint8_t> rgb;

  // The pixel at column x, row y counted from the top.
  graphics::Rgb at(int x, int y) const {
    const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return graphics::Rgb{p[0], p[1], p[2]};
  }
  // True when the pixel is not black.
  bool lit(int x, int y) const {
    if (x < 0 || y < 0 || x >= static_cast<int>(width) || y >= static_cast<int>(height)) return false;
    const graphics::Rgb c = at(x, y);
    return c.r | c.g | c.b;
  }
  // The same with the row counted from the bottom, as the monochrome
  // plotter counts it.
  bool lit_from_bottom(int x, int y) const { return lit(x, static_cast<int>(height) - 1 - y); }
};

// The PNG `data` (the bytes of a file); false when it is not one.
inline bool read_png(const std::string& data, Picture& p) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return false;
  image.format = PNG_FORMAT_RGB;
  p.width = image.width;
  p.height = image.height;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr) != 0;
}

// The text drawn at character cells of a frame, read back by its glyphs:
// the characters of row `row`, columns `col` to col + len - 1 (from 0), of
// a text grid of cells `cell_width` x font.height, each the character
// whose glyph gives exactly the cell's lit pixels ('?' where none does; a
// cell of no lit pixel is a blank).
inline std::string text_at(const Picture& p, const graphics::Font& font, int cell_width, int row, int col, int len) {
  std::string out;
  for (int c = col; c < col + len; ++c) {
    const int x0 = c * cell_width, y0 = row * font.height;
    char found = '?';
    for (int ch = 0; ch < 256 && found == '?'; ++ch) {
      const int code = ch == 0 ? ' ' : ch == ' ' ? 0 : ch;  // a blank before the other empty glyphs
      const std::uint8_t* g = font.glyph(static_cast<std::uint8_t>(code));
      bool same = true;
      for (int y = 0; y < font.height && same; ++y)
        for (int x = 0; x < 8 && same; ++x) same = p.lit(x0 + x, y0 + y) == (((g[y] >> (7 - x)) & 1) != 0);
      if (same) found = static_cast<char>(code);
    }
    out.push_back(found);
  }
  return out;
}

}  // namespace surge_testing
