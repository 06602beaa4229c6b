// Runs a program of the build in the current directory as the plot chain
// runs it: no arguments, no terminal (SURGE_HEADLESS=1), and `input` as the
// keys on its standard input, which then ends.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace plotdata_test {

// The exit status (128 + N after signal N, -1 when it could not run, and
// kHung when it had not ended after two minutes, far beyond any run of
// these programs on a loaded machine; it is then killed).
inline constexpr int kHung = -2;

inline int run_program(const std::string& name, const std::string& input = "") {
  const std::string path = std::string(SURGE_BIN_DIR) + "/" + name;
  int in[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    ::dup2(in[0], STDIN_FILENO);
    const int null_out = ::open("/dev/null", O_WRONLY);
    if (null_out >= 0) {
      ::dup2(null_out, STDOUT_FILENO);
      ::dup2(null_out, STDERR_FILENO);
    }
    ::setenv("SURGE_HEADLESS", "1", 1);
    ::unsetenv("SURGE_VIDEO_FD");
    ::unsetenv("SURGE_SCREEN_OWNER");
    ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in[0]);
  // The keys fit the pipe; a program that never reads them must not block
  // the test, so a failed write is ignored.
  ::signal(SIGPIPE, SIG_IGN);
  if (!input.empty()) [[maybe_unused]]
    auto n = ::write(in[1], input.data(), input.size());
  ::close(in[1]);
  int status = 0;
  for (int waited_ms = 0;; waited_ms += 10) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0) return -1;
    if (waited_ms > 120000) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return kHung;
    }
    ::usleep(10000);
  }
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace plotdata_test
