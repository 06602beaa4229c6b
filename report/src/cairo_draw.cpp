// The scene drawn by cairo: PNG and PDF.

#include <cairo-pdf.h>
#include <cairo.h>

#include <cmath>
#include <memory>

#include "scene.h"

namespace report {

namespace {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// Unpacks 0xRRGGBB into cairo's 0 to 1 channels: 0xFF0000 becomes 1, 0, 0.
void set_colour(cairo_t* cr, Rgb c) {
  cairo_set_source_rgb(cr, ((c >> 16) & 0xFF) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
}

void set_font(cairo_t* cr, double size, bool bold) {
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                         bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// Coordinates lie flat as x, y pairs, so fewer than four numbers make no segment and nothing is
// drawn.
void stroke(cairo_t* cr, const Line& l) {
  if (l.xy.size() < 4) return;
  cairo_move_to(cr, l.xy[0], l.xy[1]);
  for (std::size_t k = 2; k + 1 < l.xy.size(); k += 2) cairo_line_to(cr, l.xy[k], l.xy[k + 1]);
  set_colour(cr, l.colour);
  cairo_set_line_width(cr, l.width);
  // Set for every line because the dash stays in the context; an empty pattern turns dashing off,
  // so a solid line does not inherit the one before.
  cairo_set_dash(cr, l.dash.data(), static_cast<int>(l.dash.size()), 0);
  cairo_stroke(cr);
}

// Paints back to front: background, plain lines, curves, then labels on top. PNG and PDF share it,
// and it works in picture pixels throughout.
void draw(cairo_t* cr, const Scene& s) {
  set_colour(cr, kBackground);
  cairo_paint(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  for (const Line& l : s.lines) stroke(cr, l);
  // The clip keeps curves inside the frame when their points lie beyond the axis ranges. Only the
  // restore lifts it again; without that, labels outside the frame would vanish.
  cairo_save(cr);
  cairo_rectangle(cr, s.frame.left, s.frame.top, s.frame.right - s.frame.left, s.frame.bottom - s.frame.top);
  cairo_clip(cr);
  for (const Line& l : s.curves) stroke(cr, l);
  cairo_restore(cr);
  for (const Label& t : s.labels) {
    set_font(cr, t.size, t.bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr, t.text.c_str(), &e);
    const double shift = t.anchor == Anchor::kStart ? 0 : t.anchor == Anchor::kMiddle ? e.x_advance / 2 : e.x_advance;
    cairo_save(cr);
    // The anchor point becomes the origin before the turn, so the shift runs along the text in
    // either direction. Upright text reads from bottom to top.
    cairo_translate(cr, t.x, t.y);
    if (t.upright) cairo_rotate(cr, -M_PI / 2);
    cairo_move_to(cr, -shift, 0);
    set_colour(cr, t.colour);
    cairo_show_text(cr, t.text.c_str());
    cairo_restore(cr);
  }
}

// Cairo hands over the file in pieces, so each call adds to the string passed as the closure.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

bool failed(cairo_status_t status, std::string& error) {
  if (status == CAIRO_STATUS_SUCCESS) return false;
  error = std::string("the picture cannot be drawn: ") + cairo_status_to_string(status);
  return true;
}

}  // namespace

// Measures with the same font setup as the drawing. The returned function shares ownership of
// surface and context, so it and its copies stay usable after this call.
TextWidth cairo_text_width() {
  // One small surface to measure on, for the whole layout.
  auto surface =
      std::shared_ptr<cairo_surface_t>(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1), cairo_surface_destroy);
  auto cr = std::shared_ptr<cairo_t>(cairo_create(surface.get()), cairo_destroy);
  return [surface, cr](std::string_view text, double size, bool bold) {
    set_font(cr.get(), size, bold);
    cairo_text_extents_t e;
    cairo_text_extents(cr.get(), std::string(text).c_str(), &e);
    return e.x_advance;
  };
}

bool draw_png(const Scene& s, std::string& bytes, std::string& error) {
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.width, s.height));
  if (failed(cairo_surface_status(surface.get()), error)) return false;
  {
    Context cr(cairo_create(surface.get()));
    draw(cr.get(), s);
    if (failed(cairo_status(cr.get()), error)) return false;
  }
  // Cleared only here, so a failure while drawing leaves the caller's bytes as they were.
  bytes.clear();
  return !failed(cairo_surface_write_to_png_stream(surface.get(), append, &bytes), error);
}

bool draw_pdf(const Scene& s, std::string& bytes, std::string& error) {
  // Cleared before the surface exists, since cairo may write to the string from then on; it must
  // outlive the surface, and a failure can leave it partly filled.
  bytes.clear();
  // Points of 1/72 inch for pixels of 1/96.
  constexpr double kPoint = 72.0 / 96.0;
  Surface surface(cairo_pdf_surface_create_for_stream(append, &bytes, s.width * kPoint, s.height * kPoint));
  if (failed(cairo_surface_status(surface.get()), error)) return false;
  if (!s.title.empty()) cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, s.title.c_str());
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "surge plot");
  {
    Context cr(cairo_create(surface.get()));
    // Lets the drawing keep its pixel coordinates: a picture 1200 pixels wide fills a page of 900
    // points.
    cairo_scale(cr.get(), kPoint, kPoint);
    draw(cr.get(), s);
    if (failed(cairo_status(cr.get()), error)) return false;
  }
  // Finishing writes out the rest of the document, so the status is read only afterwards and
  // covers those last writes too.
  cairo_surface_finish(surface.get());
  return !failed(cairo_surface_status(surface.get()), error);
}

}  // namespace report
