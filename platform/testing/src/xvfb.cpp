/*
 * Starts an Xvfb server for a test and acts as the user in front of it. The constructor forks the
 * server, reads from a pipe the display number it chose, puts that in DISPLAY and connects; when a
 * step fails, why_ says so and there is no connection. The other methods work over that one
 * connection and need it open. Key and pointer events go through XTest and are flushed but not
 * waited for, so a test has to poll for their effect.
 */
#include "testing/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdlib>

#include "testing/run_program.h"

// Last: Xlib's macros (None, True, Status) would clash with the others.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace surge_testing {

namespace {

Display* dpy(void* d) { return static_cast<Display*>(d); }

}  // namespace

XServer::XServer() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    why_ = "no pipe for Xvfb's display number";
    return;
  }
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // The server goes with the test, however the test ends: left behind,
    // it would keep the test runner waiting on the output it holds.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the test died before prctl took hold, no death signal would come; a changed parent pid
    // shows that case.
    if (::getppid() != parent) ::_exit(1);
    const int log = ::open(log_.file("xvfb.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (log >= 0) {
      ::dup2(log, STDOUT_FILENO);
      ::dup2(log, STDERR_FILENO);
    }
    // Both pipe ends close at exec, so this copy is the one through which Xvfb can answer.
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
  // Xvfb picks a free display and writes its number and a newline when it is ready. If it cannot
  // be run, its end of the pipe closes and the read ends the loop at once; for that, the parent's
  // own write end had to be closed first. The 60 s apply to the wait for each byte.
  while (number.find('\n') == std::string::npos && ::poll(&p, 1, 60000) > 0) {
    char c;
    if (::read(fds[0], &c, 1) != 1) break;
    number.push_back(c);
  }
  ::close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    why_ = "Xvfb did not start within 60 s (scripts/deps.sh installs it): " + log_.read("xvfb.log");
    return;
  }
  // "99" and a newline give ":99". Programs started from here on inherit it as DISPLAY, and
  // without WAYLAND_DISPLAY they are not drawn to a Wayland session.
  name_ = ":" + number.substr(0, number.find('\n'));
  ::setenv("DISPLAY", name_.c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  // A window that goes away between two requests is no failure here.
  XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  display_ = XOpenDisplay(name_.c_str());
  if (!display_) why_ = "no connection to Xvfb on " + name_;
}

// Disconnects before stopping the server, since Xlib ends the whole process when it finds the
// server gone from an open connection.
XServer::~XServer() {
  if (display_) XCloseDisplay(dpy(display_));
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    wait_for_child(pid_, "Xvfb, sent SIGTERM,", std::chrono::seconds(30));
  }
  ::unsetenv("DISPLAY");
}

// Looks at the root's direct children, where top-level windows stand when no window manager puts
// them in frames. The title has to match exactly and the window has to be viewable; otherwise the
// result is 0.
unsigned long XServer::find_window(const std::string& title) const {
  Display* x = dpy(display_);
  Window root = DefaultRootWindow(x), parent = 0, *children = nullptr;
  unsigned int n = 0;
  unsigned long found = 0;
  if (!XQueryTree(x, root, &root, &parent, &children, &n)) return 0;
  for (unsigned int i = 0; i < n && !found; ++i) {
    char* name = nullptr;
    XWindowAttributes a;
    if (XFetchName(x, children[i], &name) && name && title == name && XGetWindowAttributes(x, children[i], &a) &&
        a.map_state == IsViewable)
      found = children[i];
    if (name) XFree(name);
  }
  if (children) XFree(children);
  return found;
}

// Looks at least once, then about every 20 ms; the poll without descriptors is just a sleep. Gives
// 0 when the limit passes.
unsigned long XServer::wait_for_window(const std::string& title, std::chrono::milliseconds limit) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  unsigned long win = 0;
  while (!(win = find_window(title)) && std::chrono::steady_clock::now() < until) ::poll(nullptr, 0, 20);
  return win;
}

unsigned long XServer::pixel(unsigned long window, int x, int y) const {
  XImage* img = XGetImage(dpy(display_), window, x, y, 1, 1, AllPlanes, ZPixmap);
  // Real pixels are masked to 24 bits, so this value cannot be one: white is 0xFFFFFF.
  if (!img) return 0xFFFFFFFF;
  const unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
  XDestroyImage(img);
  return p;
}

void XServer::size_of(unsigned long window, int& width, int& height) const {
  XWindowAttributes a;
  XGetWindowAttributes(dpy(display_), window, &a);
  width = a.width;
  height = a.height;
}

void XServer::focus(unsigned long window) const {
  XSetInputFocus(dpy(display_), window, RevertToParent, CurrentTime);
  // Waits until the server has handled the request, so that keys sent next go to this window.
  XSync(dpy(display_), False);
}

// Keys go to the window with the focus, so call focus() first. A keysym is turned into a physical
// key: the one for 'A' presses the same key as 'a' and needs Shift as the modifier. A modifier of
// 0 means none.
void XServer::press(unsigned long keysym, unsigned long modifier) const {
  Display* x = dpy(display_);
  if (modifier) XTestFakeKeyEvent(x, XKeysymToKeycode(x, modifier), True, 0);
  XTestFakeKeyEvent(x, XKeysymToKeycode(x, keysym), True, 0);
  XTestFakeKeyEvent(x, XKeysymToKeycode(x, keysym), False, 0);
  if (modifier) XTestFakeKeyEvent(x, XKeysymToKeycode(x, modifier), False, 0);
  XFlush(x);
}

void XServer::move_pointer(unsigned long window, int x, int y) const {
  Display* d = dpy(display_);
  int rx = 0, ry = 0;
  Window child;
  // XTest moves in root coordinates: point (5, 7) of a window at (100, 50) is (105, 57).
  XTranslateCoordinates(d, window, DefaultRootWindow(d), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, 0);
  XFlush(d);
}

// Acts where the pointer is, so a press, a move_pointer and a release make a drag.
void XServer::button(int number, bool down) const {
  XTestFakeButtonEvent(dpy(display_), static_cast<unsigned int>(number), down ? True : False, 0);
  XFlush(dpy(display_));
}

void XServer::click(unsigned long window, int x, int y, int number) const {
  move_pointer(window, x, y);
  button(number, true);
  button(number, false);
}

// Sends the message a window manager sends for its close button, so the program can react in its
// own way. With an empty event mask it goes to the client that created the window.
void XServer::press_close_button(unsigned long window) const {
  Display* x = dpy(display_);
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window, False, NoEventMask, &e);
  XFlush(x);
}

}  // namespace surge_testing
