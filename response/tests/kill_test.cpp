// The solver and the modal program ended by a signal at a random moment
// of their run: the folder then holds the old result or the whole new
// one, and no other file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/signals.h"
#include "support/problem_files.h"
#include "testing/run_program.h"
#include "testing/temp_folder.h"

namespace response_test {
namespace {

using Clock = std::chrono::steady_clock;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// AddressSanitizer takes SIGSEGV, SIGBUS, SIGFPE and SIGILL for its report
// of a fault of the program.  Its handler is not safe at every moment:
// one of these sent while its runtime starts up (before main) makes the
// report wait for ever on a lock that the start-up holds.  Sent from
// outside, the signals here are to reach the program as they do without
// the sanitizers.
void leave_crash_signals_to_the_program() {
  if (!kSanitized) return;
  const char* options = std::getenv("ASAN_OPTIONS");
  std::string all = options ? std::string(options) + ":" : std::string();
  all += "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
  ::setenv("ASAN_OPTIONS", all.c_str(), 1);
}

std::vector<std::string> folder() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Ended {
  int status = 0;
  std::chrono::microseconds took{};
};

// Runs the program of the build in the current folder; with `sig`, sends
// it that signal `after` its start.  `unnamed` false makes it write
// through named temporaries.
Ended run(const std::string& program, bool unnamed, int sig = 0, std::chrono::microseconds after = {},
          pid_t* started = nullptr) {
  const std::string path = surge_testing::built_program(program);
  // Until the exec the child is still the test, with the test's handlers
  // (the sanitizers' among them): a signal that comes before it waits,
  // and ends the child as it would end the program.
  sigset_t all, before;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &before);
  const Clock::time_point start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    // What the test runner ignores is not the program's to inherit.
    for (int s : platform::terminating_signals()) ::signal(s, SIG_DFL);
    leave_crash_signals_to_the_program();
    if (unnamed)
      ::unsetenv(platform::kUnnamedFilesVariable);
    else
      ::setenv(platform::kUnnamedFilesVariable, "0", 1);
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  Ended r;
  if (started) *started = pid;
  if (pid < 0) return r;
  if (sig != 0) {
    // The moment of the kill is the point of the test, not a wait.
    std::this_thread::sleep_until(start + after);
    ::kill(pid, sig);
  }
  r.status = surge_testing::wait_for_child(pid, path);
  r.took = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  return r;
}

bool unnamed_files_here() {
  const int fd = ::open(".", O_TMPFILE | O_RDWR, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

struct Program {
  const char* name;
  const char* result;
  void (*write_problem)();
};

// A line of 1 m under a step far longer than its delay, driven by a fast
// ramp: a thousand internal steps for each of 3000 steps (a tenth of a
// second), and a report of 300 blocks, longer than one write.
void solver_problem() {
  const Line line{2, {2.5e-7, 5e-8, 5e-8, 2.5e-7}, {1e-10, -2e-11, -2e-11, 1e-10}, 1.0};
  write_file("modan.tmp", modal_report(line));
  write_file("matrix.tmp", matrix_text(line));
  write_file("time.tmp", time_text(1e-7, 3000, 10));
  write_file("network.tmp",
             network_text({generator(50, ramp(1, 1e-8)), resistor(50), resistor(50), capacitor(1e-9, 0, 10)}));
}

void modal_problem() {
  Line line{9, {}, {}, 1500.0};
  for (int i = 0; i < 9; ++i)
    for (int j = 0; j < 9; ++j) {
      line.l.push_back(i == j ? 4e-7 : 1e-7 / (1 + std::abs(i - j)));
      line.c.push_back(i == j ? 1e-10 : -1e-11 / (1 + std::abs(i - j)));
    }
  write_file("matrix.tmp", matrix_text(line));
}

const Program kPrograms[] = {{"response", "lresout.dat", solver_problem}, {"modan", "modan.dat", modal_problem}};

class KilledRun : public ::testing::TestWithParam<std::tuple<int, bool>> {};

INSTANTIATE_TEST_SUITE_P(Programs, KilledRun, ::testing::Combine(::testing::Values(0, 1), ::testing::Bool()),
                         [](const auto& test) {
                           return std::string(kPrograms[std::get<0>(test.param)].name) +
                                  (std::get<1>(test.param) ? "Unnamed" : "Named");
                         });

// Named temporaries: every catchable signal.  Unnamed files: the usual
// three and SIGKILL, which no handler sees.
TEST_P(KilledRun, LeavesTheOldResultOrTheWholeNewOneAndNothingElse) {
  const Program& p = kPrograms[std::get<0>(GetParam())];
  const bool unnamed = std::get<1>(GetParam());
  surge_testing::TempWorkFolder dir;
  if (unnamed && !unnamed_files_here()) GTEST_SKIP() << "the file system of " << dir.path() << " has no O_TMPFILE";
  p.write_problem();
  const std::vector<std::string> problem = folder();

  const Ended full = run(p.name, unnamed);
  ASSERT_TRUE(WIFEXITED(full.status) && WEXITSTATUS(full.status) == 0) << full.status;
  const std::string complete = read_file(p.result);
  ASSERT_GT(complete.size(), 1000u);
  std::vector<std::string> all = problem;
  all.push_back(p.result);
  std::sort(all.begin(), all.end());

  std::vector<int> signals;
  if (unnamed) {
    signals = {SIGTERM, SIGINT, SIGHUP};
    signals.insert(signals.end(), 8, SIGKILL);
  } else {
    signals = platform::terminating_signals();
  }
  // Replacing a file takes a second, hidden name for an instant, which
  // only SIGKILL can leave behind; the next run that ends removes it.
  std::vector<std::string> left_by_kill;
  std::mt19937 random(20240611);
  long latest = full.took.count() * 11 / 10;
  int killed = 0;
  for (int sig : signals) {
    const std::chrono::microseconds after(std::uniform_int_distribution<long>(0, latest)(random));
    SCOPED_TRACE("signal " + std::to_string(sig) + " after " + std::to_string(after.count()) + " us");
    write_file(p.result, "the old result");
    pid_t pid = 0;
    const Ended r = run(p.name, unnamed, sig, after, &pid);
    if (WIFSIGNALED(r.status)) {
      EXPECT_EQ(WTERMSIG(r.status), sig);
      ++killed;
    } else {
      EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.status;
      left_by_kill.clear();
      // Over before the kill, and none killed yet (a busy machine wakes the
      // test late, or ran the first run slowly): the next kills come sooner.
      if (killed == 0) latest = std::max(latest / 2, 1L);
    }
    std::vector<std::string> names = folder();
    if (sig == SIGKILL) {
      const std::string hidden = "." + std::string(p.result) + "." + std::to_string(pid) + "-";
      for (const std::string& name : names)
        if (name.rfind(hidden, 0) == 0) left_by_kill.push_back(name);
    }
    std::erase_if(names, [&](const std::string& name) {
      return std::find(left_by_kill.begin(), left_by_kill.end(), name) != left_by_kill.end();
    });
    EXPECT_EQ(names, all);
    const std::string left = read_file(p.result);
    EXPECT_TRUE(left == "the old result" || left == complete) << left.size() << " bytes";
  }
  EXPECT_GT(killed, 0) << "every signal came after the end of the run";
  run(p.name, unnamed);
  EXPECT_EQ(folder(), all);
}

}  // namespace
}  // namespace response_test
