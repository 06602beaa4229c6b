// The scene written as SVG: lines as paths, the curves clipped to the
// plot area, text as text elements in the package's font.

#include <charconv>
#include <cstdio>

#include "scene.h"

namespace report {

namespace {

// Appends v with at most two decimals. std::to_chars ignores the locale, so the decimal sign is a
// point even where the locale has a comma, which would break the path data.
void number(std::string& out, double v) {
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  std::string_view s(buf, static_cast<std::size_t>(end - buf));
  // 12.50 -> 12.5, 3.00 -> 3
  if (s.find('.') != std::string_view::npos) {
    while (s.back() == '0') s.remove_suffix(1);
    // The point goes after the zeros: it stops the loop above, so 100.00 becomes 100 and not 1.
    if (s.back() == '.') s.remove_suffix(1);
  }
  // A small negative such as -0.001 rounds to "-0.00", which is "-0" by now.
  if (s == "-0") s = "0";
  out += s;
}

void colour(std::string& out, Rgb c) {
  // Just enough for '#', six digits and the closing null.
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%06X", c);
  out += buf;
}

// Appends text fit for both element content and quoted attributes. One pass over the input means
// that the '&' of an entity just added is not escaped again.
void escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // The cast to unsigned keeps the bytes of multi-byte UTF-8 characters: where char is signed
      // they are negative and would be dropped as control characters.
      default:
        // Control characters have no place in XML text.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
  }
}

void path(std::string& out, const Line& l) {
  if (l.xy.size() < 4) return;
  // "M x y L x y x y ...": the coordinates after L each draw on.
  out += "<path d=\"M";
  for (std::size_t k = 0; k + 1 < l.xy.size(); k += 2) {
    // Points (1, 2), (3, 4), (5, 6) come out as "M1 2 L3 4 5 6".
    if (k > 0) out += k == 2 ? " L" : " ";
    number(out, l.xy[k]);
    out += ' ';
    number(out, l.xy[k + 1]);
  }
  out += "\" stroke=\"";
  colour(out, l.colour);
  out += "\" stroke-width=\"";
  number(out, l.width);
  out += '"';
  if (!l.dash.empty()) {
    out += " stroke-dasharray=\"";
    for (std::size_t k = 0; k < l.dash.size(); ++k) {
      if (k > 0) out += ' ';
      number(out, l.dash[k]);
    }
    out += '"';
  }
  out += "/>\n";
}

}  // namespace

// SVG paints in document order, so the background comes first, then grid and frame, the curves
// over them, and the text on top.
void write_svg(const Scene& s, std::string& out) {
  out.clear();
  std::size_t points = 0;
  // This counts coordinates, two to a point; at about eight bytes each it only sizes the
  // reservation.
  for (const Line& l : s.curves) points += l.xy.size();
  out.reserve(4096 + points * 8);
  out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
  out += std::to_string(s.width) + "\" height=\"" + std::to_string(s.height) + "\" viewBox=\"0 0 " +
         std::to_string(s.width) + " " + std::to_string(s.height) + "\">\n";
  if (!s.title.empty()) {
    out += "<title>";
    escaped(out, s.title);
    out += "</title>\n";
  }
  out += "<defs><clipPath id=\"frame\"><rect x=\"";
  number(out, s.frame.left);
  out += "\" y=\"";
  number(out, s.frame.top);
  out += "\" width=\"";
  number(out, s.frame.right - s.frame.left);
  out += "\" height=\"";
  number(out, s.frame.bottom - s.frame.top);
  out += "\"/></clipPath></defs>\n<rect width=\"100%\" height=\"100%\" fill=\"";
  colour(out, kBackground);
  out += "\"/>\n<g fill=\"none\" stroke-linejoin=\"round\" stroke-linecap=\"butt\">\n";
  for (const Line& l : s.lines) path(out, l);
  // The layout cuts the middle of each curve's line to the frame; this clip also cuts the half of
  // the stroke's width that would stick out.
  out += "<g clip-path=\"url(#frame)\">\n";
  for (const Line& l : s.curves) path(out, l);
  out += "</g>\n</g>\n<g font-family=\"";
  out += kFontFamily;
  out += ", sans-serif\">\n";
  for (const Label& t : s.labels) {
    out += "<text x=\"";
    number(out, t.x);
    out += "\" y=\"";
    number(out, t.y);
    out += "\" font-size=\"";
    number(out, t.size);
    out += '"';
    if (t.anchor != Anchor::kStart)
      out += t.anchor == Anchor::kMiddle ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
    if (t.bold) out += " font-weight=\"bold\"";
    // Turning about the label's own (x, y) leaves its anchor where the layout put it; with y
    // pointing down, -90 turns to the left.
    if (t.upright) {
      out += " transform=\"rotate(-90 ";
      number(out, t.x);
      out += ' ';
      number(out, t.y);
      out += ")\"";
    }
    out += " fill=\"";
    colour(out, t.colour);
    out += "\">";
    escaped(out, t.text);
    out += "</text>\n";
  }
  out += "</g>\n</svg>\n";
}

}  // namespace report
