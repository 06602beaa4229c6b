// The terminal console, shared video memory and child programs, driven in
// a real terminal through the harness.
#include "e2e/session.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <thread>

#include "testing/run_program.h"

namespace {

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<e2e::Session>(SCREEN_DEMO, work_.path());
    ASSERT_TRUE(session_->wait_for_text("PLATFORM DEMO")) << session_->capture();
  }
  e2e::Session& s() { return *session_; }

  surge_testing::TempFolder work_;
  std::unique_ptr<e2e::Session> session_;
};

TEST_F(DemoTest, ScreenReachesVideoMemoryAndTerminal) {
  const e2e::Screen sc = s().screen();
  EXPECT_EQ(sc.text(0, 0, 13), "PLATFORM DEMO");
  EXPECT_EQ(sc.attr(0, 0), 0x17);
  EXPECT_EQ(sc.ch(1, 0), 0xC9);
  EXPECT_EQ(sc.attr(1, 1), 0x1F);
  EXPECT_EQ(sc.cursor_row(), 5);
  EXPECT_EQ(sc.cursor_col(), 10);
  EXPECT_TRUE(s().wait_for_terminal_text("╔═╗")) << s().capture();
  const std::string styled = s().tmux({"capture-pane", "-p", "-e", "-t", "surge"});
  EXPECT_NE(styled.find("\x1b[37m\x1b[44mPLATFORM DEMO"), std::string::npos) << styled;
}

TEST_F(DemoTest, KeysArriveAsBiosCodes) {
  struct Case {
    const char* key;
    const char* shown;
  };
  const Case cases[] = {
      {"F1", "KEY 3B00"},    {"F10", "KEY 4400"},  {"Enter", "KEY 1C0D"}, {"Up", "KEY 4800"},
      {"NPage", "KEY 5100"}, {"Home", "KEY 4700"}, {"DC", "KEY 5300"},    {"BSpace", "KEY 0E08"},
      {"Tab", "KEY 0F09"},   {"C-a", "KEY 1E01"},  {"F5", "KEY 3F00"},
  };
  for (const Case& c : cases) {
    s().send_keys({c.key});
    EXPECT_TRUE(s().wait_for_text(c.shown)) << c.key << "\n" << s().screen().dump();
  }
  s().type("q");
  EXPECT_TRUE(s().wait_for_text("KEY 1071"));
  s().send_keys({"Escape"});
  // A lone Esc is a key once no sequence follows it; how soon is the
  // decoder's affair, so the wait is as generous as any other.
  ASSERT_TRUE(s().wait_ended()) << "a lone Esc ends the demo";
  EXPECT_EQ(s().exit_status(), 0);
  // The alternate screen is gone: the terminal shows what it had before.
  EXPECT_EQ(s().capture().find("PLATFORM DEMO"), std::string::npos) << s().capture();
}

TEST_F(DemoTest, ChildSharesTheScreenAndHandsTheTerminalBack) {
  s().send_keys({"F2"});
  ASSERT_TRUE(s().wait_for_terminal_text("CHILD WAS HERE")) << s().capture();
  const e2e::Screen during = s().screen();
  EXPECT_EQ(during.text(0, 0, 13), "PLATFORM DEMO") << "the child sees the parent's screen";
  EXPECT_EQ(during.attr(10, 0), 0x4E);
  EXPECT_NE(s().capture().find("PLATFORM DEMO"), std::string::npos) << "no flash of the shell's screen";
  s().send_keys({"Enter"});  // ends the child
  ASSERT_TRUE(s().wait_for_text("BACK 0")) << s().screen().dump();
  EXPECT_TRUE(s().wait_for_terminal_text("BACK 0"));
  const std::string shown = s().capture();
  EXPECT_NE(shown.find("CHILD WAS HERE"), std::string::npos) << shown;
  EXPECT_NE(shown.find("PLATFORM DEMO"), std::string::npos) << shown;
  s().send_keys({"F1"});
  EXPECT_TRUE(s().wait_for_text("KEY 3B00")) << "the parent reads keys again";
}

TEST_F(DemoTest, MouseClicksInDriverUnits) {
  // Press and release come together: the press still counts once.
  s().click(7, 12, 0);
  EXPECT_TRUE(s().wait_for_text("PRESS 1 AT 96 56 #1 ")) << s().screen().dump();
  EXPECT_TRUE(s().wait_for_text("MOUSE 0 96 56 ")) << "released after one poll";
  s().click(24, 79, 2);
  EXPECT_TRUE(s().wait_for_text("PRESS 2 AT 632 192 #2 ")) << s().screen().dump();
  EXPECT_TRUE(s().wait_for_text("MOUSE 0 632 192 "));
}

TEST_F(DemoTest, SmallTerminalShowsTheMessageAndRedraws) {
  s().resize(20, 70);
  EXPECT_TRUE(s().wait_for_terminal_text("Please enlarge the terminal to at least 80 x 25")) << s().capture();
  s().resize(25, 80);
  EXPECT_TRUE(s().wait_for_terminal_text("PLATFORM DEMO")) << s().capture();
}

