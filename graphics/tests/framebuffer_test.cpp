// Pixels of the framebuffer: lines, patterns, clipping and glyphs.
#include "graphics/framebuffer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "graphics/box_drawing.h"
#include "platform/cp437.h"

namespace graphics {
namespace {

using Pixel = std::pair<int, int>;

// Collects the coordinates of pixels with a nonzero colour index. Colour 0 can't be told from
// background, so the tests draw with other colours.
std::set<Pixel> set_pixels(const Framebuffer& fb) {
  std::set<Pixel> out;
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x)
      if (fb.at(x, y)) out.insert({x, y});
  return out;
}

TEST(Lines, EveryOctantStepsAlongItsLongerAxisAndRoundsTheOther) {
  // From the first end, 4 steps along the longer axis and 2 along the
  // other: offsets (k, round(k / 2) with halves away from the start).
  const int along[5] = {0, 1, 2, 3, 4}, across[5] = {0, 1, 1, 2, 2};
  // Signs of the two directions, and whether y is the longer axis.
  struct Octant {
    int sx, sy;
    bool steep;
  };
  const Octant octants[8] = {{1, 1, false},   {1, 1, true},   {-1, 1, true}, {-1, 1, false},
                             {-1, -1, false}, {-1, -1, true}, {1, -1, true}, {1, -1, false}};
  for (const Octant& o : octants) {
    Framebuffer fb(40, 40);
    // The longer axis gets 4 steps and the shorter 2. By draw_line's formula, step 1 gives (2*1*2
    // + 4) / 8 = 1 and step 3 gives (2*3*2 + 4) / 8 = 2, as listed in across.
    const int x2 = 20 + o.sx * (o.steep ? 2 : 4), y2 = 20 + o.sy * (o.steep ? 4 : 2);
    draw_line(fb, full_viewport(fb), 20, 20, x2, y2, 1);
    std::set<Pixel> want;
    for (int k = 0; k < 5; ++k) {
      const int dx = o.steep ? across[k] : along[k], dy = o.steep ? along[k] : across[k];
      want.insert({20 + o.sx * dx, 20 + o.sy * dy});
    }
    EXPECT_EQ(set_pixels(fb), want) << "to (" << x2 << ", " << y2 << ")";
  }
}

TEST(Lines, LongLinesStayWithinHalfAPixelOfTheExactLine) {
  // Covers both diagonals, nearly level and nearly upright lines, and a single point. For the
  // point dx and dy are both 0, so only the pixel count and the ends are checked.
  const int ends[][4] = {{0, 0, 639, 479},   {639, 0, 0, 479}, {5, 400, 600, 3},   {320, 0, 321, 479},
                         {0, 240, 639, 241}, {17, 17, 17, 17}, {600, 100, 10, 101}};
  for (const auto& e : ends) {
    Framebuffer fb(640, 480);
    draw_line(fb, full_viewport(fb), e[0], e[1], e[2], e[3], 1);
    const int dx = e[2] - e[0], dy = e[3] - e[1];
    const int steps = std::max(std::abs(dx), std::abs(dy));
    const auto got = set_pixels(fb);
    // One pixel per step plus the starting one: 640 for the line from (0, 0) to (639, 479). Fewer
    // would mean a gap, more a doubled step.
    EXPECT_EQ(got.size(), static_cast<std::size_t>(steps + 1)) << e[0] << "," << e[1] << " " << e[2] << "," << e[3];
    EXPECT_TRUE(got.count({e[0], e[1]}) && got.count({e[2], e[3]}));
    for (const Pixel& p : got) {
      // Distance along the shorter axis from the exact line.
      if (std::abs(dx) >= std::abs(dy) && dx != 0) {
        const double exact = e[1] + static_cast<double>(dy) * (p.first - e[0]) / dx;
        // Half a pixel is the most that rounding may move a point. The 1e-9 absorbs floating-point
        // error in exact.
        EXPECT_LE(std::abs(p.second - exact), 0.5 + 1e-9);
      } else if (dy != 0) {
        const double exact = e[0] + static_cast<double>(dx) * (p.second - e[1]) / dy;
        EXPECT_LE(std::abs(p.first - exact), 0.5 + 1e-9);
      }
    }
  }
}

TEST(Lines, PatternsRunFromTheMostSignificantBitAndRestartWithEachLine) {
  // For 0xA000 only bits 15 and 13 are set, so a line shows steps 0, 2, 16, 18, 32 and 34.
  for (std::uint16_t pattern : {0x3030, 0xFC66, 0xFF0A, 0xFF04, 0xFFA0, 0xFA00, 0xA000, 0xFFFF}) {
    Framebuffer fb(100, 10);
    // Two lines of 40 pixels; the second starts where the first ended.
    draw_line(fb, full_viewport(fb), 0, 2, 39, 2, 1, pattern);
    // Had the pattern carried on from the 40 pixels above, this line would begin at bit 7, since
    // 40 % 16 = 8. It must begin at bit 15 again.
    draw_line(fb, full_viewport(fb), 5, 6, 44, 6, 1, pattern);
    // A steep line counts its pattern along its rows.
    draw_line(fb, full_viewport(fb), 90, 9, 88, 0, 1, pattern);
    for (int k = 0; k < 40; ++k) {
      const bool on = (pattern >> (15 - k % 16)) & 1;
      EXPECT_EQ(fb.at(k, 2), on ? 1 : 0) << std::hex << pattern << " pixel " << std::dec << k;
      EXPECT_EQ(fb.at(5 + k, 6), on ? 1 : 0) << std::hex << pattern << " second line, pixel " << std::dec << k;
    }
    // The line starts at row 9 and climbs, so step k lies in row 9 - k. Ten steps use bits 15 to
    // 6.
    for (int k = 0; k < 10; ++k) {
      const bool on = (pattern >> (15 - k)) & 1;
      int count = 0;
      // The colour is 1, so the sum over the row is the number of pixels set, and the test needn't
      // know which column the line has reached.
      for (int x = 85; x < 95; ++x) count += fb.at(x, 9 - k);
      EXPECT_EQ(count, on ? 1 : 0) << std::hex << pattern << " steep row " << std::dec << k;
    }
  }
}

TEST(Lines, ZeroPatternDrawsNothingAndAPointIsOnePixel) {
  Framebuffer fb(10, 10);
  draw_line(fb, full_viewport(fb), 1, 1, 8, 8, 1, 0);
  EXPECT_TRUE(set_pixels(fb).empty());
  // A point consists of step 0 alone, which takes the pattern's top bit. 0x8000 has just that bit,
  // so the pixel must appear.
  draw_line(fb, full_viewport(fb), 4, 5, 4, 5, 3, 0x8000);
  EXPECT_EQ(set_pixels(fb), (std::set<Pixel>{{4, 5}}));
  EXPECT_EQ(fb.at(4, 5), 3);
}

// A clipped line sets exactly the pixels of the unclipped line that lie in
// the viewport, with the pattern where it would be without clipping.
TEST(Lines, ClippingAtEachEdgeKeepsThePixelsAndPatternPhaseInside) {
  const Viewport vp{100, 100, 199, 149, true};
  struct Case {
    const char* edge;
    int x1, y1, x2, y2;  // relative to the viewport
  };
  // The first case starts 37 pixels left of the viewport, so its first visible step is 37 and uses
  // pattern bit 15 - 37 % 16 = 10. A clipped line that restarted its pattern at the edge would
  // fail here. The last case has only negative x, so nothing may be drawn.
  const Case cases[] = {
      {"left", -37, 10, 50, 30},
      {"right", 50, 20, 160, 45},
      {"top", 30, -41, 60, 40},
      {"bottom", 20, 30, 90, 97},
      {"corner to corner", -50, -50, 150, 100},
      {"steep through top and bottom", 40, -80, 47, 120},
      {"outside entirely", -20, -30, -5, 60},
  };
  for (const Case& c : cases) {
    for (std::uint16_t pattern : {0xFFFF, 0xFC66, 0xA000}) {
      Framebuffer clipped(400, 300), whole(400, 300);
      draw_line(clipped, vp, c.x1, c.y1, c.x2, c.y2, 1, pattern);
      // The same origin with clipping off. The framebuffer is large enough to hold every case
      // whole, so this is the complete line to compare with.
      draw_line(whole, Viewport{100, 100, 199, 149, false}, c.x1, c.y1, c.x2, c.y2, 1, pattern);
      std::set<Pixel> want;
      for (const Pixel& p : set_pixels(whole))
        if (p.first >= 100 && p.first <= 199 && p.second >= 100 && p.second <= 149) want.insert(p);
      EXPECT_EQ(set_pixels(clipped), want) << c.edge << " pattern " << std::hex << pattern;
    }
  }
}

// The first two lines span 4000000000 steps, more than a 32-bit int holds. They check that
// differences are taken in a wider type and that the visible steps are computed rather than
// reached by walking.
TEST(Lines, FarOutsideCoordinatesDrawOnlyWhatCrossesTheViewport) {
  Framebuffer fb(64, 64);
  const Viewport vp{0, 0, 63, 63, true};
  draw_line(fb, vp, -2000000000, 10, 2000000000, 10, 1);
  draw_line(fb, vp, -2000000000, -2000000000, 2000000000, 2000000000, 1);
  // Starts at x = 2000000000 and moves further right, so it must add no pixel.
  draw_line(fb, vp, 2000000000, -2000000000, 2100000000, 2000000000, 1);
  const auto got = set_pixels(fb);
  for (int x = 0; x < 64; ++x) {
    EXPECT_TRUE(got.count({x, 10})) << x;
    EXPECT_TRUE(got.count({x, x})) << x;
  }
  // The level line and the diagonal have 64 pixels each and share (10, 10), so 64 + 64 - 1 remain.
  EXPECT_EQ(got.size(), 127u);
}

TEST(Viewport, CoordinatesAreRelativeAndClippingCanBeOff) {
  Framebuffer fb(50, 50);
  plot_pixel(fb, Viewport{10, 20, 19, 29, true}, 0, 0, 1);
  // x = 10 + 10 = 20 is one past the right edge 19, as the edges are inclusive.
  plot_pixel(fb, Viewport{10, 20, 19, 29, true}, 10, 0, 1);  // outside: clipped
  plot_pixel(fb, Viewport{10, 20, 19, 29, false}, 15, 3, 2);
  // Even with clipping off the framebuffer is the limit: 10 + 45 = 55 lies beyond its 50 columns.
  plot_pixel(fb, Viewport{10, 20, 19, 29, false}, 45, 0, 2);  // outside the framebuffer
  EXPECT_EQ(fb.at(10, 20), 1);
  EXPECT_EQ(fb.at(20, 20), 0);
  EXPECT_EQ(fb.at(25, 23), 2);
  EXPECT_EQ(set_pixels(fb).size(), 2u);
}

// --- Glyphs against the console fonts themselves ----------------------------

struct PsfGlyphs {
  // Stays 0 when the file can't be read, which the height check in the test then reports.
  int height = 0;
  // One byte per row and height bytes per glyph, so row r of glyph g is at g * height + r.
  std::vector<std::uint8_t> glyphs;
  // Maps a Unicode value to the number of the glyph that draws it.
  std::map<std::uint16_t, int> index;
};

// Reads a PSF version 1 font: a 4-byte header, the bitmaps, then for each glyph a list of the
// Unicode values it stands for. A file that can't be opened or has another signature gives an
// empty result.
PsfGlyphs read_psf1(const std::string& path) {
  PsfGlyphs f;
  gzFile gz = gzopen(path.c_str(), "rb");
  if (!gz) return f;
  std::vector<std::uint8_t> d;
  std::uint8_t buf[4096];
  int n;
  while ((n = gzread(gz, buf, sizeof buf)) > 0) d.insert(d.end(), buf, buf + n);
  gzclose(gz);
  if (d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) return f;
  f.height = d[3];
  // Bit 0 of the mode byte selects 512 glyphs instead of 256.
  const int count = (d[2] & 1) ? 512 : 256;
  f.glyphs.assign(d.begin() + 4, d.begin() + 4 + count * f.height);
  std::size_t at = 4 + static_cast<std::size_t>(count) * f.height;
  for (int g = 0; g < count; ++g) {
    bool seq = false;
    // Two bytes are read at a time, so a table that ends early stops the loop instead of reading
    // past the data.
    while (at + 1 < d.size()) {
      const std::uint16_t u = static_cast<std::uint16_t>(d[at] | d[at + 1] << 8);
      at += 2;
      if (u == 0xFFFF) break;
      // 0xFFFE introduces sequences of several characters. These don't name the glyph by a single
      // value, so the rest of this glyph's list is skipped up to 0xFFFF.
      if (u == 0xFFFE) seq = true;
      // emplace keeps the first glyph when a value is listed more than once.
      if (!seq && u != 0xFFFE) f.index.emplace(u, g);
    }
  }
  return f;
}

TEST(Glyphs, EachFontDrawsTheConsoleFontsBitmapAtACell) {
  struct Case {
    const char* file;
    const Font* font;
    int cell_width;
  };
  // The 14-row font appears twice because it is also drawn in 9-pixel cells, where the ninth
  // column has a rule of its own.
  const Case cases[] = {{"Uni2-VGA16.psf.gz", &font_8x16(), 8},
                        {"Uni2-VGA14.psf.gz", &font_8x14(), 8},
                        {"Uni2-VGA8.psf.gz", &font_8x8(), 8},
                        {"Uni2-VGA14.psf.gz", &font_8x14(), 9}};
  for (const Case& c : cases) {
    const PsfGlyphs psf = read_psf1(std::string(SURGE_FONT_DIR) + "/" + c.file);
    ASSERT_EQ(psf.height, c.font->height) << c.file;
    // 0xDA, 0xC4 and 0xDB lie in the range whose ninth column repeats the eighth; the others lie
    // outside it, so both outcomes are tested.
    for (std::uint8_t ch : {std::uint8_t{'A'}, std::uint8_t{'g'}, std::uint8_t{0xE6}, std::uint8_t{0xDA},
                            std::uint8_t{0xC4}, std::uint8_t{0xDB}, std::uint8_t{0xB0}}) {
      // The font file is indexed by Unicode, so the code page 437 byte is translated before the
      // lookup.
      const auto it = psf.index.find(static_cast<std::uint16_t>(platform::cp437::kToUnicode[ch]));
      ASSERT_NE(it, psf.index.end()) << c.file << " " << int(ch);
      Framebuffer fb(200, 100);
      // With 5 as the old content, a background pixel that was skipped would differ from one
      // painted 0.
      fb.pixels.assign(fb.pixels.size(), 5);  // glyphs paint their whole cell
      const int x = 3 * c.cell_width, y = 2 * c.font->height;
      draw_glyph(fb, *c.font, c.cell_width, x, y, ch, 9);
      for (int r = 0; r < c.font->height; ++r) {
        const std::uint8_t bits = psf.glyphs[static_cast<std::size_t>(it->second) * psf.height + r];
        for (int col = 0; col < 8; ++col)
          EXPECT_EQ(fb.at(x + col, y + r), (bits >> (7 - col)) & 1 ? 9 : 0)
              << c.file << " char " << int(ch) << " row " << r << " col " << col;
        if (c.cell_width == 9) {
          const bool repeat = ch >= 0xC0 && ch <= 0xDF;
          EXPECT_EQ(fb.at(x + 8, y + r), repeat && (bits & 1) ? 9 : 0) << "ninth column of " << int(ch);
        }
      }
      // The pixels just left and right of the cell must keep their 5, which shows that the glyph
      // stays within its width.
      EXPECT_EQ(fb.at(x - 1, y), 5);
      EXPECT_EQ(fb.at(x + c.cell_width, y), 5);
    }
  }
}

// Uni2-VGA16 lacks the half blocks and the PC's symbols; they come from
// the 14-row font, scaled.
TEST(Glyphs, WhatTheLargeFontLacksIsScaledFromTheOthers) {
  const std::uint8_t* lower = font_8x16().glyph(0xDC);
  const std::uint8_t* left = font_8x16().glyph(0xDD);
  for (int r = 0; r < 16; ++r) {
    // The lower half block must fill exactly 8 of the 16 rows, even though its source has 14.
    EXPECT_EQ(lower[r], r < 8 ? 0x00 : 0xFF) << r;
    EXPECT_EQ(left[r], 0xF0) << r;
  }
  // The exact shape after scaling isn't fixed here. bits counts rows that aren't blank, and at
  // least four are required, so a missing glyph fails.
  for (std::uint8_t ch : {0x01, 0x02, 0x03, 0x0E, 0x10, 0x11, 0x7F, 0xB2}) {
    int bits = 0;
    for (int r = 0; r < 16; ++r) bits += font_8x16().glyph(ch)[r] != 0;
    EXPECT_GT(bits, 3) << int(ch);
  }
}

// The lines a glyph shows at the edges of its cell: the runs of set pixels
// along its top row, bottom row, left column and right column.
struct EdgeRuns {
  // Each pair holds the first and last position of a run, both inclusive.
  std::vector<std::pair<int, int>> up, down, left, right;
};
// Positions 1, 2 and 4 lit give (1, 2) and (4, 4): a position next to the last run extends it, any
// other starts a new one.
std::vector<std::pair<int, int>> runs(const std::vector<bool>& lit) {
  std::vector<std::pair<int, int>> out;
  for (int i = 0; i < static_cast<int>(lit.size()); ++i)
    if (lit[static_cast<std::size_t>(i)]) {
      if (!out.empty() && out.back().second == i - 1)
        out.back().second = i;
      else
        out.push_back({i, i});
    }
  return out;
}
// Looks at the 8 columns stored in the font, not at the ninth column that draw_glyph may add. A
// corner pixel counts for both its row and its column.
EdgeRuns edges(const Font& f, std::uint8_t ch) {
  const std::uint8_t* g = f.glyph(ch);
  auto row = [&](int r) {
    std::vector<bool> lit;
    for (int x = 0; x < 8; ++x) lit.push_back((g[r] >> (7 - x)) & 1);
    return runs(lit);
  };
  auto column = [&](int x) {
    std::vector<bool> lit;
    for (int r = 0; r < f.height; ++r) lit.push_back((g[r] >> (7 - x)) & 1);
    return runs(lit);
  };
  return {row(0), row(f.height - 1), column(0), column(7)};
}

// Every box-drawing character shows its lines at the edges where they
// leave the cell, at the places of the single lines of ─ and │ and of the
// double lines of ═ and ║, so that neighbours join; and each one with a
// double line differs from its single-line twin exactly there: two lines
// where the twin has one.
TEST(Glyphs, DoubleLinesAreDrawnDoubleInEverySize) {
  for (const Font* f : {&font_8x16(), &font_8x14(), &font_8x8()}) {
    SCOPED_TRACE(std::to_string(f->height) + " rows");
    // The four plain lines are the yardstick: where they meet the cell's edge is where every other
    // box character must meet it.
    const EdgeRuns single_h = edges(*f, 0xC4), single_v = edges(*f, 0xB3);
    const EdgeRuns double_h = edges(*f, 0xCD), double_v = edges(*f, 0xBA);
    // The comparisons below mean something only if a single line gives one run and a double line
    // two, so this is established first.
    ASSERT_EQ(single_h.left.size(), 1u);
    ASSERT_EQ(single_v.up.size(), 1u);
    ASSERT_EQ(double_h.left.size(), 2u);
    ASSERT_EQ(double_v.up.size(), 2u);
    // Gives the runs expected on one side: none without an arm, otherwise those of the single or
    // double plain line. Here twin stands for the double line's runs.
    auto want = [](BoxLine l, const std::vector<std::pair<int, int>>& single,
                   const std::vector<std::pair<int, int>>& twin) {
      return l == BoxLine::kNone ? std::vector<std::pair<int, int>>{} : l == BoxLine::kSingle ? single : twin;
    };
    for (int c = kFirstBoxCharacter; c <= kLastBoxCharacter; ++c) {
      const std::uint8_t ch = static_cast<std::uint8_t>(c);
      SCOPED_TRACE("character " + std::to_string(c));
      const BoxArms a = box_arms(ch);
      const EdgeRuns e = edges(*f, ch);
      EXPECT_EQ(e.up, want(a.up, single_v.up, double_v.up));
      EXPECT_EQ(e.down, want(a.down, single_v.down, double_v.down));
      EXPECT_EQ(e.left, want(a.left, single_h.left, double_h.left));
      EXPECT_EQ(e.right, want(a.right, single_h.right, double_h.right));
      // Characters without a double line have no twin to compare with.
      if (!has_double_line(ch)) continue;
      const std::uint8_t twin = single_line_twin(ch);
      ASSERT_NE(twin, ch);
      const EdgeRuns t = edges(*f, twin);
      // These three arrays list the sides in the same order, so one index picks the arm, the
      // character's edge and its twin's edge.
      const BoxLine lines[] = {a.up, a.down, a.left, a.right};
      const std::vector<std::pair<int, int>>* mine[] = {&e.up, &e.down, &e.left, &e.right};
      const std::vector<std::pair<int, int>>* theirs[] = {&t.up, &t.down, &t.left, &t.right};
      for (int side = 0; side < 4; ++side) {
        // The twin has an arm wherever the character has one, but always as one line.
        EXPECT_EQ(theirs[side]->size(), lines[side] == BoxLine::kNone ? 0u : 1u) << "side " << side;
        if (lines[side] == BoxLine::kDouble) EXPECT_EQ(mine[side]->size(), 2u) << "side " << side;
        if (lines[side] == BoxLine::kSingle) EXPECT_EQ(*mine[side], *theirs[side]) << "side " << side;
      }
      // Compares whole bitmaps, so the two must also differ as glyphs.
      EXPECT_FALSE(std::equal(f->glyph(ch), f->glyph(ch) + f->height, f->glyph(twin)));
    }
  }
}

TEST(Glyphs, CutAtTheFramebufferEdge) {
  Framebuffer fb(720, 348);
  // The cell spans columns 711 to 719, the last ones of the screen, and rows 336 to 349, of which
  // 348 and 349 don't exist. Those rows must be skipped, as writing them would run past the end of
  // the pixels.
  draw_glyph(fb, font_8x14(), 9, 711, 336, 0xDB, 1);  // the full block, 2 rows past the bottom
  EXPECT_EQ(fb.at(711, 347), 1);
  EXPECT_EQ(fb.at(718, 336), 1);
}

}  // namespace
}  // namespace graphics
