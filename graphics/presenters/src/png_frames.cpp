/*
 * Turns frames into palette PNG files numbered in sequence within one folder. The first write
 * makes the folder if needed and scans it for the number to start from; later writes just count
 * on. A failure is kept as text in `error_`, and once that is set further writes do nothing.
 */
#include "graphics/png_frames.h"

#include <dirent.h>
#include <png.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/files.h"

namespace graphics {

bool encode_png(const Framebuffer& fb, int colours, std::string& out) {
  if (fb.width <= 0 || fb.height <= 0 || colours < 1 || colours > 16) return false;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(fb.width);
  image.height = static_cast<png_uint_32>(fb.height);
  image.format = PNG_FORMAT_RGB_COLORMAP;
  image.colormap_entries = static_cast<png_uint_32>(colours);
  std::vector<std::uint8_t> colormap;
  for (int i = 0; i < colours; ++i) {
    const Rgb& c = fb.palette[static_cast<std::size_t>(i)];
    colormap.insert(colormap.end(), {c.r, c.g, c.b});
  }
  // Indices beyond the colour map would make libpng refuse the image.
  std::vector<std::uint8_t> pixels(fb.pixels);
  // With 4 colours, for example, index 6 wraps to 6 % 4 = 2.
  for (auto& p : pixels)
    if (p >= colours) p = static_cast<std::uint8_t>(p % colours);
  // With no buffer the first call only works out the size needed; the second fills the buffer, and
  // `size` then gives the bytes really written.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), fb.width, colormap.data())) {
    png_image_free(&image);
    return false;
  }
  out.assign(size, '\0');
  const bool ok = png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), fb.width, colormap.data());
  png_image_free(&image);
  if (!ok) return false;
  out.resize(size);
  return true;
}

PngFrames::PngFrames(std::string folder, std::string program)
    : folder_(std::move(folder)), program_(std::move(program)) {
  while (folder_.size() > 1 && folder_.back() == '/') folder_.pop_back();
}

// Numbers go on after the highest <program>-NNNN.png in the folder, which
// is made when it does not exist yet.
bool PngFrames::start_numbering() {
  // Only the last part of the path is made, so a missing parent is an error. EEXIST also covers a
  // plain file of that name, which opendir then reports.
  if (::mkdir(folder_.c_str(), 0777) != 0 && errno != EEXIST) {
    error_ = "cannot make the picture folder " + folder_ + ": " + std::strerror(errno);
    return false;
  }
  DIR* d = ::opendir(folder_.c_str());
  if (!d) {
    error_ = "cannot open the picture folder " + folder_ + ": " + std::strerror(errno);
    return false;
  }
  int highest = 0;
  const std::string prefix = program_ + "-";
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // At least one character must stand between the prefix and ".png". For program "plot",
    // "plot-0012.png" leaves "0012", so 12 counts and the next is 13.
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (name.compare(name.size() - 4, 4, ".png") != 0) continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    // Nine digits at most keep std::stoi, and the one added afterwards, within an int.
    if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    highest = std::max(highest, std::stoi(digits));
  }
  ::closedir(d);
  next_ = highest + 1;
  return true;
}

void PngFrames::write(const GraphicsFrame& frame) {
  if (!error_.empty() || !frame.info) return;
  // Numbering starts at 1 or higher, so 0 means the folder has not been scanned yet.
  if (next_ == 0 && !start_numbering()) return;
  std::string data;
  if (!encode_png(frame.pixels, frame.info->colours, data)) {
    error_ = "cannot encode a picture as PNG";
    return;
  }
  char number[16];
  // Four digits are a minimum: 10000 is written whole, and the scan still recognises it.
  std::snprintf(number, sizeof number, "%04d", next_);
  const std::string name = folder_ + "/" + program_ + "-" + number + ".png";
  if (!platform::write_whole_file(name, data, platform::Durability::kUnsynced)) {
    error_ = "cannot write " + name + ": " + std::strerror(errno);
    return;
  }
  last_ = name;
  ++next_;
}

}  // namespace graphics
