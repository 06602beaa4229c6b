// The graphics presentation of a real program: symbols in tmux with the
// text cells at their places, the PNG frames, the pixel protocols for a
// terminal that answers it has them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "demo_picture.h"
#include "e2e/session.h"
#include "graphics/graphics_console.h"
#include "testing/memory_console.h"

extern char** environ;

namespace {

using namespace std::chrono_literals;

// The demo text as the terminal shows it on `rows` x `cols` (the 4:3
// picture fills these terminals) for a mode of `mode_rows` text rows:
// each word in one piece, on the row over the middle of its text row,
// its middle within a column of where its cells are in the picture.
bool demo_text_shown(const std::string& capture, int rows, int cols, int mode_rows, int text_row,
                     const std::string& text) {
  const int row = (2 * text_row + 1) * rows / (2 * mode_rows);
  const std::u32string line = e2e::capture_row(capture, row);
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t to = std::min(text.find(' ', from), text.size());
    const std::u32string word(text.begin() + static_cast<std::ptrdiff_t>(from),
                              text.begin() + static_cast<std::ptrdiff_t>(to));
    const std::size_t at = line.find(word);
    if (at == std::u32string::npos) return false;
    const double middle = (surge_testing::kDemoTextCol + (from + to) / 2.0) * cols / 80;
    if (std::abs(static_cast<double>(at) + word.size() / 2.0 - middle) > 1.0) return false;
    from = to + 1;
  }
  return true;
}

TEST(GraphicsInTmux, SymbolsWithTheTextCellsAtTheirPlacesAndTheFrameAsPng) {
  surge_testing::TempFolder work;
  e2e::Session::Options o;
  o.command = GRAPHICS_DEMO;
  o.args = {"vga"};
  o.workdir = work.path();
  o.rows = 30;
  o.env = {{"SURGE_DISPLAY", "terminal"}, {"SURGE_PNG_DIR", work.file("png")}};
  e2e::Session s(o);
  ASSERT_TRUE(s.wait_until([](const e2e::Screen& sc) { return sc.mode() == 0x11; })) << s.screen().dump();
  ASSERT_TRUE(s.wait_for_terminal_text(surge_testing::kDemoText)) << s.capture();
  std::string shown = s.capture();
  EXPECT_TRUE(demo_text_shown(shown, 30, 80, 30, surge_testing::kDemoTextRow, surge_testing::kDemoText)) << shown;
  EXPECT_TRUE(demo_text_shown(shown, 30, 80, 30, 29, "") && e2e::capture_row(shown, 29).find(U"LAST ROW") == 70)
      << shown;
  // The frame's top line, one pixel high, is drawn unbroken along the whole row.
  int symbols = 0;
  for (char32_t c : e2e::capture_row(shown, 0)) symbols += c != U' ';
  EXPECT_EQ(symbols, 80) << shown;
  // The text screen stays as it was in the video memory meanwhile.
  EXPECT_EQ(s.screen().text(0, 0, 11), "TEXT BEFORE");

  // The frame the program waits on, decoded, is the framebuffer.
  const std::string png = work.file("png/graphics_demo-0001.png");
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) { return work.exists("png/graphics_demo-0001.png"); }));
  platform::MemoryConsole mem;
  graphics::GraphicsConsole reference(mem, graphics::Adapter::kVga);
  platform::set_console(&reference);
  ASSERT_TRUE(graphics::set_graphics_mode(graphics::GraphicsMode::kVga2));
  surge_testing::draw_demo_picture();
  platform::set_console(nullptr);
  const graphics::Framebuffer& want = reference.device().frame().pixels;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  const std::string data = work.read("png/graphics_demo-0001.png");
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, data.data(), data.size()));
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  ASSERT_EQ(image.width, 640u);
  ASSERT_EQ(image.height, 480u);
  int wrong = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const graphics::Rgb c = want.colour_at(x, y);
      const std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
      wrong += p[0] != c.r || p[1] != c.g || p[2] != c.b;
    }
  EXPECT_EQ(wrong, 0);

  // A key arrives as its BIOS code and the program draws it.
  s.type("a");
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) {
    return demo_text_shown(s.capture(), 30, 80, 30, surge_testing::kDemoTextRow + 1, "KEY 1E61");
  })) << s.capture();

  // A larger terminal gets the picture again, over all of it.
  s.resize(45, 120);
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) {
    return demo_text_shown(s.capture(), 45, 120, 30, surge_testing::kDemoTextRow, surge_testing::kDemoText);
  })) << s.capture();

  // Back in text mode the text screen is as it was, on the terminal too.
  s.send_keys({"Escape"});
  ASSERT_TRUE(s.wait_for_text("TEXT AGAIN")) << s.screen().dump();
  const e2e::Screen text = s.screen();
  EXPECT_EQ(text.mode(), 3);
  EXPECT_EQ(text.text(0, 0, 11), "TEXT BEFORE");
  EXPECT_EQ(text.cursor_col(), 11);
  ASSERT_TRUE(s.wait_for_terminal_text("TEXT AGAIN")) << s.capture();
  shown = s.capture();
  EXPECT_EQ(e2e::capture_row(shown, 0).substr(0, 11), U"TEXT BEFORE") << shown;
  EXPECT_EQ(shown.find(surge_testing::kDemoText), std::string::npos) << shown;
  s.type("x");
  ASSERT_TRUE(s.wait_ended());
  EXPECT_EQ(s.exit_status(), 0);
}

