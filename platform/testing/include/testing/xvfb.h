// A private X server for the tests of windows, and what a test does with
// it through X11 and its test extension.
//
//   surge_testing::XServer x;                 // Xvfb, DISPLAY set meanwhile
//   ASSERT_TRUE(x.ok()) << x.why();
//   const unsigned long win = x.wait_for_window("trcview");
//   x.click(win, 100, 50);                     // window coordinates
//   EXPECT_EQ(x.pixel(win, 10, 10), 0xFFFFFFu);
//
// The server is started with -displayfd, so that its number is one no
// other server holds; it dies with the test process however that ends.
// Windows are plain numbers here and the connection an opaque pointer
// (Display*), so that Xlib's macros stay out of the tests that need
// nothing else of it.
#pragma once

#include <chrono>
#include <string>

#include "testing/temp_folder.h"

namespace surge_testing {

class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // Whether the server runs and the connection is open; why not.
  bool ok() const { return display_ != nullptr; }
  const std::string& why() const { return why_; }
  // ":N", also in DISPLAY while the server lives.
  const std::string& name() const { return name_; }
  // The connection, a Display*.
  void* display() const { return display_; }

  // The viewable top-level window of that title, 0 when there is none;
  // the same, waiting for it at most `limit`.
  unsigned long find_window(const std::string& title) const;
  unsigned long wait_for_window(const std::string& title,
                                std::chrono::milliseconds limit = std::chrono::seconds(60)) const;
  // The colour of the window's pixel (x, y), 0xRRGGBB.
  unsigned long pixel(unsigned long window, int x, int y) const;
  void size_of(unsigned long window, int& width, int& height) const;
  void focus(unsigned long window) const;
  // A key (an X keysym) pressed and let go, with a modifier held if given.
  void press(unsigned long keysym, unsigned long modifier = 0) const;
  // The pointer to the window's point (x, y); a button (1 left, 3 right,
  // 4 and 5 the wheel away from and towards the user) down or up.
  void move_pointer(unsigned long window, int x, int y) const;
  void button(int number, bool down) const;
  void click(unsigned long window, int x, int y, int number = 1) const;
  // The window manager's delete request (the close button).
  void press_close_button(unsigned long window) const;

 private:
  TempFolder log_{"surge-xvfb"};
  int pid_ = -1;
  std::string name_;
  std::string why_;
  void* display_ = nullptr;
};

}  // namespace surge_testing
