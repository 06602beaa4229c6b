/*
 * Sends a plot over a serial line and asks the plotter for its error state and free buffer space
 * before more follows. handshake() sends the queries, read_answer() turns each reply into a number
 * within a time limit, and keys are polled in between so that Esc can stop the plot. Once the end
 * state is not kDone, send() and handshake() refuse, until park() sets it back for the closing
 * commands.
 */
#include <chrono>

#include "platform/console.h"
#include "plotter/pen_plot.h"
#include "screen/input.h"

namespace plotter::pen {

namespace {

// Nine digits reach 999999999 at most, which fits even a 32-bit long, so the sum in read_answer()
// cannot overflow.
constexpr int kLongestAnswer = 9;  // digits of a number the plotter sends
constexpr std::string_view kErrorQuery = "OE";
constexpr std::string_view kBufferQuery = "\x1b.B";

bool is_yes(platform::Key k) { return key_char(k) == 'y' || key_char(k) == 'Y'; }

}  // namespace

platform::SerialOptions port_options() {
  platform::SerialOptions o;
  platform::parse_serial_options(kPortOptions, o);
  return o;
}

int answer_limit_ms() { return port_options().write_limit_ms(); }

bool read_answer(platform::SerialLine& line, long& value, int ms) {
  using Clock = std::chrono::steady_clock;
  // One deadline covers the whole number, not each byte, so a slow trickle of digits cannot
  // stretch the wait.
  const Clock::time_point until = Clock::now() + std::chrono::milliseconds(ms);
  bool negative = false, sign = false;
  int digits = 0;
  long n = 0;
  for (;;) {
    // Rounded up, so that the answer is not given up before its limit.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
    char c;
    if (!line.read_byte(c, left > 0 ? static_cast<int>(left) : 0)) return false;
    const bool before = digits == 0 && !sign;
    // Also skips the line feed left over when the answer before ended in CR LF, since reading
    // stops at the CR. For example, LF, "-12" and CR give -12.
    if (before && (c == ' ' || c == '\r' || c == '\n')) continue;
    if (before && (c == '-' || c == '+')) {
      sign = true;
      negative = c == '-';
      continue;
    }
    if (c >= '0' && c <= '9') {
      if (++digits > kLongestAnswer) return false;
      n = n * 10 + (c - '0');
      continue;
    }
    if (digits > 0 && (c == '\r' || c == '\n' || c == ',')) {
      value = negative ? -n : n;
      return true;
    }
    return false;
  }
}

bool PortSink::poll_key() {
  if (!platform::console().key_waiting()) return false;
  last_key_ = screen::read_key();
  return true;
}

// The abort-plotting prompt: true for y.  Any other key shows "Plotting
// ..." again and the plot goes on.
bool PortSink::ask_abort() {
  screen_.prompt(std::string("Abort plotting (y/N)? ") + kBlock);
  last_key_ = screen::read_key();
  if (is_yes(last_key_)) {
    end_ = RoadEnd::kAborted;
    return true;
  }
  screen_.prompt("Plotting ...");
  screen_.mark_key_bar_hidden();
  return false;
}

bool PortSink::handshake() {
  if (end_ != RoadEnd::kDone) return false;
  // Forgets the key of an earlier handshake, since poll_key() leaves last_key_ alone when nothing
  // is waiting.
  if (!poll_key()) last_key_ = 0;
  if (key_char(last_key_) == kEscChar && ask_abort()) return false;
  long answer;
  if (!send(kErrorQuery)) return false;
  if (!read_answer(line_, answer, answer_ms_) || (answer != 0 && answer != 3)) {
    end_ = RoadEnd::kFailed;
    return false;
  }
  // Asks again until the plotter has room for the next piece. The number of rounds has no limit:
  // only enough space, a confirmed abort or a failed exchange ends the loop.
  for (;;) {
    poll_key();
    if (key_char(last_key_) == kEscChar && ask_abort()) return false;
    if (!send(kBufferQuery)) return false;
    if (!read_answer(line_, answer, answer_ms_)) {
      end_ = RoadEnd::kFailed;
      return false;
    }
    if (answer >= kMinFreeBuffer) return true;
  }
}

bool PortSink::send(std::string_view text) {
  if (end_ != RoadEnd::kDone) return false;
  if (line_.write(text)) return true;
  end_ = RoadEnd::kFailed;
  return false;
}

RoadEnd PortSink::park() {
  // The stream starts again for the last commands; a y at the abort
  // prompt now gives the parking up.
  end_ = RoadEnd::kDone;
  std::string lift = "PU;IW;";
  lift += hpgl::kEndOfLine;
  if (send(lift) && handshake()) send(hpgl::park_command());
  // Parking that went through still counts as an abort, so the result is kAborted or kFailed,
  // never kDone.
  if (end_ == RoadEnd::kDone) end_ = RoadEnd::kAborted;
  return end_;
}

}  // namespace plotter::pen