TEST(GraphicsInTmux, ASignalInGraphicsGivesTheTerminalBack) {
  surge_testing::TempFolder work;
  e2e::Session::Options o;
  o.command = GRAPHICS_DEMO;
  o.args = {"ega"};
  o.workdir = work.path();
  o.env = {{"SURGE_DISPLAY", "terminal"}};
  e2e::Session s(o);
  ASSERT_TRUE(s.wait_for_terminal_text(surge_testing::kDemoText)) << s.capture();
  ASSERT_GT(s.program_pid(), 0);
  ::kill(s.program_pid(), SIGTERM);
  ASSERT_TRUE(s.wait_ended());
  EXPECT_EQ(s.exit_status(), 128 + SIGTERM);
  // The alternate screen is left: no picture, no symbols.
  const std::string shown = s.capture();
  EXPECT_EQ(shown.find(surge_testing::kDemoText), std::string::npos) << shown;
  for (int r = 0; r < 25; ++r)
    for (char32_t c : e2e::capture_row(shown, r)) EXPECT_FALSE(c >= U'\u2800' && c <= U'\u28FF') << shown;
  EXPECT_EQ(s.tmux({"display-message", "-p", "-t", "surge", "#{alternate_on}"}), "0\n");
}

TEST(GraphicsInTmux, SettingsItCannotFollowAreSaidAtTheEndAndTheDefaultsServe) {
  surge_testing::TempFolder work;
  e2e::Session::Options o;
  o.command = GRAPHICS_DEMO;
  o.args = {"cga"};
  o.workdir = work.path();
  o.env = {{"SURGE_DISPLAY", "window"},
           {"DISPLAY", ""},
           {"WAYLAND_DISPLAY", ""},
           {"SURGE_ADAPTER", "svga"},
           {"SURGE_PNG_DIR", work.file("not-a-folder") + "/png"}};
  work.write("not-a-folder", "a file");
  e2e::Session s(o);
  // The vga adapter took the CGA mode; the picture is in the terminal.
  ASSERT_TRUE(s.wait_for_terminal_text(surge_testing::kDemoText)) << s.capture();
  EXPECT_EQ(s.screen().mode(), 0x06);
  s.send_keys({"F10"});
  ASSERT_TRUE(s.wait_for_text("TEXT AGAIN"));
  s.type("x");
  ASSERT_TRUE(s.wait_ended());
  EXPECT_EQ(s.exit_status(), 0);
  // Wrapped lines joined again, with what scrolled off the top.
  const std::string said = s.tmux({"capture-pane", "-p", "-J", "-S", "-50", "-t", "surge"});
  EXPECT_NE(said.find("SURGE_ADAPTER=svga names no display adapter"), std::string::npos) << said;
  EXPECT_NE(said.find("no display is reachable"), std::string::npos) << said;
  EXPECT_NE(said.find("cannot make the picture folder"), std::string::npos) << said;
}