TEST_F(DemoTest, TerminationSignalRestoresTheTerminal) {
  const int pid = s().program_pid();
  ASSERT_GT(pid, 0);
  ::kill(pid, SIGTERM);
  ASSERT_TRUE(s().wait_ended());
  EXPECT_EQ(s().exit_status(), 128 + SIGTERM) << "ended by the signal itself";
  EXPECT_EQ(s().capture().find("PLATFORM DEMO"), std::string::npos) << s().capture();
}

// True once the process `pid` is gone, or no more than a zombie.
bool gone(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || (close + 2 < stat.size() && stat[close + 2] == 'Z');
}

// A test that dies with its session open (a crash, a kill at the test
// runner's time limit) leaves nothing running: the program, the server and
// the session's folder go.
TEST(Harness, ATestThatDiesTakesItsSessionAlong) {
  surge_testing::TempFolder work;
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const pid_t test = ::fork();
  ASSERT_GE(test, 0);
  if (test == 0) {
    ::close(fds[0]);
    const auto* session = new e2e::Session(SCREEN_DEMO, work.path());  // never ended
    std::string said = "0 none\n";
    if (session->wait_for_text("PLATFORM DEMO"))
      said = std::to_string(session->program_pid()) + " " + session->video_file() + "\n";
    [[maybe_unused]] const ssize_t n = ::write(fds[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(fds[1]);
  std::string said;
  char c;
  while (::read(fds[0], &c, 1) == 1) said.push_back(c);
  ::close(fds[0]);
  surge_testing::wait_for_child(test, "the test with the session");
  std::istringstream in(said);
  int pid = 0;
  std::string video;
  in >> pid >> video;
  ASSERT_GT(pid, 0) << "the demo did not start";
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!(gone(pid) && !std::filesystem::exists(video)) && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(gone(pid)) << "the demo still runs";
  EXPECT_FALSE(std::filesystem::exists(video)) << "the session's folder is still there";
}

// The limits of a test's run, short so that the test is quick.
surge_testing::RunResult run_limited(const std::string& script) {
  surge_testing::RunOptions o;
  o.limit = std::chrono::milliseconds(200);
  o.grace = std::chrono::milliseconds(200);
  return surge_testing::run({"sh", "-c", script}, o);
}

// A run past its time limit ends and fails the test, saying why: a program
// that is still running, and one that left a process behind that holds its
// output (which would keep a plain read waiting as long as that lives),
// once the grace after the limit is over.  The limits every other run
// gets are far beyond any run.
TEST(Harness, ARunPastItsTimeLimitEndsAndFails) {
  EXPECT_EQ(surge_testing::RunOptions{}.limit, std::chrono::seconds(120));
  EXPECT_EQ(surge_testing::RunOptions{}.grace, std::chrono::seconds(10));
  static surge_testing::RunResult r;
  EXPECT_NONFATAL_FAILURE(r = run_limited("exec sleep 30"), "sh was still running after its time limit of 0.2 s");
  EXPECT_EQ(r.status, 128 + SIGALRM);
  EXPECT_LT(r.took, std::chrono::milliseconds(400)) << "the alarm came at the limit";
  EXPECT_NONFATAL_FAILURE(r = run_limited("sleep 30 2>/dev/null & echo $!"), "sh left a process behind");
  EXPECT_EQ(r.status, 0);
  EXPECT_GE(r.took, std::chrono::milliseconds(400)) << "the output was waited for through the grace";
  const int left = std::atoi(r.output.c_str());
  ASSERT_GT(left, 0) << r.output;
  ::kill(left, SIGKILL);
}

TEST(Headless, PipedKeysDriveTheProgramAndTheEndOfInputEndsIt) {
  surge_testing::TempFolder dir;
  struct Case {
    const char* input;
    const char* shown;
  };
  const Case cases[] = {
      {"\\033OP\\033", "KEY 3B00"},  // F1, then Esc ends it
      {"\\033[21~", "KEY 4400"},     // F10, then the input ends
  };
  for (const Case& c : cases) {
    const std::string video = dir.file("video.bin");
    std::remove(video.c_str());
    const surge_testing::RunResult r = surge_testing::run(
        {"sh", "-c", std::string("printf '") + c.input + "' | SURGE_VIDEO_FILE='" + video + "' '" SCREEN_DEMO "'"});
    EXPECT_EQ(r.status, 0) << c.input;
    const std::string bytes = dir.read("video.bin");
    ASSERT_GE(bytes.size(), sizeof(platform::VideoState));
    platform::VideoState v;
    std::memcpy(&v, bytes.data(), sizeof v);
    EXPECT_EQ(e2e::Screen(v).text(3, 0, 8), c.shown) << c.input;
  }
}

}  // namespace
