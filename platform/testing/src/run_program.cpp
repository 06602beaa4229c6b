#include "testing/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

extern char** environ;

namespace surge_testing {

namespace {

// Settings that must not leak from the test's own environment into the
// programs under test.
bool inherited_setting_to_drop(const char* entry) {
  static const char* const kDrop[] = {
      "TMUX=",           "TMUX_PANE=",     "SURGE_SCREEN_OWNER=", "SURGE_VIDEO_FD=", "SURGE_VIDEO_FILE=",
      "SURGE_HEADLESS=", "SURGE_ADAPTER=", "SURGE_DISPLAY=",      "SURGE_PNG_DIR=",  "SURGE_RUN="};
  for (const char* d : kDrop)
    if (std::strncmp(entry, d, std::strlen(d)) == 0) return true;
  return false;
}

using Clock = std::chrono::steady_clock;

// A time as the messages write it: "1 s", "0.25 s".
std::string seconds_text(std::chrono::milliseconds t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", static_cast<double>(t.count()) / 1000.0);
  return buf;
}

// Milliseconds until `t`, rounded up; 0 once it has come.
int ms_until(Clock::time_point t) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(t - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Polls for the end of the child `pid` until `deadline`: true with its
// wait status in `st` once it has ended (-1 when there is no such child).
bool wait_until(pid_t pid, Clock::time_point deadline, int& st) {
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    const pid_t r = ::waitpid(pid, &st, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) {
      st = -1;
      return true;
    }
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(20));
  }
}

}  // namespace

RunResult run(const std::vector<std::string>& argv, const RunOptions& options) {
  RunResult result;
  if (argv.empty()) return result;
  int out[2], in[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return result;
  if (::pipe2(in, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return result;
  }
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> settings = options.settings;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e)
    if (!inherited_setting_to_drop(*e)) env.push_back(*e);
  for (auto& s : settings) env.push_back(s.data());
  env.push_back(nullptr);

  const Clock::time_point start = Clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    for (int fd : {out[0], out[1], in[0], in[1]}) ::close(fd);
    return result;
  }
  if (pid == 0) {
    // What the test runner ignores is not the program's to inherit.
    for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE}) ::signal(sig, SIG_DFL);
    ::dup2(out[1], STDOUT_FILENO);
    if (options.with_errors) ::dup2(out[1], STDERR_FILENO);
    ::dup2(in[0], STDIN_FILENO);
    // What the test runner left open (its log, its pipes) is not the
    // program's: a server it starts would hold them after the test.
    ::closefrom(STDERR_FILENO + 1);
    if (!options.dir.empty() && ::chdir(options.dir.c_str()) != 0) ::_exit(126);
    // The alarm survives the exec: a program that hangs is killed.
    if (options.limit.count() > 0) {
      const auto us = std::chrono::duration_cast<std::chrono::microseconds>(options.limit).count();
      itimerval alarm{};
      alarm.it_value.tv_sec = static_cast<time_t>(us / 1000000);
      alarm.it_value.tv_usec = static_cast<suseconds_t>(us % 1000000);
      ::setitimer(ITIMER_REAL, &alarm, nullptr);
    }
    const rlimit memory{options.memory_kib * 1024, options.memory_kib * 1024};
    if (options.memory_kib > 0 && ::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(126);
    ::execvpe(args[0], args.data(), env.data());
    ::_exit(127);
  }
  result.pid = pid;
  ::close(out[1]);
  ::close(in[0]);
  // The input is written without waiting: what a program never reads must
  // not hold the test up.
  ::signal(SIGPIPE, SIG_IGN);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  if (!options.input.empty()) [[maybe_unused]]
    const ssize_t written = ::write(in[1], options.input.data(), options.input.size());
  ::close(in[1]);
  // Past the alarm, and a grace for the program to end on it, the run is
  // ended from here.
  const bool limited = options.limit.count() > 0;
  const Clock::time_point give_up = Clock::now() + options.limit + options.grace;
  bool output_held = false;  // still open at the end: by the program, or what it left behind
  const Clock::time_point signal_at = start + options.signal_after;
  bool signal_due = options.signal != 0;
  // The moment of the signal is the point of the run: it is sent then,
  // unless the program has ended (its output closed) before.
  auto send_signal_when_due = [&] {
    if (!signal_due || Clock::now() < signal_at) return;
    signal_due = false;
    result.signalled = ::kill(pid, options.signal) == 0;
  };
  char buf[4096];
  for (;;) {
    send_signal_when_due();
    int left = limited ? ms_until(give_up) : -1;
    if (left == 0) {
      output_held = true;
      break;
    }
    if (signal_due) {
      const auto until_signal = std::chrono::ceil<std::chrono::microseconds>(signal_at - Clock::now()).count();
      if (until_signal < 1000) {
        // Closer than a poll's millisecond: waited for here.
        std::this_thread::sleep_until(signal_at);
        continue;
      }
      left = left < 0 ? static_cast<int>(until_signal / 1000) : std::min(left, static_cast<int>(until_signal / 1000));
    }
    pollfd p{out[0], POLLIN, 0};
    const int r = ::poll(&p, 1, left);
    if (r == 0 || (r < 0 && errno == EINTR)) continue;
    const ssize_t n = r > 0 ? ::read(out[0], buf, sizeof buf) : -1;
    if (n > 0) {
      result.output.append(buf, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  ::close(out[0]);
  int st = 0;
  bool killed = false;
  if (limited && !wait_until(pid, give_up, st)) {
    ::kill(pid, SIGKILL);
    killed = true;
  }
  if (killed || !limited) {
    while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
  }
  result.took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  result.status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
  if (killed || (limited && WIFSIGNALED(st) && WTERMSIG(st) == SIGALRM))
    ADD_FAILURE() << argv[0] << " was still running after its time limit of " << seconds_text(options.limit)
                  << " and was killed";
  else if (output_held)
    ADD_FAILURE() << argv[0] << " left a process behind that held its output past its time limit of "
                  << seconds_text(options.limit);
  return result;
}

int wait_for_child(pid_t pid, const std::string& what, std::chrono::seconds limit) {
  int st = 0;
  if (wait_until(pid, Clock::now() + limit, st)) {
    if (st == -1) ADD_FAILURE() << what << " is no child process of the test";
    return st;
  }
  ::kill(pid, SIGKILL);
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  ADD_FAILURE() << what << " was still running after " << limit.count() << " s and was killed";
  return st;
}

std::string built_program(const std::string& name) {
  const std::string path = std::string(SURGE_BIN_DIR) + "/" + name;
  if (::access(path.c_str(), X_OK) != 0)
    ADD_FAILURE() << "the test needs the program " << path << ", which is not built";
  return path;
}

int run_headless(const std::string& name, const std::string& input) {
  RunOptions options;
  options.input = input;
  options.settings = {"SURGE_HEADLESS=1"};
  return run({built_program(name)}, options).status;
}

}  // namespace surge_testing
