// PNG frames: decoded again, they give the framebuffer's colours exactly.
#include "graphics/png_frames.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <fstream>

#include "testing/temp_folder_test.h"

namespace graphics {
namespace {

// What decode() got out of a PNG: three bytes of red, green and blue a pixel, rows from the top,
// and ok only if the whole image was read.
struct Decoded {
  bool ok = false;
  int width = 0, height = 0;
  // Stays -1 when the header cannot be read. Otherwise it is byte 25 of the data, after 8 bytes of
  // signature, 8 of chunk length and type, 8 of width and height and 1 of bit depth.
  int colour_type = -1;
  std::vector<std::uint8_t> rgb;
};

Decoded decode(const std::string& data) {
  Decoded d;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return d;
  image.format = PNG_FORMAT_RGB;
  d.width = static_cast<int>(image.width);
  d.height = static_cast<int>(image.height);
  // The format has to be set before this, as PNG_IMAGE_SIZE counts the bytes of a pixel from it.
  d.rgb.resize(PNG_IMAGE_SIZE(image));
  d.ok = png_image_finish_read(&image, nullptr, d.rgb.data(), 0, nullptr) != 0;
  // The colour type byte of the IHDR chunk: 3 is a palette image.
  if (data.size() > 25) d.colour_type = static_cast<std::uint8_t>(data[25]);
  return d;
}

// Blocks of 7 x 5 pixels whose colour numbers go up by one to the right and downwards, modulo
// `colours`: pixel (7, 5) is 2 with 16 colours and 0 with 2.
Framebuffer sample(int w, int h, int colours) {
  Framebuffer fb(w, h);
  fb.palette = kEgaPalette;
  if (colours == 2) fb.palette[1] = rgb_from_dac(63, 40, 10);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      fb.pixels[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>((x / 7 + y / 5) % colours);
  return fb;
}

// The size is checked first because the loop indexes d.rgb by the framebuffer's width and height.
// Wrong pixels are counted, so a bad image gives one failure and not thousands. A failed ASSERT
// leaves only this function; the calling test goes on.
void expect_same(const Decoded& d, const Framebuffer& fb) {
  ASSERT_TRUE(d.ok);
  ASSERT_EQ(d.width, fb.width);
  ASSERT_EQ(d.height, fb.height);
  EXPECT_EQ(d.colour_type, 3);
  int wrong = 0;
  for (int y = 0; y < fb.height; ++y)
    for (int x = 0; x < fb.width; ++x) {
      const Rgb c = fb.colour_at(x, y);
      const std::uint8_t* p = &d.rgb[(static_cast<std::size_t>(y) * fb.width + x) * 3];
      if (p[0] != c.r || p[1] != c.g || p[2] != c.b) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST(Png, EncodedFramesDecodeToThePalettesColoursAtTheModesSize) {
  for (auto [w, h, colours] : {std::tuple{640, 350, 16}, std::tuple{720, 348, 2}, std::tuple{640, 200, 2}}) {
    const Framebuffer fb = sample(w, h, colours);
    std::string data;
    ASSERT_TRUE(encode_png(fb, colours, data));
    expect_same(decode(data), fb);
  }
}

class PngFramesTest : public surge_testing::TempFolderTest<> {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
};

TEST_F(PngFramesTest, FramesAreNumberedOnAfterThoseAlreadyThere) {
  const std::string folder = path("pictures");
  ::mkdir(folder.c_str(), 0777);
  std::ofstream(folder + "/trcview-0007.png") << "old";
  // A higher number under another name must not count: the next trcview frame is 8, not 101.
  std::ofstream(folder + "/other-0100.png") << "old";
  PngFrames frames(folder + "/", "trcview");
  GraphicsDevice device;
  platform::VideoState text{};
  ASSERT_TRUE(device.enter(GraphicsMode::kEga16, text));
  device.line(0, 0, 639, 349, 14, 0xFFFF);
  frames.write(device.frame());
  EXPECT_EQ(frames.error(), "");
  EXPECT_EQ(frames.last_file(), folder + "/trcview-0008.png");
  expect_same(decode(read_file(folder + "/trcview-0008.png")), device.frame().pixels);
  // The same frame written again still gets a file of its own.
  frames.write(device.frame());
  EXPECT_EQ(frames.last_file(), folder + "/trcview-0009.png");
  EXPECT_EQ(read_file(folder + "/trcview-0007.png"), "old");
}

TEST_F(PngFramesTest, AFolderThatCannotBeMadeIsReportedOnceAndNothingBreaks) {
  std::ofstream(path("plain")) << "a file, not a folder";
  // The parent of the folder is a plain file, so making the folder fails.
  PngFrames frames(path("plain") + "/sub", "trcmono");
  GraphicsDevice device;
  platform::VideoState text{};
  ASSERT_TRUE(device.enter(GraphicsMode::kCga2, text));
  frames.write(device.frame());
  frames.write(device.frame());
  EXPECT_NE(frames.error(), "");
  EXPECT_EQ(frames.last_file(), "");
}

}  // namespace
}  // namespace graphics
