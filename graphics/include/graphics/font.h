// The display adapters' character generators: code page 437 glyphs of
// 8 pixels width, 16, 14 and 8 rows high.  The tables are made at build
// time from the Debian console fonts Uni2-VGA16, Uni2-VGA14 and Uni2-VGA8
// (tools/psf_to_cpp.cpp), each byte looked up through the font's Unicode
// table by the character the terminal shows it as.
#pragma once

#include <cstdint>

namespace graphics {

struct Font {
  int height;                // rows of one glyph
  const std::uint8_t* rows;  // 256 glyphs of `height` bytes, bit 7 the leftmost pixel

  const std::uint8_t* glyph(std::uint8_t ch) const { return rows + ch * height; }
};

const Font& font_8x16();
const Font& font_8x14();
const Font& font_8x8();

}  // namespace graphics
