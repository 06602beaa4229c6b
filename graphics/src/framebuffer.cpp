#include "graphics/framebuffer.h"

#include <algorithm>

namespace graphics {

const std::array<Rgb, 16> kEgaPalette = {{
    {0, 0, 0},
    {0, 0, 170},
    {0, 170, 0},
    {0, 170, 170},
    {170, 0, 0},
    {170, 0, 170},
    {170, 85, 0},
    {170, 170, 170},
    {85, 85, 85},
    {85, 85, 255},
    {85, 255, 85},
    {85, 255, 255},
    {255, 85, 85},
    {255, 85, 255},
    {255, 255, 85},
    {255, 255, 255},
}};

namespace {

// The rectangle a viewport's drawing may touch, in absolute pixels.
struct Bounds {
  long long x0, y0, x1, y1;
  bool empty() const { return x0 > x1 || y0 > y1; }
};

Bounds bounds_of(const Framebuffer& fb, const Viewport& vp) {
  Bounds b{0, 0, fb.width - 1LL, fb.height - 1LL};
  if (vp.clip) {
    b.x0 = std::max<long long>(b.x0, vp.left);
    b.y0 = std::max<long long>(b.y0, vp.top);
    b.x1 = std::min<long long>(b.x1, vp.right);
    b.y1 = std::min<long long>(b.y1, vp.bottom);
  }
  return b;
}

long long floor_div(__int128 n, long long d) {  // d > 0
  __int128 q = n / d;
  if (n % d != 0 && n < 0) --q;
  return static_cast<long long>(q);
}

long long ceil_div(__int128 n, long long d) {  // d > 0
  __int128 q = n / d;
  if (n % d != 0 && n > 0) ++q;
  return static_cast<long long>(q);
}

}  // namespace

void fill_rect(Framebuffer& fb, int left, int top, int right, int bottom, std::uint8_t colour) {
  const int x0 = std::max(left, 0), y0 = std::max(top, 0);
  const int x1 = std::min(right, fb.width - 1), y1 = std::min(bottom, fb.height - 1);
  for (int y = y0; y <= y1; ++y)
    std::fill_n(fb.pixels.begin() + static_cast<std::ptrdiff_t>(y) * fb.width + x0, std::max(0, x1 - x0 + 1), colour);
}

void plot_pixel(Framebuffer& fb, const Viewport& vp, int x, int y, std::uint8_t colour) {
  const Bounds b = bounds_of(fb, vp);
  const long long ax = static_cast<long long>(vp.left) + x, ay = static_cast<long long>(vp.top) + y;
  if (ax < b.x0 || ax > b.x1 || ay < b.y0 || ay > b.y1) return;
  fb.pixels[static_cast<std::size_t>(ay) * fb.width + static_cast<std::size_t>(ax)] = colour;
}

// Pixel k of a line whose longer axis runs a steps and the shorter b
// steps (a >= b) is offset floor((2 k b + a) / (2 a)) on the shorter axis.
// The steps k whose pixels lie inside the bounds are found by division on
// both axes, so a line that runs far outside costs nothing for that part.
void draw_line(Framebuffer& fb, const Viewport& vp, int x1, int y1, int x2, int y2, std::uint8_t colour,
               std::uint16_t pattern) {
  const Bounds b = bounds_of(fb, vp);
  if (b.empty() || pattern == 0) return;
  const long long ax1 = static_cast<long long>(vp.left) + x1, ay1 = static_cast<long long>(vp.top) + y1;
  const long long ax2 = static_cast<long long>(vp.left) + x2, ay2 = static_cast<long long>(vp.top) + y2;
  const long long dx = ax2 - ax1, dy = ay2 - ay1;
  const long long adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  const bool x_major = adx >= ady;
  // Major axis: start, sign, length and bounds; likewise the minor one.
  const long long major0 = x_major ? ax1 : ay1, minor0 = x_major ? ay1 : ax1;
  const int smajor = (x_major ? dx : dy) < 0 ? -1 : 1, sminor = (x_major ? dy : dx) < 0 ? -1 : 1;
  const long long a = x_major ? adx : ady, bb = x_major ? ady : adx;
  const long long lo_major = x_major ? b.x0 : b.y0, hi_major = x_major ? b.x1 : b.y1;
  const long long lo_minor = x_major ? b.y0 : b.x0, hi_minor = x_major ? b.y1 : b.x1;

  long long k0 = 0, k1 = a;
  // Major coordinate major0 + smajor * k within [lo, hi].
  if (smajor > 0) {
    k0 = std::max(k0, lo_major - major0);
    k1 = std::min(k1, hi_major - major0);
  } else {
    k0 = std::max(k0, major0 - hi_major);
    k1 = std::min(k1, major0 - lo_major);
  }
  // Minor offset m_k within [mlo, mhi].
  const long long mlo = sminor > 0 ? lo_minor - minor0 : minor0 - hi_minor;
  const long long mhi = sminor > 0 ? hi_minor - minor0 : minor0 - lo_minor;
  if (bb == 0) {
    if (mlo > 0 || mhi < 0) return;
  } else {
    const __int128 twice_a = static_cast<__int128>(2) * a, twice_b = static_cast<__int128>(2) * bb;
    k0 = std::max(k0, ceil_div(twice_a * mlo - a, static_cast<long long>(twice_b)));
    k1 = std::min(k1, ceil_div(twice_a * mhi + a, static_cast<long long>(twice_b)) - 1);
  }
  if (k0 > k1) return;

  // Walk k0..k1 keeping m_k and the remainder of its division.
  long long m = 0, rem = 0;
  const long long two_a = 2 * (a == 0 ? 1 : a);
  if (a > 0) {
    const __int128 num = static_cast<__int128>(2) * k0 * bb + a;
    m = floor_div(num, two_a);
    rem = static_cast<long long>(num - static_cast<__int128>(m) * two_a);
  }
  const long long step = 2 * bb;
  for (long long k = k0; k <= k1; ++k) {
    if ((pattern >> (15 - (k & 15))) & 1) {
      const long long major = major0 + smajor * k, minor = minor0 + sminor * m;
      const long long x = x_major ? major : minor, y = x_major ? minor : major;
      fb.pixels[static_cast<std::size_t>(y) * fb.width + static_cast<std::size_t>(x)] = colour;
    }
    rem += step;
    if (rem >= two_a) {
      rem -= two_a;
      ++m;
    }
  }
}

void draw_glyph(Framebuffer& fb, const Font& font, int cell_width, int x, int y, std::uint8_t ch, std::uint8_t colour) {
  const std::uint8_t* rows = font.glyph(ch);
  const bool line_char = ch >= 0xC0 && ch <= 0xDF;
  for (int r = 0; r < font.height; ++r) {
    const int py = y + r;
    if (py < 0 || py >= fb.height) continue;
    const std::uint8_t bits = rows[r];
    for (int c = 0; c < cell_width; ++c) {
      const int px = x + c;
      if (px < 0 || px >= fb.width) continue;
      bool on = false;
      if (c < 8)
        on = (bits >> (7 - c)) & 1;
      else if (line_char)
        on = bits & 1;
      fb.pixels[static_cast<std::size_t>(py) * fb.width + px] = on ? colour : 0;
    }
  }
}

}  // namespace graphics
