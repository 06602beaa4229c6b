#include "testing/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace surge_testing {

namespace {

// Settings that must not leak from the test's own environment into the
// programs under test.
bool inherited_setting_to_drop(const char* entry) {
  static const char* const kDrop[] = {"TMUX=", "TMUX_PANE=", "SURGE_SCREEN_OWNER=", "SURGE_VIDEO_FD=",
                                      "SURGE_VIDEO_FILE=", "SURGE_HEADLESS=", "SURGE_ADAPTER=", "SURGE_DISPLAY=",
                                      "SURGE_PNG_DIR=", "SURGE_RUN="};
  for (const char* d : kDrop)
    if (std::strncmp(entry, d, std::strlen(d)) == 0) return true;
  return false;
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

  const pid_t pid = ::fork();
  if (pid < 0) {
    for (int fd : {out[0], out[1], in[0], in[1]}) ::close(fd);
    return result;
  }
  if (pid == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    if (options.with_errors) ::dup2(out[1], STDERR_FILENO);
    ::dup2(in[0], STDIN_FILENO);
    if (!options.dir.empty() && ::chdir(options.dir.c_str()) != 0) ::_exit(126);
    // The alarm survives the exec: a program that hangs is killed.
    if (options.limit_seconds > 0) ::alarm(options.limit_seconds);
    const rlimit memory{options.memory_kib * 1024, options.memory_kib * 1024};
    if (options.memory_kib > 0 && ::setrlimit(RLIMIT_AS, &memory) != 0) ::_exit(126);
    ::execvpe(args[0], args.data(), env.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(in[0]);
  // The input is written without waiting: what a program never reads must
  // not hold the test up.
  ::signal(SIGPIPE, SIG_IGN);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  if (!options.input.empty()) [[maybe_unused]]
    const ssize_t written = ::write(in[1], options.input.data(), options.input.size());
  ::close(in[1]);
  char buf[4096];
  for (;;) {
    const ssize_t n = ::read(out[0], buf, sizeof buf);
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
  while (::waitpid(pid, &st, 0) < 0 && errno == EINTR) {
  }
  result.status = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
  return result;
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
  options.limit_seconds = 120;
  return run({built_program(name)}, options).status;
}

}  // namespace surge_testing
