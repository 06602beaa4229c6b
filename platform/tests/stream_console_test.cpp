// The stream console's reading of terminal input through a pipe, with a
// clock the test controls.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/terminal_console.h"
#include "platform/video_memory.h"
#include "testing/temp_folder.h"

namespace {

namespace keys = platform::keys;

// A stream console on the read end of a pipe whose clock moves on by
// `step` milliseconds at every look, as on a machine so busy that every
// read is followed by a long pause.
class SlowConsole : public platform::StreamConsole {
 public:
  SlowConsole(int fd, std::uint64_t step) : StreamConsole(fd), step_(step) {}
  void present() override {}
  void beep() override {}
  std::uint64_t now_ms() override { return clock_ += step_; }

 private:
  void end_of_input() override { throw std::runtime_error("end of input"); }
  std::uint64_t clock_ = 1000;
  std::uint64_t step_;
};

std::vector<platform::Key> read_all(const std::string& bytes, std::uint64_t step) {
  int fds[2];
  EXPECT_EQ(::pipe(fds), 0);
  EXPECT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fds[1]);
  SlowConsole con(fds[0], step);
  std::vector<platform::Key> got;
  try {
    for (;;) got.push_back(con.read_key());
  } catch (const std::runtime_error&) {
  }
  ::close(fds[0]);
  return got;
}

TEST(StreamConsole, SequenceSplitAcrossReadsStaysOneKeyHoweverLateTheSecondRead) {
  // The input is taken in pieces of 512 bytes; the arrow key straddles two.
  for (std::size_t before : {510u, 511u}) {
    SCOPED_TRACE(before);
    const std::string bytes = std::string(before, 'a') + "\x1b[A" + "b";
    const std::vector<platform::Key> got = read_all(bytes, 100);
    ASSERT_EQ(got.size(), before + 2);
    EXPECT_EQ(got[before], keys::kUp);
    EXPECT_EQ(got[before + 1], 0x3062);
  }
}

TEST(StreamConsole, LoneEscAtTheEndOfTheInputIsAKey) {
  EXPECT_EQ(read_all("x\x1b", 1), (std::vector<platform::Key>{0x2D78, keys::kEsc}));
}

// At the end of the input a poll finds no key, however often it looks (a
// program goes on with its work between polls); waiting for a key, or for
// input in a loop of polls, ends the program.
TEST(StreamConsole, AtTheEndOfTheInputAPollFindsNoKeyAndAWaitEnds) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "xy", 2), 2);
  ::close(fds[1]);
  SlowConsole con(fds[0], 1);
  EXPECT_TRUE(con.key_waiting());
  EXPECT_EQ(con.read_key(), 0x2D78);
  con.wait_input(10);  // y is queued: no wait
  EXPECT_EQ(con.read_key(), 0x1579);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(con.key_waiting());
  EXPECT_THROW(con.wait_input(10), std::runtime_error);
  EXPECT_THROW(con.read_key(), std::runtime_error);
  ::close(fds[0]);
}

// A parent and the child it starts, each a console on its own pipe in
// this one process, sharing one run's video memory and keyboard buffer.
class TypeAhead : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {platform::kVideoFileVariable, platform::kVideoFdVariable, platform::kRunVariable})
      ::unsetenv(name);
    ASSERT_EQ(::pipe(parent_in_), 0);
    ASSERT_EQ(::pipe(child_in_), 0);
  }
  void TearDown() override {
    for (int fd : {parent_in_[0], parent_in_[1], child_in_[0], child_in_[1]}) ::close(fd);
    if (const char* fd = std::getenv(platform::kVideoFdVariable)) ::close(std::atoi(fd));
    for (const char* name : {platform::kVideoFdVariable, platform::kRunVariable}) ::unsetenv(name);
  }
  static void send(int fd, const std::string& bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  int parent_in_[2] = {-1, -1};
  int child_in_[2] = {-1, -1};
};

TEST_F(TypeAhead, KeysOfTheBurstThatStartsAChildGoToTheChildAndWhatItLeavesComesBack) {
  SlowConsole parent(parent_in_[0], 1);
  send(parent_in_[1], "\x1b[B\r\x1b[B");  // Down Enter Down in one read
  EXPECT_EQ(parent.read_key(), keys::kDown);
  EXPECT_EQ(parent.read_key(), keys::kEnter);  // starts the child
  parent.suspend();
  {
    send(child_in_[1],
         "\x1b[6~\x1b"
         "q");  // PgDn, then Esc and q typed at once
    SlowConsole child(child_in_[0], 1);
    EXPECT_EQ(child.read_key(), keys::kDown);
    EXPECT_EQ(child.read_key(), keys::kPgDn);
    EXPECT_EQ(child.read_key(), keys::kEsc);  // ends the child, q unread
  }
  parent.resume();
  EXPECT_EQ(parent.read_key(), 0x1071);
  EXPECT_FALSE(parent.key_waiting());
}

TEST_F(TypeAhead, AnEscapeStillOpenWhenTheChildStartsIsFinishedFirst) {
  SlowConsole parent(parent_in_[0], 1);
  send(parent_in_[1], "\r\x1b");  // Enter, then a lone Esc not yet timed out
  EXPECT_EQ(parent.read_key(), keys::kEnter);
  parent.suspend();
  SlowConsole child(child_in_[0], 1);
  EXPECT_EQ(child.read_key(), keys::kEsc);
}

TEST_F(TypeAhead, AProgramOfANewRunFindsNoKeysOfAnEarlierOne) {
  const surge_testing::TempFolder folder;
  const std::string file = folder.file("video.bin");
  ::setenv(platform::kVideoFileVariable, file.c_str(), 1);
  {
    SlowConsole first(parent_in_[0], 1);
    send(parent_in_[1], "ab");
    EXPECT_EQ(first.read_key(), 0x1E61);
  }  // leaves b in the file
  std::string bytes(platform::kSharedStateSize, '\0');
  std::FILE* f = std::fopen(file.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
  std::fclose(f);
  EXPECT_EQ(bytes.substr(platform::kKeyboardBufferOffset, 2), std::string("\x01\0", 2));
  EXPECT_EQ(bytes.substr(platform::kKeyboardBufferOffset + 8, 2), "b\x30");
  ::unsetenv(platform::kRunVariable);  // a new run, not a child of the first
  SlowConsole next(child_in_[0], 1);
  EXPECT_FALSE(next.key_waiting());
  ::unsetenv(platform::kVideoFileVariable);
}

}  // namespace
