// A pen plotter on a pseudo-terminal, for the serial road's tests: it
// answers the error query "OE" and the buffer query ESC ".B" as a plotter
// does (a number and a carriage return) and records every other byte it
// receives, the commands.  SURGE_SERIAL names its device while it lives.
//
//   SimulatedPlotter plotter;                  // error 0, 1024 bytes free
//   plotter.error = 3;
//   plotter.free_bytes = [](int query) { return query < 5 ? 50 : 1024; };
//   plotter.start();
//   ... F7 to the port ...
//   ASSERT_TRUE(plotter.finish());           // the last bytes have come in
//   EXPECT_EQ(plotter.commands(), file_contents);
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/serial.h"
#include "plotter/hpgl_stream.h"
#include "testing/pseudo_terminal.h"

namespace plotter {

class SimulatedPlotter {
 public:
  // One query as it came: its kind ('E' for OE, 'B' for ESC .B) and how
  // many command bytes had come before it.
  struct Query {
    char kind;
    std::size_t after;
  };

  SimulatedPlotter() {
    ::setenv(platform::kSerialVariable, pty_.slave_name().c_str(), 1);
    // Held open so that the master side never sees the port hang up.
    slave_ = ::open(pty_.slave_name().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  ~SimulatedPlotter() {
    stop();
    ::unsetenv(platform::kSerialVariable);
    if (slave_ >= 0) ::close(slave_);
  }
  SimulatedPlotter(const SimulatedPlotter&) = delete;
  SimulatedPlotter& operator=(const SimulatedPlotter&) = delete;

  // Set before start().
  long error = 0;                                                        // the answer to OE
  std::function<long(int query)> free_bytes = [](int) { return 1024; };  // to the n-th ESC .B (from 0)
  bool silent = false;                                                   // never answers
  // Called with the commands so far each time bytes come in.
  std::function<void(const std::string& commands)> on_commands;

  void start() {
    thread_ = std::thread([this] { run(); });
  }
  void stop() {
    done_ = true;
    if (thread_.joinable()) thread_.join();
  }
  // Bytes written to the port reach the plotter a little later: waits
  // (10 s at most) until `pred` holds on what has come in.
  bool wait_until(const std::function<bool(const SimulatedPlotter&)>& pred) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!pred(*this)) {
      if (std::chrono::steady_clock::now() > until) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // Waits for the last command of a stream, the one that parks the pen,
  // then stops.  False when it did not come.
  bool finish() {
    const std::string park = hpgl::park_command();
    const bool parked = wait_until([&](const SimulatedPlotter& p) {
      const std::string c = p.commands();
      return c.size() >= park.size() && c.compare(c.size() - park.size(), park.size(), park) == 0;
    });
    stop();
    return parked;
  }
  // Waits for the first query, then stops.
  bool finish_after_first_query() {
    const bool asked = wait_until([](const SimulatedPlotter& p) { return !p.queries().empty(); });
    stop();
    return asked;
  }

  std::string commands() const {
    std::lock_guard<std::mutex> lock(m_);
    return commands_;
  }
  std::vector<Query> queries() const {
    std::lock_guard<std::mutex> lock(m_);
    return queries_;
  }

 private:
  enum class State { kStart, kLetter, kParameters, kLabel, kEscape, kDevice };

  void run() {
    char buf[512];
    while (!done_) {
      pollfd p{pty_.master(), POLLIN, 0};
      if (::poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
      const ssize_t n = ::read(pty_.master(), buf, sizeof buf);
      if (n <= 0) continue;
      std::string snapshot;
      {
        std::lock_guard<std::mutex> lock(m_);
        for (ssize_t i = 0; i < n; ++i) take(buf[i]);
        snapshot = commands_;
      }
      if (on_commands) on_commands(snapshot);
    }
  }

  void answer(long value) {
    if (silent) return;
    pty_.send(std::to_string(value) + "\r");
  }

  // The plotter's reading of HP-GL: two-letter mnemonics, parameters up
  // to ";" or the next mnemonic, labels up to the terminator (code 3), and
  // the device-control sequences after ESC.
  void take(char c) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    switch (state_) {
      case State::kStart:
      case State::kParameters:
        if (c == 27) {
          state_ = State::kEscape;
          return;
        }
        if (letter) {
          first_ = c;
          state_ = State::kLetter;
          return;
        }
        commands_ += c;
        if (c == ';') state_ = State::kStart;
        return;
      case State::kLetter: {
        const std::string mnemonic{first_, c};
        if (mnemonic == "OE") {
          queries_.push_back({'E', commands_.size()});
          answer(error);
          state_ = State::kStart;
          return;
        }
        commands_ += mnemonic;
        state_ = mnemonic == "LB" ? State::kLabel : State::kParameters;
        return;
      }
      case State::kLabel:
        commands_ += c;
        if (c == 3) state_ = State::kStart;
        return;
      case State::kEscape:
        state_ = c == '.' ? State::kDevice : State::kStart;
        if (c != '.') commands_ += std::string{'\x1b', c};
        return;
      case State::kDevice:
        state_ = State::kStart;
        if (c == 'B') {
          queries_.push_back({'B', commands_.size()});
          answer(free_bytes(buffer_queries_++));
          return;
        }
        commands_ += std::string{'\x1b', '.', c};
        return;
    }
  }

  surge_testing::PseudoTerminal pty_;
  int slave_ = -1;
  std::thread thread_;
  std::atomic<bool> done_{false};
  mutable std::mutex m_;
  std::string commands_;
  std::vector<Query> queries_;
  State state_ = State::kStart;
  char first_ = 0;
  int buffer_queries_ = 0;
};

}  // namespace plotter
