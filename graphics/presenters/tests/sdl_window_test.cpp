// The window under a private Xvfb: its pixels read back through X11, keys
// and the close button sent to it through the X test extension.
#include "graphics/sdl_window.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "e2e/session.h"
#include "graphics/graphics.h"
#include "platform/keys.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"
#include "testing/xvfb.h"

// Last: Xlib's macros (None, True, Status) would clash with the others.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace graphics {
namespace {

using namespace std::chrono_literals;

// Polls `done` (with the window's events pumped) until it holds.
bool eventually(SdlWindow& w, const GraphicsFrame& f, const std::function<bool()>& done) {
  const auto until = std::chrono::steady_clock::now() + 60s;
  while (std::chrono::steady_clock::now() < until) {
    w.show(f);
    if (done()) return true;
    w.wait(20);
  }
  return false;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<surge_testing::XServer>();
    ASSERT_TRUE(server_->ok()) << server_->why();
    display_ = server_->name();
    x_ = static_cast<Display*>(server_->display());
  }
  void TearDown() override { server_.reset(); }

  unsigned long pixel(unsigned long window, int x, int y) { return server_->pixel(window, x, y); }
  void size_of(unsigned long window, int& w, int& h) { server_->size_of(window, w, h); }
  void press(KeySym sym, KeySym modifier = 0) { server_->press(sym, modifier); }
  void press_close_button(unsigned long window) { server_->press_close_button(window); }
  unsigned long find_window(const char* name) { return server_->find_window(name); }

  std::unique_ptr<surge_testing::XServer> server_;
  std::string display_;
  Display* x_ = nullptr;
};

// EGA picture: the left half green, the bottom right quarter red.
GraphicsDevice picture() {
  GraphicsDevice d(Adapter::kVga);
  platform::VideoState text{};
  d.enter(GraphicsMode::kEga16, text);
  for (int y = 0; y < 350; ++y) d.line(0, y, 319, y, 2, 0xFFFF);
  for (int y = 175; y < 350; ++y) d.line(320, y, 639, y, 4, 0xFFFF);
  return d;
}

TEST_F(WindowTest, ShowsThePictureAt4To3AndGivesKeysAsBiosCodes) {
  GraphicsDevice d = picture();
  const GraphicsFrame& f = d.frame();
  SdlWindow w("window test");
  ASSERT_TRUE(w.open(f)) << w.error();
  const unsigned long win = w.x11_window();
  ASSERT_NE(win, 0u);
  int ww = 0, wh = 0;
  size_of(win, ww, wh);
  EXPECT_EQ(ww * 3, wh * 4) << ww << " x " << wh;
  ASSERT_TRUE(eventually(w, f,
                         [&] {
                           return pixel(win, ww / 4, wh / 2) == 0x00AA00 &&
                                  pixel(win, ww * 3 / 4, wh * 7 / 8) == 0xAA0000 &&
                                  pixel(win, ww * 3 / 4, wh / 8) == 0x000000;
                         }))
      << std::hex << pixel(win, ww / 4, wh / 2) << " " << pixel(win, ww * 3 / 4, wh * 7 / 8);

  XSetInputFocus(x_, win, RevertToParent, CurrentTime);
  XSync(x_, False);
  std::deque<platform::Key> keys;
  // Keys seen, less the F3s still coming from the focus handshake.
  auto got = [&](std::deque<platform::Key> want) {
    return eventually(w, f,
                      [&] {
                        w.take_keys(keys, platform::keys::kF10);
                        while (!keys.empty() && keys.front() == platform::keys::kF3) keys.pop_front();
                        return keys.size() >= want.size();
                      }) &&
           keys == want;
  };
  // Focus may take a moment: a key sent before it arrives goes elsewhere,
  // so F3 is pressed until one comes.
  ASSERT_TRUE(eventually(w, f, [&] {
    press(XK_F3);
    w.take_keys(keys, platform::keys::kF10);
    return !keys.empty();
  }));
  EXPECT_EQ(keys.front(), platform::keys::kF3);
  keys.clear();
  press(XK_a);
  EXPECT_TRUE(got({0x1E61})) << std::hex << (keys.empty() ? 0 : keys.front());
  keys.clear();
  press(XK_a, XK_Control_L);
  EXPECT_TRUE(got({0x1E01}));
  keys.clear();
  press(XK_Return);
  press(XK_Escape);
  EXPECT_TRUE(got({platform::keys::kEnter, platform::keys::kEsc}));
  keys.clear();

  press_close_button(win);
  EXPECT_TRUE(got({platform::keys::kF10}));
  w.close();
  EXPECT_EQ(w.x11_window(), 0u);
}

