// The serial port on termios.

#include "platform/serial.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "textio/text_lines.h"

namespace platform {

namespace {

constexpr long kLongestWait = 65535;  // the largest time BASIC takes, in ms
constexpr int kLinePollMs = 10;       // how often a line that is down is looked at again

struct Speed {
  long baud;
  speed_t code;
};
constexpr Speed kSpeeds[] = {{75, B75},       {110, B110},     {150, B150},     {300, B300},      {600, B600},
                             {1200, B1200},   {1800, B1800},   {2400, B2400},   {4800, B4800},    {9600, B9600},
                             {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};

bool speed_code(long baud, speed_t& code) {
  for (const Speed& s : kSpeeds)
    if (s.baud == baud) {
      code = s.code;
      return true;
    }
  return false;
}

bool starts_with_nocase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  return true;
}

// A whole number of decimal digits up to `most`.
bool whole(std::string_view s, long most, long& out) {
  if (s.empty() || s.size() > 9) return false;
  long n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (n > most) return false;
  out = n;
  return true;
}

using Clock = std::chrono::steady_clock;

// Rounded up: a wait in whole milliseconds never ends before its limit.
int ms_left(Clock::time_point until) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

class TermiosLine : public SerialLine {
 public:
  TermiosLine(int fd, const SerialOptions& o) : fd_(fd), o_(o) {}
  ~TermiosLine() override { ::close(fd_); }

  // The modem-status bits, or false when the device has no such lines.
  bool status(int& bits) const { return ::ioctl(fd_, TIOCMGET, &bits) == 0; }

  // Waits until each of DSR, CTS and CD that has a time limit is up: at
  // most its own limit each, or all of them until `until` when given.
  bool lines_up(const SerialOptions& o, const Clock::time_point* until) const {
    struct Line {
      int bit;
      int ms;
    };
    const Line lines[] = {{TIOCM_DSR, o.dsr_ms}, {TIOCM_CTS, o.cts_ms}, {TIOCM_CAR, o.cd_ms}};
    for (const Line& l : lines) {
      if (l.ms <= 0) continue;
      const Clock::time_point limit = until ? *until : Clock::now() + std::chrono::milliseconds(l.ms);
      for (;;) {
        int bits = 0;
        if (!status(bits)) return true;  // no modem lines: always up
        if (bits & l.bit) break;
        if (Clock::now() >= limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(kLinePollMs));
      }
    }
    return true;
  }

  bool write(std::string_view bytes) override {
    if (!lines_up(o_, nullptr)) return false;
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return false;
      // The device takes nothing now: wait for room, as long as the limit.
      if (!wait_for(POLLOUT, o_.write_limit_ms())) return false;
    }
    return true;
  }

  bool read_byte(char& c, int ms) override {
    // A raw line without a minimum reads 0 bytes when nothing is there,
    // so the device is asked first; nothing to read after it said there
    // was means the other side has gone.
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(std::max(ms, 0));
    for (;;) {
      if (!wait_for(POLLIN, ms_left(until))) return false;
      const ssize_t n = ::read(fd_, &c, 1);
      if (n == 1) return true;
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      return false;
    }
  }

 private:
  // True when the device is ready for `events` within `ms`.
  bool wait_for(short events, int ms) const {
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      pollfd p{fd_, events, 0};
      const int r = ::poll(&p, 1, ms_left(until));
      if (r > 0) return (p.revents & events) != 0;
      if (r == 0) return false;
      if (errno != EINTR) return false;
    }
  }

  int fd_;
  SerialOptions o_;
};

// Errors after which a device may still open within the open limit: it is
// busy, or not ready yet.
bool may_open_later(int e) { return e == EBUSY || e == EAGAIN || e == EIO || e == EINTR || e == EWOULDBLOCK; }

