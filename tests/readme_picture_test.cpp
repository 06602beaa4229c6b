// The README's pictures are what their scripts make with the programs of
// this build: the same pixels as the files kept in docs/.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "picture.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace {

// Reports no error of its own: a file that cannot be opened gives an empty string, so the caller
// has to check what it decodes.
std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces make a default iterator, which stands for the end of the stream.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(ReadmePicture, TheScriptMakesThePictureKeptInDocs) {
  surge_testing::TempFolder out("surge-picture");
  // The script gets a path in the temporary folder, so the picture kept in docs/ is only read,
  // never replaced.
  const surge_testing::RunResult r =
      surge_testing::run({SURGE_SOURCE_DIR "/scripts/readme-picture", SURGE_BIN_DIR, out.file("picture.png")},
                         {.dir = "", .input = "", .settings = {}, .memory_kib = 0, .with_errors = true});
  // Stops here on failure, since there may be no picture to decode; the script's error text is
  // part of the message.
  ASSERT_EQ(r.status, 0) << r.output;
  surge_testing::Picture made, kept;
  ASSERT_TRUE(surge_testing::read_png(out.read("picture.png"), made));
  ASSERT_TRUE(surge_testing::read_png(read_bytes(SURGE_SOURCE_DIR "/docs/ribbon-crosstalk.png"), kept));
  EXPECT_EQ(made.width, 640u);
  EXPECT_EQ(made.height, 480u);
  // Sizes are compared as well as pixels, because 640 x 480 and 480 x 640 hold equally many.
  EXPECT_EQ(made.width, kept.width);
  EXPECT_EQ(made.height, kept.height);
  // Decoded pixels are compared, not file bytes, so another PNG compression of the same picture
  // passes. EXPECT_TRUE keeps a mismatch from printing both buffers.
  EXPECT_TRUE(made.rgb == kept.rgb) << "run scripts/readme-picture to make docs/ribbon-crosstalk.png again";
}

TEST(ReadmePicture, TheCommandLinePictureIsWhatSurgePlotMakes) {
  surge_testing::TempFolder out("surge-picture");
  const surge_testing::RunResult r =
      surge_testing::run({SURGE_SOURCE_DIR "/scripts/readme-plot", SURGE_BIN_DIR, out.file("report.png")},
                         {.dir = "", .input = "", .settings = {}, .memory_kib = 0, .with_errors = true});
  ASSERT_EQ(r.status, 0) << r.output;
  surge_testing::Picture made, kept;
  ASSERT_TRUE(surge_testing::read_png(out.read("report.png"), made));
  ASSERT_TRUE(surge_testing::read_png(read_bytes(SURGE_SOURCE_DIR "/docs/ribbon-report.png"), kept));
  // With the comparison below, this fixes the kept picture's size too: changing the script's size
  // means changing these numbers and the file in docs/ together.
  EXPECT_EQ(made.width, 960u);
  EXPECT_EQ(made.height, 540u);
  EXPECT_EQ(made.width, kept.width);
  EXPECT_EQ(made.height, kept.height);
  EXPECT_TRUE(made.rgb == kept.rgb) << "run scripts/readme-plot to make docs/ribbon-report.png again";
}

}  // namespace
