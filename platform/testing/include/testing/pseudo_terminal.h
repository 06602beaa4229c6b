// A pseudo-terminal for the serial-port tests: the test holds the master
// side, and the slave's name is the device the port opens.
//
//   surge_testing::PseudoTerminal pty;
//   platform::SerialOptions o;              // with SURGE_SERIAL = pty.slave_name()
//   ... the code under test writes to the slave ...
//   std::string got = pty.read_for(100);
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace surge_testing {

class PseudoTerminal {
 public:
  // Unlocked at once, or left locked (the slave cannot be opened yet)
  // until unlock().
  explicit PseudoTerminal(bool unlocked = true) {
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0 || ::grantpt(fd_) != 0) throw std::runtime_error("no pseudo-terminal");
    const char* name = ::ptsname(fd_);
    if (!name) throw std::runtime_error("no pseudo-terminal name");
    slave_ = name;
    if (unlocked) unlock();
  }
  ~PseudoTerminal() {
    if (fd_ >= 0) ::close(fd_);
  }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  void unlock() {
    if (::unlockpt(fd_) != 0) throw std::runtime_error("cannot unlock the pseudo-terminal");
  }
  int master() const { return fd_; }
  const std::string& slave_name() const { return slave_; }

  // What the slave side sent, read until nothing more came for `quiet_ms`.
  std::string read_for(int quiet_ms) const {
    std::string got;
    char buf[4096];
    for (;;) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, quiet_ms) <= 0 || !(p.revents & POLLIN)) return got;
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) return got;
      got.append(buf, static_cast<std::size_t>(n));
    }
  }
  void send(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
      if (n <= 0) throw std::runtime_error("cannot write to the pseudo-terminal");
      done += static_cast<std::size_t>(n);
    }
  }

 private:
  int fd_ = -1;
  std::string slave_;
};

}  // namespace surge_testing
