// Reading a picture's pixels back, for the report tests: a PNG decoded by
// cairo, and whether a pixel shows a given colour, drawn full or blended
// into the white background by antialiasing.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "report/picture.h"

namespace report_test {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row after row
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
};

inline Image decode_png(const std::string& bytes) {
  struct Reader {
    const std::string& data;
    std::size_t pos = 0;
  } reader{bytes};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(
      [](void* closure, unsigned char* out, unsigned int length) {
        auto* r = static_cast<Reader*>(closure);
        if (r->pos + length > r->data.size()) return CAIRO_STATUS_READ_ERROR;
        std::copy_n(r->data.data() + r->pos, length, out);
        r->pos += length;
        return CAIRO_STATUS_SUCCESS;
      },
      &reader);
  Image img;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    img.width = cairo_image_surface_get_width(s);
    img.height = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(data + y * stride + 4 * x);
        img.rgb.push_back(p & 0xFFFFFF);
      }
  }
  cairo_surface_destroy(s);
  return img;
}

// How much of `colour` the pixel shows over white (0 none, 1 full), or -1
// when it is no blend of the two (another colour, a grey of the grid).
inline double share_of(std::uint32_t pixel, std::uint32_t colour) {
  double num = 0, den = 0, c[3], p[3];
  for (int i = 0; i < 3; ++i) {
    c[i] = ((colour >> (16 - 8 * i)) & 0xFF) - 255.0;
    p[i] = ((pixel >> (16 - 8 * i)) & 0xFF) - 255.0;
    num += c[i] * p[i];
    den += c[i] * c[i];
  }
  const double a = num / den;
  double residual = 0;
  for (int i = 0; i < 3; ++i) residual = std::max(residual, std::fabs(p[i] - a * c[i]));
  return residual < 12 ? a : -1;
}

// Whether a pixel within `radius` of (x, y) shows at least half of `colour`.
inline bool shows_near(const Image& img, double x, double y, std::uint32_t colour, int radius = 2) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx) {
      const int px = static_cast<int>(std::lround(x)) + dx, py = static_cast<int>(std::lround(y)) + dy;
      if (px >= 0 && py >= 0 && px < img.width && py < img.height && share_of(img.at(px, py), colour) > 0.5)
        return true;
    }
  return false;
}

// The picture's pixels show each curve where its data put it (at three in
// four of its points inside the frame, or near them, the gaps of its dash
// pattern allowed for), in the colour the legend gives it; and outside the
// frame only the legend shows the curves' colours.
inline ::testing::AssertionResult shows_curves(const Image& img, const report::Picture& p, const report::Geometry& g,
                                               const std::vector<std::uint32_t>& colours) {
  if (img.width != p.width || img.height != p.height)
    return ::testing::AssertionFailure() << "a picture of " << img.width << " x " << img.height;
  for (std::size_t c = 0; c < p.curves.size(); ++c) {
    const report::Curve& curve = p.curves[c];
    int inside = 0, shown = 0;
    for (std::size_t k = 0; k < curve.t.size(); ++k) {
      const double x = g.x(curve.t[k]), y = g.y(curve.axis, curve.y[k]);
      if (!g.frame.contains(x, y)) continue;
      ++inside;
      shown += shows_near(img, x, y, colours[c]);
    }
    if (inside < 20 || shown < inside * 3 / 4)
      return ::testing::AssertionFailure() << curve.name << ": shown at " << shown << " of " << inside << " points";
  }
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      if (g.frame.contains(x, y) || g.legend.contains(x, y)) continue;
      for (std::size_t c = 0; c < colours.size(); ++c)
        if (share_of(img.at(x, y), colours[c]) >= 0.3)
          return ::testing::AssertionFailure()
                 << "the colour of " << p.curves[c].name << " outside the frame at " << x << "," << y;
    }
  return ::testing::AssertionSuccess();
}

}  // namespace report_test
