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
#include <string>

#include "e2e/session.h"
#include "graphics/graphics.h"
#include "platform/keys.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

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
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    const pid_t parent = ::getpid();
    xvfb_ = ::fork();
    if (xvfb_ == 0) {
      // The server goes with the test, however the test ends: left behind,
      // it would keep the test runner waiting on the output it holds.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(1);
      const int log = ::open(server_log_.file("xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (log >= 0) {
        ::dup2(log, STDOUT_FILENO);
        ::dup2(log, STDERR_FILENO);
      }
      const int displayfd = ::dup(fds[1]);  // without close-on-exec
      const std::string fd = std::to_string(displayfd);
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    struct pollfd p {
      fds[0], POLLIN, 0
    };
    while (number.find('\n') == std::string::npos && ::poll(&p, 1, 60000) > 0) {
      char c;
      if (::read(fds[0], &c, 1) != 1) break;
      number.push_back(c);
    }
    ::close(fds[0]);
    ASSERT_NE(number.find('\n'), std::string::npos)
        << "Xvfb did not start within 60 s (scripts/deps.sh installs it): " << server_log_.read("xvfb.log");
    display_ = ":" + number.substr(0, number.find('\n'));
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    // A window that goes away between two requests is no failure here.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    x_ = XOpenDisplay(display_.c_str());
    ASSERT_NE(x_, nullptr) << "no connection to Xvfb on " << display_;
  }
  void TearDown() override {
    if (x_) XCloseDisplay(x_);
    if (xvfb_ > 0) {
      ::kill(xvfb_, SIGTERM);
      surge_testing::wait_for_child(xvfb_, "Xvfb, sent SIGTERM,", std::chrono::seconds(30));
    }
    ::unsetenv("DISPLAY");
  }

  // The colour of the window's pixel (x, y), 0xRRGGBB.
  unsigned long pixel(unsigned long window, int x, int y) {
    XImage* img = XGetImage(x_, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!img) return 0xFFFFFFFF;
    const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
  }
  void size_of(unsigned long window, int& w, int& h) {
    XWindowAttributes a;
    XGetWindowAttributes(x_, window, &a);
    w = a.width;
    h = a.height;
  }
  void press(KeySym sym, KeySym modifier = 0) {
    if (modifier) XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, modifier), True, 0);
    XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, sym), True, 0);
    XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, sym), False, 0);
    if (modifier) XTestFakeKeyEvent(x_, XKeysymToKeycode(x_, modifier), False, 0);
    XFlush(x_);
  }

  // The close button: the window manager's delete request.
  void press_close_button(unsigned long window) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_, window, False, NoEventMask, &e);
    XFlush(x_);
  }

  surge_testing::TempFolder server_log_{"surge-xvfb"};
  pid_t xvfb_ = -1;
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
unsigned long find_window(Display* x, const char* name) {
  Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
  unsigned int n = 0;
  unsigned long found = 0;
  if (!XQueryTree(x, root, &root, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    char* title = nullptr;
    XWindowAttributes a;
    if (XFetchName(x, children[i], &title) && title && std::string(title) == name &&
        XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable)
      found = children[i];
    if (title) XFree(title);
  }
  if (children) XFree(children);
  return found;
}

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
  while (!(win = find_window(x_, "graphics_demo")) && std::chrono::steady_clock::now() < until) ::poll(nullptr, 0, 20);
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
  EXPECT_TRUE(s.wait_until([&](const e2e::Screen&) { return find_window(x_, "graphics_demo") == 0; }));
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
