// The stream console's reading of terminal input through a pipe, with a
// clock the test controls.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/terminal_console.h"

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

}  // namespace
