// Frames of a graphics mode as PNG pictures (libpng): the mode's own pixel
// size, a palette image in the palette's exact colours.  With the setting
// SURGE_PNG_DIR=folder the program writes one whenever it waits for a key
// and the picture has changed: folder/<program>-0001.png, -0002.png, ...,
// numbered on from the highest number already there, each written under a
// temporary name and renamed when whole.
#pragma once

#include <string>

#include "graphics/graphics_console.h"

namespace graphics {

inline constexpr const char* kPngDirVariable = "SURGE_PNG_DIR";

// The PNG file of a framebuffer whose pixels are palette indices below
// `colours` (2 or 16); false when it cannot be encoded.
bool encode_png(const Framebuffer& fb, int colours, std::string& out);

class PngFrames : public FrameSink {
 public:
  PngFrames(std::string folder, std::string program);
  void write(const GraphicsFrame& frame) override;

  // The file written last; empty before the first.
  const std::string& last_file() const { return last_; }
  // What went wrong with the first frame that could not be written;
  // empty while every frame was written.
  const std::string& error() const { return error_; }

 private:
  bool start_numbering();

  std::string folder_;
  std::string program_;
  int next_ = 0;  // 0: not yet looked at the folder
  std::string last_;
  std::string error_;
};

}  // namespace graphics