// The demo on a pseudo-terminal of the test's own, which answers the
// graphics query as a terminal with sixels or kitty graphics would.
class AnsweringTerminal {
 public:
  explicit AnsweringTerminal(const std::string& answer) : answer_(answer) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
      const std::string v = *e;
      if (v.rfind("SURGE_", 0) == 0 || v.rfind("TMUX", 0) == 0 || v.rfind("TERM", 0) == 0 || v.rfind("STY=", 0) == 0 ||
          v.rfind("KITTY", 0) == 0 || v.rfind("LC_TERMINAL", 0) == 0 || v.rfind("COLORTERM", 0) == 0)
        continue;
      env.push_back(v);
    }
    env.push_back("TERM=xterm-256color");
    env.push_back("SURGE_DISPLAY=terminal");
    std::vector<char*> envp;
    for (auto& v : env) envp.push_back(v.data());
    envp.push_back(nullptr);
    struct winsize ws {};
    ws.ws_row = 40;
    ws.ws_col = 120;
    ws.ws_xpixel = 1200;
    ws.ws_ypixel = 800;
    pid_ = ::forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ == 0) {
      char* argv[] = {const_cast<char*>(GRAPHICS_DEMO), const_cast<char*>("ega"), nullptr};
      ::execve(argv[0], argv, envp.data());
      ::_exit(127);
    }
  }
  ~AnsweringTerminal() {
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) ::close(fd_);
  }

  // Reads the program's output until `needle` has come after `from`
  // (answering the query on the way); false on time-out.
  bool read_until(const std::string& needle, std::size_t from = 0) {
    const auto until = std::chrono::steady_clock::now() + 60s;
    for (;;) {
      if (!answered_ && out_.find("\x1b[c") != std::string::npos) {
        write(answer_);
        answered_ = true;
      }
      if (out_.find(needle, from) != std::string::npos) return true;
      if (std::chrono::steady_clock::now() > until) return false;
      struct pollfd p {
        fd_, POLLIN, 0
      };
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[65536];
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return false;
      out_.append(buf, static_cast<std::size_t>(n));
    }
  }
  void write(const std::string& s) { (void)!::write(fd_, s.data(), s.size()); }
  bool wait_ended() {
    const auto until = std::chrono::steady_clock::now() + 60s;
    while (std::chrono::steady_clock::now() < until) {
      char buf[4096];
      struct pollfd p {
        fd_, POLLIN, 0
      };
      if (::poll(&p, 1, 50) > 0 && ::read(fd_, buf, sizeof buf) > 0) continue;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
    }
    return false;
  }
  const std::string& output() const { return out_; }

 private:
  std::string answer_;
  int fd_ = -1;
  pid_t pid_ = -1;
  bool answered_ = false;
  bool ended_ = false;
  std::string out_;
};

TEST(GraphicsProtocols, ATerminalThatAnswersItHasThemGetsSixelsOrKittyGraphics) {
  struct Case {
    const char* what;
    const char* answer;
    const char* image;
  };
  const Case cases[] = {
      {"sixels", "\x1b[?62;4;22c", "\x1bPq\"1;1;"},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", "\x1b_Ga=T,f=32,"},
  };
  for (const Case& c : cases) {
    AnsweringTerminal t(c.answer);
    ASSERT_TRUE(t.read_until(c.image)) << c.what << ": " << t.output().size() << " bytes";
    const std::size_t image = t.output().find(c.image);
    EXPECT_EQ(t.output().find("\xe2\xa0", image), std::string::npos) << c.what << ": no braille after the image";
    // A key redraws the picture with the same protocol.
    t.write("a");
    ASSERT_TRUE(t.read_until(c.image, image + 1)) << c.what;
    t.write("\x1b");
    ASSERT_TRUE(t.read_until("TEXT AGAIN")) << c.what;
    t.write("x");
    EXPECT_TRUE(t.wait_ended()) << c.what;
  }
}

}  // namespace