TEST_F(WindowTest, AResizedWindowIsRedrawnWithBarsBesideThePicture) {
  GraphicsDevice d = picture();
  SdlWindow w("window test");
  ASSERT_TRUE(w.open(d.frame())) << w.error();
  const unsigned long win = w.x11_window();
  XResizeWindow(x_, win, 1000, 450);
  XSync(x_, False);
  // The picture is 600 x 450 in the middle: bars 200 wide on each side.
  ASSERT_TRUE(eventually(w, d.frame(),
                         [&] {
                           int ww = 0, wh = 0;
                           size_of(win, ww, wh);
                           return ww == 1000 && wh == 450 && pixel(win, 100, 225) == 0 && pixel(win, 900, 400) == 0 &&
                                  pixel(win, 350, 225) == 0x00AA00 && pixel(win, 750, 400) == 0xAA0000 &&
                                  pixel(win, 750, 50) == 0;
                         }))
      << std::hex << pixel(win, 350, 225) << " " << pixel(win, 750, 400) << " " << pixel(win, 100, 225);
  // A new frame shows at once.
  d.line(0, 0, 639, 349, 0, 0xFFFF);
  for (int y = 0; y < 350; ++y) d.line(0, y, 639, y, 14, 0xFFFF);
  EXPECT_TRUE(eventually(w, d.frame(), [&] { return pixel(win, 500, 225) == 0xFFFF55; }));
}

// The top-level window of that name, 0 while there is none.
// A real program in a terminal that shows its picture in a window: keys
// from the window and from the terminal reach it alike, the close button
// ends its graphics, and the text screen comes back.
TEST_F(WindowTest, AProgramInATerminalShowsItsPictureInAWindow) {
  surge_testing::TempFolder work;
  e2e::Session::Options o;
  o.command = GRAPHICS_DEMO;
  o.args = {"ega"};
  o.workdir = work.path();
  o.env = {{"DISPLAY", display_}, {"SURGE_DISPLAY", "window"}};
  e2e::Session s(o);
  const auto until = std::chrono::steady_clock::now() + 60s;
  unsigned long win = 0;
  while (!(win = find_window("graphics_demo")) && std::chrono::steady_clock::now() < until) ::poll(nullptr, 0, 20);
  ASSERT_NE(win, 0u) << s.screen().dump();
  EXPECT_EQ(s.screen().mode(), 0x10);
  int ww = 0, wh = 0;
  size_of(win, ww, wh);
  // The blue box at the top left of the demo picture.
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen&) { return pixel(win, ww * 80 / 640, wh * 60 / 350) == 0x0000AA; }));
  XSetInputFocus(x_, win, RevertToParent, CurrentTime);
  XSync(x_, False);
  ASSERT_TRUE(s.wait_until([&](const e2e::Screen& sc) {
    if (sc.text(2, 0, 8) == "KEY 3D00") return true;
    press(XK_F3);
    return false;
  })) << s.screen().dump();
  press(XK_a);
  EXPECT_TRUE(s.wait_for_text("KEY 1E61")) << s.screen().dump();
  s.type("b");  // the terminal's keys still count
  EXPECT_TRUE(s.wait_for_text("KEY 3062")) << s.screen().dump();
  press_close_button(win);
  ASSERT_TRUE(s.wait_for_text("TEXT AGAIN")) << s.screen().dump();
  EXPECT_EQ(s.screen().text(0, 0, 11), "TEXT BEFORE");
  EXPECT_EQ(s.screen().text(2, 0, 8), "        ") << "the text screen as it was before the graphics";
  EXPECT_TRUE(s.wait_until([&](const e2e::Screen&) { return find_window("graphics_demo") == 0; }));
  s.type("x");
  ASSERT_TRUE(s.wait_ended());
  EXPECT_EQ(s.exit_status(), 0) << s.tmux({"capture-pane", "-p", "-J", "-S", "-50", "-t", "surge"});
}

TEST(WindowWithoutDisplay, RefusesToOpenAndSaysWhy) {
  const char* saved = std::getenv("DISPLAY");
  const std::string keep = saved ? saved : "";
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  GraphicsDevice d = picture();
  SdlWindow w("no display");
  EXPECT_FALSE(w.open(d.frame()));
  EXPECT_NE(w.error().find("DISPLAY"), std::string::npos);
  if (saved) ::setenv("DISPLAY", keep.c_str(), 1);
}

}  // namespace
}  // namespace graphics
