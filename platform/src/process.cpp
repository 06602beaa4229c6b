// Starting a child program from the package's own folder and waiting.

#include "platform/process.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/console.h"
#include "platform/files.h"

namespace platform {

namespace {

// Finds a program in a folder and runs it, either as a child that is waited for or in place of the
// current process. Each way of starting one first goes through find_program, which turns a bare
// name into a checked path. The fork route suspends the console and reports only whether the
// program started, while the posix_spawn route sets a working directory and also returns the exit
// code or signal. Failures travel as kErr codes, with 0 for success.
bool ends_with_exe(const std::string& s) { return s.size() >= 4 && same_name(s.substr(s.size() - 4), ".exe"); }

// Takes the number as an argument because it may come from a child's pipe or from posix_spawn's
// result, not from this process's errno.
int error_for_errno(int e) {
  switch (e) {
    case ENOENT:
    case ENOTDIR:
      return kErrFileNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kErrAccessDenied;
    case ENOMEM:
    case EAGAIN:
    case E2BIG:
      return kErrNoMemory;
    case ENOEXEC:
      return kErrBadFormat;
    default:
      return kErrGeneral;
  }
}

// Ignores the keyboard's interrupt and quit signals while a child owns the
// terminal, as system() does, and restores the old handlers afterwards.
class IgnoreInteractiveSignals {
 public:
  // Ctrl+C goes to the terminal's whole foreground process group, so without this the waiting
  // parent could die along with the child.
  IgnoreInteractiveSignals() {
    struct sigaction ign {};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    ::sigaction(SIGINT, &ign, &old_int_);
    ::sigaction(SIGQUIT, &ign, &old_quit_);
  }
  ~IgnoreInteractiveSignals() {
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  // A copy would put the old handlers back a second time, perhaps while the child still runs.
  IgnoreInteractiveSignals(const IgnoreInteractiveSignals&) = delete;
  IgnoreInteractiveSignals& operator=(const IgnoreInteractiveSignals&) = delete;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
};

// Returns 0 once the program has run, whatever its exit status; nonzero means that it could not be
// started.
int spawn_and_wait(const std::string& path, const std::string& name, const std::string& argument) {
  std::vector<std::string> args = split_command_tail(argument);
  std::vector<char*> argv;
  // argv only points into name and args, so both must stay unchanged until the exec.
  argv.push_back(const_cast<char*>(name.c_str()));
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The child reports a failed exec through this pipe; a successful exec
  // closes it unwritten.
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return kErrNoMemory;

  // Set up before the fork, so that no interrupt can hit the parent between the child's start and
  // the wait. Every return below restores the handlers.
  IgnoreInteractiveSignals quiet;
  const pid_t pid = ::fork();
  if (pid < 0) {
    // Saved first, as close may overwrite errno.
    const int e = errno;
    ::close(report[0]);
    ::close(report[1]);
    return error_for_errno(e);
  }
  if (pid == 0) {
    // An ignored signal stays ignored across exec, so the child has to undo what it inherited from
    // the parent.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(SIGINT, &dfl, nullptr);
    ::sigaction(SIGQUIT, &dfl, nullptr);
    ::close(report[0]);
    ::execv(path.c_str(), argv.data());
    // Reached only when execv failed. _exit then skips the parent's exit handlers and leaves its
    // copied stdio buffers unflushed.
    const int e = errno;
    ssize_t ignored = ::write(report[1], &e, sizeof e);
    (void)ignored;
    ::_exit(127);
  }
  ::close(report[1]);
  int exec_errno = 0;
  ssize_t got;
  // Returns 0 bytes when a successful exec closes the child's end, or a whole int when it failed.
  // The parent's own write end must be closed by now, or the read would never see the end.
  do {
    got = ::read(report[0], &exec_errno, sizeof exec_errno);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);

  int status = 0;
  // The child is reaped even after a failed exec, so no zombie is left.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof exec_errno)) return error_for_errno(exec_errno);
  return 0;
}

}  // namespace

// Fills path and returns 0 only for an executable regular file; path may also be filled when an
// error is returned.
int find_program(const std::string& folder, const std::string& program, std::string& path) {
  std::string name = program;
  if (ends_with_exe(name)) name.resize(name.size() - 4);
  // Only a bare program name of the package is started.
  if (name.find('/') != std::string::npos || name.find("..") != std::string::npos) return kErrPathNotFound;
  // ".exe" alone has become empty here. An empty folder is how executable_dir reports failure, and
  // joining it would search the root directory.
  if (name.empty() || name[0] == '.' || folder.empty()) return kErrFileNotFound;
  path = resolve_name(folder + "/" + name);
  if (path.empty()) return kErrFileNotFound;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return kErrFileNotFound;
  // Directories usually carry the execute bit too, so access alone would let them through.
  if (!S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) return kErrAccessDenied;
  return 0;
}

int run_program_from(const std::string& folder, const std::string& program, const std::string& argument) {
  std::string path;
  if (const int e = find_program(folder, program, path); e != 0) return e;
  std::string name = program;
  if (ends_with_exe(name)) name.resize(name.size() - 4);

  // Asked once, so that suspend and resume stay paired whatever the child does.
  const bool with_console = has_console();
  if (with_console) console().suspend();
  const int result = spawn_and_wait(path, name, argument);
  if (with_console) console().resume();
  return result;
}

// Returns only on failure; on success the new program has replaced this process.
int exec_program(const std::string& program, const std::vector<std::string>& args) {
  std::string path;
  if (const int e = find_program(executable_dir(), program, path); e != 0) return e;
  // Copied because execv wants pointers to non-const characters.
  std::vector<std::string> words = args;
  std::string name = program;
  if (ends_with_exe(name)) name.resize(name.size() - 4);
  std::vector<char*> argv;
  argv.push_back(name.data());
  for (auto& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);
  ::execv(path.c_str(), argv.data());
  return error_for_errno(errno);
}

int run_program(const std::string& program, const std::string& argument) {
  return run_program_from(executable_dir(), program, argument);
}

// When error is 0, the child has ended and either code or signal was taken from its wait status.
ProgramExit run_program_in(const std::string& dir, const std::string& program, const std::vector<std::string>& args) {
  ProgramExit out;
  // The running program does not move while it runs.
  static const std::string folder = executable_dir();
  std::string path;
  if ((out.error = find_program(folder, program, path)) != 0) return out;
  std::string name = program;
  if (ends_with_exe(name)) name.resize(name.size() - 4);
  std::vector<std::string> words = args;
  std::vector<char*> argv;
  argv.push_back(name.data());
  for (auto& a : words) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The actions run in the child in the order added, before the exec. Standard input reads as
  // empty, and a relative program path would be looked up from dir.
  posix_spawn_file_actions_t actions;
  if (::posix_spawn_file_actions_init(&actions) != 0) {
    out.error = kErrNoMemory;
    return out;
  }
  ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  // The child takes the default action of every signal that its parent
  // catches (posix_spawn resets handlers by itself) and of those the
  // console ignores while a child runs.
  posix_spawnattr_t attr;
  ::posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  // The signal mask survives exec, so an empty one keeps the child from inheriting signals blocked
  // in the calling thread.
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigdefault(&attr, &defaults);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int e = ::posix_spawn(&pid, path.c_str(), &actions, &attr, argv.data(), environ);
  ::posix_spawnattr_destroy(&attr);
  ::posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns the error number itself instead of setting errno.
  if (e != 0) {
    out.error = error_for_errno(e);
    return out;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      out.error = kErrGeneral;
      return out;
    }
  }
  if (WIFSIGNALED(status)) out.signal = WTERMSIG(status);
  if (WIFEXITED(status)) out.code = WEXITSTATUS(status);
  return out;
}

// Prefers the CPUs this process may run on, which can be fewer than the machine has, then falls
// back to those online. The result is at least 1.
int available_cores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const long n = ::sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

bool stderr_is_terminal() { return ::isatty(2) == 1; }

// Builds a count byte, the text and a carriage return: "/A" becomes 0x02, '/', 'A', 0x0D. The
// count leaves out the return, and text past 126 characters is cut, so the whole never exceeds 128
// bytes.
std::string command_tail(const std::string& argument) {
  const std::size_t n = argument.size() < 126 ? argument.size() : 126;
  std::string tail;
  tail.push_back(static_cast<char>(n));
  tail.append(argument, 0, n);
  tail.push_back('\r');
  return tail;
}

// Splits at blanks and line ends without any quoting; runs of blanks give no empty words.
std::vector<std::string> split_command_tail(const std::string& argument) {
  std::vector<std::string> out;
  std::string cur;
  bool in_word = false;
  for (char c : argument) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (in_word) out.push_back(cur);
      cur.clear();
      in_word = false;
    } else {
      cur.push_back(c);
      in_word = true;
    }
  }
  // The last word has no blank after it to push it out.
  if (in_word) out.push_back(cur);
  return out;
}

// Returns an empty string when the link cannot be read.
std::string executable_dir() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink adds no terminating zero, so the length has to come from its result.
  std::string path(buf, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // For "/prog" the cut below would give an empty string, which callers take as failure.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace platform
