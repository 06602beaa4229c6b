/*
 * Turns a picture into the bytes of an SVG, PDF or PNG, or into a file whose extension picks the
 * format. Writing a file goes through rendering to memory, and rendering lays out the scene first,
 * so a bad name or picture is refused before the file is touched. Each failure returns false with
 * its reason in `error`.
 */
#include "report/picture.h"

#include <cctype>
#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "scene.h"

namespace report {

std::optional<Format> format_for(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  // The last dot counts: "a.svg.txt" gives "txt" and is refused.
  if (dot == std::string_view::npos) return std::nullopt;
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "svg") return Format::kSvg;
  if (ext == "pdf") return Format::kPdf;
  if (ext == "png") return Format::kPng;
  return std::nullopt;
}

bool render_picture(const Picture& picture, Format format, std::string& bytes, std::string& error) {
  Scene scene;
  Geometry geometry;
  if (!lay_out(picture, cairo_text_width(), scene, geometry, error)) return false;
  switch (format) {
    case Format::kSvg:
      write_svg(scene, bytes);
      return true;
    case Format::kPdf:
      return draw_pdf(scene, bytes, error);
    case Format::kPng:
      return draw_png(scene, bytes, error);
  }
  return false;
}

bool write_picture(const Picture& picture, const std::string& name, std::string& error) {
  const std::optional<Format> format = format_for(name);
  if (!format) {
    error = "the picture's name must end in .svg, .pdf or .png: " + name;
    return false;
  }
  std::string bytes;
  if (!render_picture(picture, *format, bytes, error)) return false;
  // Cleared so that an old error is not reported as this one's cause; when it stays 0, the message
  // carries no reason.
  errno = 0;
  platform::FileReplacement file(name);
  if (!file.write(bytes.data(), bytes.size()) || !file.commit(platform::Durability::kUnsynced)) {
    const int e = errno;
    error = "cannot write " + name + (e != 0 ? std::string(" (") + std::strerror(e) + ")" : std::string());
    return false;
  }
  return true;
}

}  // namespace report
