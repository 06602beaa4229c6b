#include "platform/terminal_console.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/signals.h"

namespace platform {

namespace {

// What undoes the terminal setup.  A child leaves the alternate screen to
// the outermost program, so that handing the terminal on never shows the
// shell's screen.
constexpr char kLeaveChild[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?1006l\x1b[?1002l\x1b[?1000l";
constexpr char kLeaveOutermost[] = "\x1b[0m\x1b[?25h\x1b[0 q\x1b[?1006l\x1b[?1002l\x1b[?1000l\x1b[?1049l";
constexpr char kEnterScreen[] = "\x1b[?1049h";
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";

// Read by the signal handlers: only plain data set before they are armed.
struct termios g_saved;
const char* volatile g_restore = nullptr;
volatile std::size_t g_restore_len = 0;
volatile sig_atomic_t g_active = 0;
volatile sig_atomic_t g_resized = 0;

void write_raw(const char* s, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(STDOUT_FILENO, s, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        ::poll(nullptr, 0, 1);
        continue;
      }
      return;
    }
    s += w;
    n -= static_cast<std::size_t>(w);
  }
}

// Async-signal-safe: a constant string and tcsetattr.
void restore_terminal() {
  if (!g_active) return;
  g_active = 0;
  ssize_t ignored = ::write(STDOUT_FILENO, g_restore, g_restore_len);
  (void)ignored;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
}

extern "C" void on_resize(int) { g_resized = 1; }

extern "C" void restore_at_exit() { restore_terminal(); }

void install_handlers() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  on_terminating_signal(restore_terminal);
  struct sigaction winch {};
  sigemptyset(&winch.sa_mask);
  winch.sa_handler = on_resize;
  ::sigaction(SIGWINCH, &winch, nullptr);
  std::atexit(restore_at_exit);
}

void set_raw() {
  struct termios raw = g_saved;
  ::cfmakeraw(&raw);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

void terminal_size(int& rows, int& cols, int* pixel_width = nullptr, int* pixel_height = nullptr) {
  struct winsize ws {};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
    if (pixel_width) *pixel_width = ws.ws_xpixel;
    if (pixel_height) *pixel_height = ws.ws_ypixel;
  } else {
    rows = kRows;
    cols = kCols;
    if (pixel_width) *pixel_width = 0;
    if (pixel_height) *pixel_height = 0;
  }
}

}  // namespace

// --- StreamConsole ---------------------------------------------------------

StreamConsole::StreamConsole(int input_fd) : in_fd_(input_fd) {
  const char* m = std::getenv(kMouseVariable);
  mouse_present_ = !(m && std::strcmp(m, "0") == 0);
  video_.take_keys(keys_);
}

StreamConsole::~StreamConsole() { leave_keys(); }

void StreamConsole::leave_keys() {
  // Bytes that keep coming could hold the sequence open for ever: after a
  // few rounds what is there is taken as it stands.
  for (int round = 0; decoder_.pending() && !eof_ && round < 4; ++round) pump(wait_budget(-1));
  if (decoder_.pending()) take(decoder_.tick(decoder_.deadline()));
  video_.leave_keys(keys_);
}

void StreamConsole::suspend() { leave_keys(); }

void StreamConsole::resume() { video_.take_keys(keys_); }

std::uint64_t StreamConsole::now_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

int StreamConsole::wait_budget(int timeout_ms) {
  if (!decoder_.pending()) return timeout_ms;
  const std::uint64_t now = now_ms();
  const std::uint64_t due = decoder_.deadline();
  const int left = due > now ? static_cast<int>(due - now) : 0;
  return timeout_ms < 0 || left < timeout_ms ? left : timeout_ms;
}

void StreamConsole::take(const std::vector<InputEvent>& events) {
  for (const InputEvent& e : events) {
    if (e.kind == InputEvent::Kind::kKey) {
      if (keys_.size() < 4096) keys_.push_back(e.key);
    } else {
      latched_ |= e.mouse.buttons & ~mouse_.buttons;
      wheel_ += e.mouse.wheel;
      if (e.mouse.presses > 0) {
        presses_ += e.mouse.presses;
        press_ = e.mouse;
        press_row_ = e.cell_row;
        press_col_ = e.cell_col;
      }
      mouse_ = e.mouse;
      mouse_.wheel = 0;
      mouse_.presses = 0;
      cell_row_ = e.cell_row;
      cell_col_ = e.cell_col;
      mouse_seen_ = true;
    }
  }
}

void StreamConsole::pump(int timeout_ms) {
  if (eof_) {
    if (timeout_ms > 0) ::poll(nullptr, 0, timeout_ms);
    return;
  }
  struct pollfd p {};
  p.fd = in_fd_;
  p.events = POLLIN;
  const int r = ::poll(&p, 1, timeout_ms);
  if (r > 0) {
    std::uint8_t buf[512];
    const ssize_t n = ::read(in_fd_, buf, sizeof buf);
    if (n > 0) {
      const std::uint64_t now = now_ms();
      for (ssize_t i = 0; i < n; ++i) take(decoder_.feed(buf[i], now));
      // More input already waiting may finish a sequence cut at the end of
      // this read: it is read first, however long this read took, and only
      // a sequence with nothing after it can time out as a lone Esc.
      struct pollfd more {};
      more.fd = in_fd_;
      more.events = POLLIN;
      if (::poll(&more, 1, 0) > 0) return;
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      eof_ = true;
      take(decoder_.tick(decoder_.deadline()));  // a last lone ESC is a key
    }
  }
  take(decoder_.tick(now_ms()));
}

void StreamConsole::end_of_input() {
  std::fputs("surge: end of input\n", stderr);
  std::exit(0);
}

void StreamConsole::feed_input(const std::string& bytes) {
  const std::uint64_t now = now_ms();
  for (char c : bytes) take(decoder_.feed(static_cast<std::uint8_t>(c), now));
}

// A poll at the end of the input finds no key, as it would on a keyboard
// that nobody touches: a program that goes on working between its polls
// (writing a plot, waiting for a plotter) carries on.
bool StreamConsole::key_waiting() {
  present();
  pump(0);
  return !keys_.empty();
}

Key StreamConsole::read_key() {
  for (;;) {
    present();
    if (!keys_.empty()) {
      const Key k = keys_.front();
      keys_.pop_front();
      return k;
    }
    if (eof_) end_of_input();
    pump(wait_budget(-1));
  }
}

void StreamConsole::flush_keys() {
  pump(0);
  keys_.clear();
}

bool StreamConsole::mouse_reset() {
  pointer_level_ = -1;
  screen_mask_ = 0xFFFF;
  cursor_mask_ = 0x7700;
  latched_ = 0;
  return mouse_present_;
}

void StreamConsole::mouse_show() {
  if (pointer_level_ < 0) ++pointer_level_;
}

void StreamConsole::mouse_hide() { --pointer_level_; }

void StreamConsole::mouse_text_pointer(std::uint16_t screen_mask, std::uint16_t cursor_mask) {
  screen_mask_ = screen_mask;
  cursor_mask_ = cursor_mask;
}

MouseState StreamConsole::mouse_state() {
  if (!mouse_present_) return MouseState{};
  pump(0);
  MouseState s = mouse_;
  s.buttons |= latched_;  // a click shorter than one poll still counts once
  latched_ = 0;
  s.wheel = wheel_;
  wheel_ = 0;
  place_pointer(cell_row_, cell_col_, s.x, s.y);
  if (presses_ > 0) {
    s.presses = presses_;
    s.press_x = press_.press_x;
    s.press_y = press_.press_y;
    place_pointer(press_row_, press_col_, s.press_x, s.press_y);
    presses_ = 0;
  }
  return s;
}

void StreamConsole::place_pointer(int, int, int&, int&) const {}

void StreamConsole::wait_input(int ms) {
  present();
  if (!keys_.empty()) return;
  // A program that polls in a loop waits here for the input that can no
  // longer come.
  if (eof_ && !input_elsewhere_) end_of_input();
  pump(wait_budget(ms > 0 ? ms : 0));
}

TextPointer StreamConsole::pointer() const {
  TextPointer p;
  p.visible = mouse_present_ && mouse_seen_ && pointer_level_ == 0;
  p.row = mouse_.y / 8;
  p.col = mouse_.x / 8;
  p.screen_mask = screen_mask_;
  p.cursor_mask = cursor_mask_;
  return p;
}

// --- HeadlessConsole ---------------------------------------------------------

HeadlessConsole::HeadlessConsole() : StreamConsole(STDIN_FILENO) {}

// --- TerminalConsole ---------------------------------------------------------

TerminalConsole::TerminalConsole() : StreamConsole(STDIN_FILENO) {
  ::tcgetattr(STDIN_FILENO, &g_saved);
  outermost_ = std::getenv(kScreenOwnerVariable) == nullptr;
  if (outermost_) ::setenv(kScreenOwnerVariable, "1", 1);
  g_restore = outermost_ ? kLeaveOutermost : kLeaveChild;
  g_restore_len = outermost_ ? sizeof kLeaveOutermost - 1 : sizeof kLeaveChild - 1;
  install_handlers();
  enter();
  // The outermost program starts on an empty alternate screen; a child
  // paints over what its parent showed, which is what it shares.
  renderer_.invalidate(outermost_);
  present();
}

TerminalConsole::~TerminalConsole() {
  if (!outermost_) present();
  leave_keys();  // still in raw mode: what has been typed is read as keys
  restore_terminal();
  if (outermost_) ::unsetenv(kScreenOwnerVariable);
}

void TerminalConsole::enter() {
  set_raw();
  std::string s;
  if (outermost_) s += kEnterScreen;
  s += kMouseOn;
  write_out(s);
  g_active = 1;
  terminal_size(rows_, cols_, &pixel_width_, &pixel_height_);
  g_resized = 0;
}

void TerminalConsole::write_out(const std::string& s) { write_raw(s.data(), s.size()); }

void TerminalConsole::present() {
  if (suspended_) return;
  if (g_resized) {
    g_resized = 0;
    terminal_size(rows_, cols_, &pixel_width_, &pixel_height_);
    renderer_.invalidate(true);
    picture_full_ = true;
  }
  if (picture_) {
    const TerminalGeometry g{rows_, cols_, pixel_width_, pixel_height_};
    const std::string out = picture_->render(g, graphics_, picture_full_);
    picture_full_ = false;
    if (!out.empty()) write_out(out);
    return;
  }
  const std::string out = renderer_.render(video(), rows_, cols_, pointer());
  if (!out.empty()) write_out(out);
}

void TerminalConsole::place_pointer(int row, int col, int& x, int& y) const {
  int px, py;
  if (picture_ && picture_->pixel_at(row, col, px, py)) {
    x = px;
    y = py;
  }
}

bool TerminalConsole::show_picture(TerminalPicture* picture) {
  if (picture && !queried_) query_graphics();
  if (picture_ && picture_ != picture) write_out(picture_->remove());
  if (!picture && picture_) renderer_.invalidate(true);  // the text comes back whole
  picture_ = picture;
  picture_full_ = true;
  return true;
}

// Asks the terminal for sixels and kitty graphics.  Keys typed meanwhile
// are decoded as usual; a terminal that has not answered within the time
// limit is taken to have neither.
void TerminalConsole::query_graphics() {
  queried_ = true;
  const char* colorterm = std::getenv("COLORTERM");
  graphics_.truecolor = colorterm && (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0);
  write_out(kGraphicsQuery);
  constexpr int kTimeLimitMs = 1000;
  const std::uint64_t until = now_ms() + kTimeLimitMs;
  std::string got;
  GraphicsReplies r;
  for (;;) {
    const std::uint64_t now = now_ms();
    if (now >= until || eof_) break;
    struct pollfd p {};
    p.fd = in_fd_;
    p.events = POLLIN;
    if (::poll(&p, 1, static_cast<int>(until - now)) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(in_fd_, buf, sizeof buf);
    if (n <= 0) {
      if (n == 0 || (errno != EINTR && errno != EAGAIN)) break;
      continue;
    }
    got.append(buf, static_cast<std::size_t>(n));
    r = parse_graphics_replies(got);
    if (r.complete) break;
  }
  r = parse_graphics_replies(got);
  graphics_.sixel = r.sixel;
  graphics_.kitty = r.kitty;
  feed_input(r.other + r.pending);
}

void TerminalConsole::beep() { write_raw("\a", 1); }

void TerminalConsole::suspend() {
  present();
  StreamConsole::suspend();
  suspended_ = true;
  write_raw(kLeaveChild, sizeof kLeaveChild - 1);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
}

void TerminalConsole::resume() {
  suspended_ = false;
  set_raw();
  write_out(kMouseOn);
  g_active = 1;
  drop_partial_input();
  terminal_size(rows_, cols_, &pixel_width_, &pixel_height_);
  g_resized = 0;
  picture_full_ = true;
  StreamConsole::resume();
  // The child drew on the terminal and may have changed the video memory.
  renderer_.invalidate(false);
  present();
}

}  // namespace platform