bool set_line(int fd, const SerialOptions& o) {
  speed_t speed;
  if (!speed_code(o.baud, speed)) return false;
  termios t;
  if (::tcgetattr(fd, &t) != 0) return false;
  ::cfmakeraw(&t);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS | CLOCAL);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  t.c_cflag |= kSizes[o.data_bits - 5] | CREAD | HUPCL;
  if (o.stop_bits == 2) t.c_cflag |= CSTOPB;
  switch (o.parity) {
    case 'E':
      t.c_cflag |= PARENB;
      break;
    case 'O':
      t.c_cflag |= PARENB | PARODD;
      break;
    case 'S':
      t.c_cflag |= PARENB | CMSPAR;
      break;
    case 'M':
      t.c_cflag |= PARENB | CMSPAR | PARODD;
      break;
    default:
      break;
  }
  if (o.parity != 'N') t.c_iflag |= INPCK;
  // Carrier Detect ignored: the port works whatever that line says.
  if (o.cd_ms <= 0) t.c_cflag |= CLOCAL;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) return false;
  if (::tcsetattr(fd, TCSANOW, &t) != 0) return false;
  // DTR up; RTS up unless RS said otherwise.  A device without these
  // lines refuses, and that is no failure.
  int dtr = TIOCM_DTR, rts = TIOCM_RTS;
  ::ioctl(fd, TIOCMBIS, &dtr);
  ::ioctl(fd, o.raise_rts ? TIOCMBIS : TIOCMBIC, &rts);
  ::tcflush(fd, TCIFLUSH);
  return true;
}

}  // namespace

int SerialOptions::open_limit_ms() const { return open_ms >= 0 ? open_ms : 10 * std::max(cd_ms, dsr_ms); }

int SerialOptions::write_limit_ms() const {
  const int ms = std::max(cts_ms, dsr_ms);
  return ms > 0 ? ms : 1000;
}

bool parse_serial_options(std::string_view text, SerialOptions& out) {
  SerialOptions o = out;
  text = textio::trim(text);
  if (!starts_with_nocase(text, "COM")) return false;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  long port;
  if (!whole(text.substr(3, colon - 3), 9, port) || port < 1) return false;
  o.port = static_cast<int>(port);

  std::vector<std::string_view> items;
  std::string_view rest = text.substr(colon + 1);
  for (;;) {
    const std::size_t comma = rest.find(',');
    items.push_back(textio::trim(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }

  // Speed, parity, data bits and stop bits by their places (each may be
  // left empty), then the named options in any order.
  std::size_t i = 0;
  long n;
  if (i < items.size() && !items[i].empty()) {
    speed_t code;
    if (!whole(items[i], 115200, n) || !speed_code(n, code)) return false;
    o.baud = n;
  }
  if (++i < items.size() && !items[i].empty()) {
    if (items[i].size() != 1) return false;
    const char p = static_cast<char>(std::toupper(static_cast<unsigned char>(items[i][0])));
    if (std::string_view("NEOSM").find(p) == std::string_view::npos) return false;
    o.parity = p;
  }
  if (++i < items.size() && !items[i].empty()) {
    if (!whole(items[i], 8, n) || n < 5) return false;
    o.data_bits = static_cast<int>(n);
  }
  if (++i < items.size() && !items[i].empty()) {
    if (!whole(items[i], 2, n) || n < 1) return false;
    o.stop_bits = static_cast<int>(n);
  }
  for (++i; i < items.size(); ++i) {
    const std::string_view item = items[i];
    if (item.size() == 2 && starts_with_nocase(item, "RS")) {
      o.raise_rts = false;
      continue;
    }
    struct Timed {
      const char* name;
      int* ms;
    };
    const Timed timed[] = {{"OP", &o.open_ms}, {"CS", &o.cts_ms}, {"DS", &o.dsr_ms}, {"CD", &o.cd_ms}};
    bool known = false;
    for (const Timed& t : timed) {
      if (!starts_with_nocase(item, t.name)) continue;
      const std::string_view number = item.substr(2);
      if (number.empty()) {
        n = 0;
      } else if (!whole(number, kLongestWait, n)) {
        return false;
      }
      *t.ms = static_cast<int>(n);
      known = true;
      break;
    }
    if (!known) return false;
  }
  out = o;
  return true;
}

std::string serial_device(int port) {
  if (port == 1)
    if (const char* named = std::getenv(kSerialVariable); named && *named) return named;
  return "/dev/ttyS" + std::to_string(port - 1);
}

bool SerialLine::write(std::string_view) { return false; }
bool SerialLine::read_byte(char&, int) { return false; }

std::unique_ptr<SerialLine> open_serial(const SerialOptions& options) {
  if (options.data_bits < 5 || options.data_bits > 8) return nullptr;
  const std::string device = serial_device(options.port);
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(options.open_limit_ms());
  int fd;
  for (;;) {
    fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) break;
    if (!may_open_later(errno) || Clock::now() >= until) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(kLinePollMs));
  }
  if (!::isatty(fd) || !set_line(fd, options)) {
    ::close(fd);
    return nullptr;
  }
  auto line = std::make_unique<TermiosLine>(fd, options);
  // The lines the options name must come up within the open limit.
  if (!line->lines_up(options, &until)) return nullptr;
  return line;
}

}  // namespace platform
