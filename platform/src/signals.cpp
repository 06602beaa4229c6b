#include "platform/signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

constexpr int kMostSteps = 8;
constexpr int kMostNames = 16;
constexpr std::size_t kNameBytes = 256;  // NAME_MAX + 1

// Read by the handler: plain data, each record published by its flag
// after it is complete.
SignalCleanup g_steps[kMostSteps];
volatile sig_atomic_t g_step_count = 0;

struct GuardedName {
  volatile sig_atomic_t armed;
  int dir_fd;
  pid_t owner;
  char name[kNameBytes];
};
GuardedName g_names[kMostNames];

// The disposition each signal had before the handler, restored before the
// signal is let through.
struct sigaction g_previous[NSIG];
bool g_installed = false;

// StopOnSignal: armed while one is held; the signal that came.
volatile sig_atomic_t g_stop_armed = 0;
volatile sig_atomic_t g_stop_signal = 0;

bool stops(int sig) { return sig == SIGINT || sig == SIGTERM || sig == SIGHUP; }

void remove_guarded_names() {
  const pid_t self = ::getpid();
  for (GuardedName& g : g_names)
    if (g.armed && g.owner == self) {
      ::unlinkat(g.dir_fd, g.name, 0);
      g.armed = 0;
    }
}

extern "C" void on_signal(int sig, siginfo_t* info, void*) {
  if (g_stop_armed && stops(sig)) {
    g_stop_signal = sig;
    return;
  }
  const int saved_errno = errno;
  remove_guarded_names();
  const int steps = g_step_count;
  for (int i = 0; i < steps; ++i) g_steps[i]();
  ::sigaction(sig, &g_previous[sig], nullptr);
  errno = saved_errno;
  // A fault of the program itself happens again when the handler returns,
  // now with the previous handler (a sanitizer's report) or the default
  // action; any other signal is sent again, to be taken when the handler
  // returns and unblocks it.
  const bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info && info->si_code > 0;
  if (!fault) ::raise(sig);
}

void install() {
  if (g_installed) return;
  g_installed = true;
  struct sigaction sa {};
  sigfillset(&sa.sa_mask);  // one run of the cleanup, whatever else comes
  sa.sa_sigaction = on_signal;
  sa.sa_flags = SA_SIGINFO | SA_RESTART;
  for (int sig : terminating_signals()) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0) continue;
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) continue;  // the caller's choice stays
    g_previous[sig] = old;
    ::sigaction(sig, &sa, nullptr);
  }
}

}  // namespace

std::vector<int> terminating_signals() {
  std::vector<int> s = {SIGHUP,  SIGINT,    SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,
                        SIGUSR1, SIGSEGV,   SIGUSR2, SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU,
                        SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) s.push_back(sig);
  return s;
}

void on_terminating_signal(SignalCleanup step) {
  SignalBlock block;
  install();
  if (!step) return;
  for (int i = 0; i < g_step_count; ++i)
    if (g_steps[i] == step) return;
  if (g_step_count < kMostSteps) {
    g_steps[g_step_count] = step;
    std::atomic_signal_fence(std::memory_order_release);
    g_step_count = g_step_count + 1;
  }
}

StopOnSignal::StopOnSignal() {
  SignalBlock block;
  install();
  g_stop_signal = 0;
  g_stop_armed = 1;
}

StopOnSignal::~StopOnSignal() { g_stop_armed = 0; }

int StopOnSignal::stop_requested() { return g_stop_signal; }

SignalBlock::SignalBlock() {
  sigset_t all;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, &old_);
}

SignalBlock::~SignalBlock() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

bool TemporaryNameGuard::hold(int dir_fd, const char* name) {
  release();
  const std::size_t len = std::strlen(name);
  if (len >= kNameBytes) return false;
  install();
  for (int i = 0; i < kMostNames; ++i) {
    GuardedName& g = g_names[i];
    if (g.armed) continue;
    g.dir_fd = dir_fd;
    g.owner = ::getpid();
    std::memcpy(g.name, name, len + 1);
    std::atomic_signal_fence(std::memory_order_release);
    g.armed = 1;
    slot_ = i;
    return true;
  }
  return false;
}

void TemporaryNameGuard::release() {
  if (slot_ < 0) return;
  g_names[slot_].armed = 0;
  std::atomic_signal_fence(std::memory_order_release);
  slot_ = -1;
}

}  // namespace platform
