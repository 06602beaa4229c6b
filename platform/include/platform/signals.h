// What happens when a signal ends a program.
//
// One handler catches every signal whose default action ends the process
// (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGXFSZ, SIGXCPU,
// the user and real-time signals, and the crash signals).  It runs the
// cleanup steps that the program registered -- putting the terminal back,
// removing named temporary files -- and then lets the signal end the
// process as it would have without the handler (with the handler that was
// there before, so that a sanitizer still reports a crash).  A signal that
// the program inherited as ignored stays ignored.  Everything the handler
// does is async-signal-safe.
#pragma once

#include <csignal>
#include <vector>

namespace platform {

// The signals that the handler catches: every one that ends a process by
// default and can be caught (not SIGKILL or SIGSTOP).
std::vector<int> terminating_signals();

// A step run by the handler before the program ends.  It must be
// async-signal-safe (write, tcsetattr, unlinkat and the like).
using SignalCleanup = void (*)();

// Installs the handler (once) and adds `step` to what it runs; nullptr
// only installs the handler.  Steps run in the order they were added.
void on_terminating_signal(SignalCleanup step);

// While one is held, an interrupt (SIGINT, Ctrl-C), SIGTERM or SIGHUP no
// longer ends the program: the handler only records it, after the
// cleanup steps' temporary names are left alone, and a long run (a sweep
// of many cases) asks stop_requested() between its steps and ends in
// order.  Children started meanwhile take the signals' default actions.
class StopOnSignal {
 public:
  StopOnSignal();
  ~StopOnSignal();
  StopOnSignal(const StopOnSignal&) = delete;
  StopOnSignal& operator=(const StopOnSignal&) = delete;

  // The signal that asked to stop, 0 while none has.
  static int stop_requested();
};

// Blocks every catchable signal in this thread for its lifetime, so that
// the handler never sees a step half done (a file created but not yet
// registered).  The programs are single-threaded; a helper thread of a
// library would still take signals meanwhile.
class SignalBlock {
 public:
  SignalBlock();
  ~SignalBlock();
  SignalBlock(const SignalBlock&) = delete;
  SignalBlock& operator=(const SignalBlock&) = delete;

 private:
  sigset_t old_;
};

// A file `name` in the folder open as `dir_fd` that the handler removes if
// a signal ends the program while the guard holds it.  Only the process
// that set the guard removes the file (a child forked meanwhile does not).
// Create the file and guard it inside one SignalBlock.
class TemporaryNameGuard {
 public:
  TemporaryNameGuard() = default;
  ~TemporaryNameGuard() { release(); }
  TemporaryNameGuard(const TemporaryNameGuard&) = delete;
  TemporaryNameGuard& operator=(const TemporaryNameGuard&) = delete;

  // False when the name is too long or every slot is taken (the file is
  // then left to the program's own cleanup on its normal paths).
  bool hold(int dir_fd, const char* name);
  void release();

 private:
  int slot_ = -1;
};

}  // namespace platform
