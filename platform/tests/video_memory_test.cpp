/*
 * Checks that several SharedVideo objects see one screen, kept either in a file named by an
 * environment variable or in anonymous memory whose descriptor number is passed on in another
 * variable. The fixture clears these variables before each test, since they decide which storage
 * an object uses, and restores them afterwards. Child processes are imitated by further objects
 * built in the same process while the variable is still set. Whether an object started a new
 * screen or joined an existing one is read from created().
 */
#include "platform/video_memory.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "testing/temp_folder.h"

namespace {

using platform::SharedVideo;
using surge_testing::TempFolder;

// Runs a test with the video settings of the environment cleared, and
// puts them back afterwards.
class VideoEnv : public ::testing::Test {
 protected:
  void SetUp() override {
    save(platform::kVideoFileVariable, file_);
    save(platform::kVideoFdVariable, fd_);
    save(platform::kRunVariable, run_);
  }
  // Runs even when a failed ASSERT has ended the test body early, so the settings are put back
  // then too.
  void TearDown() override {
    restore(platform::kVideoFileVariable, file_);
    restore(platform::kVideoFdVariable, fd_);
    restore(platform::kRunVariable, run_);
  }

 private:
  struct Saved {
    // Tells a variable that was unset from one set to an empty value, which restore() must treat
    // differently.
    bool had = false;
    std::string value;
  };
  static void save(const char* name, Saved& s) {
    const char* v = std::getenv(name);
    s.had = v != nullptr;
    // Copied before unsetenv, which may leave the pointer from getenv dangling.
    if (v) s.value = v;
    ::unsetenv(name);
  }
  static void restore(const char* name, const Saved& s) {
    if (s.had)
      ::setenv(name, s.value.c_str(), 1);
    else
      ::unsetenv(name);
  }
  Saved file_, fd_, run_;
};

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST_F(VideoEnv, NamedFileHoldsTheDocumentedLayout) {
  TempFolder dir;
  const std::string path = dir.file("video.bin");
  ::setenv(platform::kVideoFileVariable, path.c_str(), 1);
  {
    SharedVideo video;
    EXPECT_TRUE(video.shared());
    EXPECT_TRUE(video.created());
    platform::VideoState& v = video.state();
    EXPECT_EQ(v.mode, 3);
    EXPECT_EQ(v.cells[24][79].ch, ' ');
    EXPECT_EQ(v.cells[24][79].attr, 0x07);
    v.cells[2][3] = {0xC9, 0x17};
    v.cursor_row = 4;
    v.cursor_col = 5;
    v.cursor_start = 0x20;

    SharedVideo second;  // a child finds the same screen
    EXPECT_FALSE(second.created());
    EXPECT_EQ(second.state().cells[2][3].ch, 0xC9);
  }
  const std::string bytes = slurp(path);
  ASSERT_EQ(bytes.size(), platform::kSharedStateSize);
  EXPECT_EQ(bytes.substr(0, 4), "1DIV");
  EXPECT_EQ(bytes[4], 3);
  EXPECT_EQ(bytes[5], 4);
  EXPECT_EQ(bytes[6], 5);
  EXPECT_EQ(bytes[7], 0x20);
  // Row 2, column 3 is cell 163; at two bytes a cell, character first, it lies 326 bytes past the
  // start of the cells.
  const std::size_t cell = platform::kVideoCellsOffset + (2 * 80 + 3) * 2;
  // Plain char may be signed, and 0xC9 would then compare as -55.
  EXPECT_EQ(static_cast<unsigned char>(bytes[cell]), 0xC9);
  EXPECT_EQ(bytes[cell + 1], 0x17);
}

TEST_F(VideoEnv, AFileOfTheWrongSizeIsStartedAfresh) {
  TempFolder dir;
  dir.write("video.bin", "garbage");
  ::setenv(platform::kVideoFileVariable, dir.file("video.bin").c_str(), 1);
  SharedVideo video;
  EXPECT_TRUE(video.created());
  EXPECT_EQ(video.state().magic, platform::kVideoMagic);
  EXPECT_EQ(std::filesystem::file_size(dir.file("video.bin")), platform::kSharedStateSize);
}

TEST_F(VideoEnv, AnonymousMemoryIsExportedAndInherited) {
  SharedVideo first;
  EXPECT_TRUE(first.created());
  const char* fd_text = std::getenv(platform::kVideoFdVariable);
  ASSERT_NE(fd_text, nullptr);
  const int fd = std::atoi(fd_text);
  EXPECT_GE(fd, 3);
  EXPECT_EQ(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "children must inherit it";
  first.state().cells[0][0] = {'Q', 0x1F};

  SharedVideo child;
  EXPECT_FALSE(child.created());
  EXPECT_EQ(child.state().cells[0][0].ch, 'Q');
  child.state().cells[0][1] = {'R', 0x07};
  // A cursor left past the last column is still the same screen.
  first.state().cursor_col = 80;
  SharedVideo grandchild;
  EXPECT_FALSE(grandchild.created());
  EXPECT_EQ(grandchild.state().cells[0][0].ch, 'Q');
  // The write went through child, so seeing it here shows that the memory is shared and not
  // copied.
  EXPECT_EQ(first.state().cells[0][1].ch, 'R');
  ::close(fd);
}

TEST_F(VideoEnv, AnInvalidInheritedDescriptorIsReplaced) {
  TempFolder dir;
  dir.write("small", "not a screen");
  const int wrong = ::open(dir.file("small").c_str(), O_RDWR);
  ASSERT_GE(wrong, 3);
  // In order: not a number, a standard stream, a number unlikely to be open, a negative one, and
  // an open file of only 12 bytes.
  for (const std::string& value : std::vector<std::string>{"abc", "1", "99999", "-4", std::to_string(wrong)}) {
    ::setenv(platform::kVideoFdVariable, value.c_str(), 1);
    SharedVideo video;
    EXPECT_TRUE(video.created()) << value;
    EXPECT_NE(std::getenv(platform::kVideoFdVariable), value) << value;
    ::close(std::atoi(std::getenv(platform::kVideoFdVariable)));
  }
  ::close(wrong);
  // The rejected file must be neither resized nor overwritten.
  EXPECT_EQ(slurp(dir.file("small")), "not a screen");
}

}  // namespace
