/*
 * Runs a program in the pane of a tmux server of its own and lets a test type into it and look at
 * it. Input goes in through tmux's send-keys; output comes back two ways, as the cells in the
 * video file and as the text of the pane. The wait functions poll one of these views, or the
 * pane's state, until a deadline. The tmux commands here share one socket path in the control
 * folder, so that path has to be set before the first of them runs. A forked guard process takes
 * the session down when the test process ends without its destructor.
 */
#include "e2e/session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "testing/run_program.h"

namespace e2e {

namespace {

// The guard's script and session_test.cpp spell this name out as "surge", so a change here has to
// be made there too.
constexpr const char* kSessionName = "surge";
constexpr auto kPollInterval = std::chrono::milliseconds(10);

// A tmux command is done in a moment; one that is not has hung.
surge_testing::RunOptions tmux_options() {
  surge_testing::RunOptions o;
  o.limit = std::chrono::seconds(30);
  return o;
}

// Within single quotes the shell takes characters literally, so only the quote itself needs work:
// it closes the string, adds an escaped quote and opens the string again, and it's becomes
// 'it'\''s'. An empty word becomes '' and stays an argument of its own.
std::string shell_quote(const std::string& word) {
  std::string q = "'";
  for (char c : word) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

}  // namespace

// Makes the shell the pane's process and runs argv as its child. The script saves the terminal
// settings, runs the program, compares the settings and prints a line such as "status 0 terminal
// restored". The sleep then keeps the pane alive, so wait for that line with
// wait_for_terminal_text; ended() stays false while the sleep runs.
Session::Options under_reporting_shell(const std::vector<std::string>& argv, const std::string& workdir,
                                       std::vector<std::pair<std::string, std::string>> env) {
  Session::Options o;
  o.command = "/bin/sh";
  o.args = {"-c",
            "[ -z \"${PATH_FRONT:-}\" ] || PATH=\"$PATH_FRONT:$PATH\"; "
            "before=$(stty -g); \"$@\"; status=$?; "
            "[ \"$(stty -g)\" = \"$before\" ] && t=restored || t=changed; echo \"status $status terminal $t\"; "
            "exec sleep 600",
            "sh"};
  // After -c and the script, sh takes the next word as $0. The "sh" above fills that place, so
  // "$@" is exactly argv.
  o.args.insert(o.args.end(), argv.begin(), argv.end());
  o.workdir = workdir;
  o.env = std::move(env);
  return o;
}

// Has to match the echo in under_reporting_shell word for word.
std::string ended_report(int status) { return "status " + std::to_string(status) + " terminal restored"; }

// Gives one element per code point, so an index into the result counts characters and not bytes. A
// row beyond the end of the capture gives an empty string.
std::u32string capture_row(const std::string& capture, int row) {
  std::size_t start = 0;
  for (int r = 0; r < row && start != std::string::npos; ++r) {
    start = capture.find('\n', start);
    if (start != std::string::npos) ++start;
  }
  std::u32string out;
  if (start == std::string::npos) return out;
  for (std::size_t i = start; i < capture.size() && capture[i] != '\n';) {
    const unsigned char b = static_cast<unsigned char>(capture[i]);
    // The lead byte tells how many continuation bytes follow, and the mask keeps its payload bits.
    // For U+2554, bytes E2 95 94, more is 2 and cp goes from 0x2 to 0x95 to 0x2554.
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    char32_t cp = more ? b & (0x3F >> more) : b;
    ++i;
    while (more-- > 0 && i < capture.size()) cp = cp << 6 | (static_cast<unsigned char>(capture[i++]) & 0x3F);
    out.push_back(cp);
  }
  return out;
}

// --- Screen ------------------------------------------------------------------

std::string Screen::text(int row, int col, int len) const {
  std::string s;
  if (row < 0 || row >= platform::kRows || col < 0) return s;
  // A negative len reads to the right edge, and a longer one is cut there: with 80 columns, col 78
  // and len 5 give two characters.
  const int end = len < 0 ? platform::kCols : std::min(platform::kCols, col + len);
  // These are the cells' raw codes, not UTF-8. A search for a frame character needs its byte, such
  // as "\xC9".
  for (int c = col; c < end; ++c) s.push_back(static_cast<char>(v_.cells[row][c].ch));
  return s;
}

// Rows are searched one by one, so text that runs on from one row into the next is not found.
int Screen::find_row(const std::string& needle) const {
  for (int r = 0; r < platform::kRows; ++r)
    if (text(r).find(needle) != std::string::npos) return r;
  return -1;
}

bool Screen::contains(const std::string& needle) const { return find_row(needle) >= 0; }

// Frame characters such as 0xC9 are not valid UTF-8 by themselves; as dots they leave a failure
// message readable.
std::string Screen::dump() const {
  std::string s;
  for (int r = 0; r < platform::kRows; ++r) {
    std::string line = text(r);
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '.';
    s += line;
    s += '\n';
  }
  return s;
}

// --- Session -----------------------------------------------------------------

Session::Session(const std::string& command, const std::string& workdir, std::vector<std::string> args)
    : control_("surge-tmux") {
  Options o;
  o.command = command;
  o.args = std::move(args);
  o.workdir = workdir;
  start(o);
}

Session::Session(const Options& options) : control_("surge-tmux") { start(options); }

void Session::start(const Options& o) {
  // Comes before start_guard, whose child passes this path to its script. The guard in turn starts
  // before the server, so the server does not run unwatched in between.
  socket_ = control_.file("tmux.sock");
  video_file_ = control_.file("video.bin");
  start_guard();
  workdir_ = o.workdir.empty() ? control_.path() : o.workdir;
  // No user configuration; no status line, so the pane is the whole
  // window; a dead pane stays so that its end and status can be read.
  control_.write("tmux.conf",
                 "set -g status off\n"
                 "set -g remain-on-exit on\n"
                 "set -g default-terminal xterm-256color\n"
                 "set -s escape-time 0\n");
  std::vector<std::string> args = {"tmux",
                                   "-S",
                                   socket_,
                                   "-f",
                                   control_.file("tmux.conf"),
                                   "new-session",
                                   "-d",
                                   "-s",
                                   kSessionName,
                                   "-x",
                                   std::to_string(o.cols),
                                   "-y",
                                   std::to_string(o.rows),
                                   "-c",
                                   workdir_,
                                   "-e",
                                   "SURGE_VIDEO_FILE=" + video_file_};
  for (const auto& [name, value] : o.env) {
    args.push_back("-e");
    args.push_back(name + "=" + value);
  }
  // One shell line that execs the program, every word quoted: the pane's
  // process is the program itself.
  std::string line = "exec " + shell_quote(o.command);
  for (const auto& a : o.args) line += " " + shell_quote(a);
  args.push_back(line);
  if (surge_testing::run(args, tmux_options()).status != 0)
    throw std::runtime_error("tmux could not start " + o.command);
}

// The guard waits on a pipe that only this process holds open: its end
// means that the test has ended.  Then the program in the pane goes (with
// the processes it started, its process group) and the server with it.
// Outside the test's session and process group, since a test runner may
// kill that whole.
void Session::start_guard() {
  static const char* const kScript =
      "set -- \"$1\" \"$(tmux -S \"$1\" display-message -p -t surge '#{pane_dead} #{pane_pid}' 2>/dev/null)\"; "
      "case \"$2\" in '0 '*) kill -KILL -- \"-${2#0 }\" \"${2#0 }\" 2>/dev/null;; esac; "
      "tmux -S \"$1\" kill-server 2>/dev/null; rm -rf \"${1%/*}\"";
  int fds[2];
  // Without a pipe or a fork the session still runs, just without a guard.
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::setsid();
    ::dup2(fds[0], STDIN_FILENO);
    // A guard that kept the test's output open would keep a reader of that output waiting.
    // closefrom drops the remaining descriptors, among them the guard's own copy of the pipe's
    // write end.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::closefrom(STDERR_FILENO + 1);
    char c;
    // Nothing is ever written to the pipe, so the read returns 0 once the write end is closed, and
    // the script follows. Close-on-exec keeps that end out of programs the test starts, which
    // could otherwise hold it open after the test. An interrupted read starts again.
    while (::read(STDIN_FILENO, &c, 1) != 0 && errno == EINTR) {
    }
    ::execl("/bin/sh", "sh", "-c", kScript, "sh", socket_.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[0]);
  if (pid < 0) {
    ::close(fds[1]);
    return;
  }
  guard_pid_ = pid;
  guard_fd_ = fds[1];
}

// The guard is killed before its pipe is closed; the other way round, the closed pipe would wake
// it and its script would start.
Session::~Session() {
  int status = 0;
  tmux({"kill-server"}, &status);
  if (guard_pid_ > 0) {
    ::kill(guard_pid_, SIGKILL);
    surge_testing::wait_for_child(guard_pid_, "the session's guard");
  }
  if (guard_fd_ >= 0) ::close(guard_fd_);
}

// The exit status reaches only a caller that passes a pointer for it; others see just the output.
std::string Session::tmux(const std::vector<std::string>& args, int* status) const {
  std::vector<std::string> argv = {"tmux", "-S", socket_};
  argv.insert(argv.end(), args.begin(), args.end());
  const surge_testing::RunResult r = surge_testing::run(argv, tmux_options());
  if (status) *status = r.status;
  return r.output;
}

// Takes tmux key names such as "Enter" or "C-a". Text that could be mistaken for one belongs in
// type().
void Session::send_keys(std::initializer_list<std::string> keys) {
  std::vector<std::string> args = {"send-keys", "-t", kSessionName};
  args.insert(args.end(), keys.begin(), keys.end());
  tmux(args);
}

// -l turns the lookup of key names off, so "Enter" arrives as five letters, and -- lets the text
// begin with a dash.
void Session::type(const std::string& text) {
  if (text.empty()) return;
  tmux({"send-keys", "-t", kSessionName, "-l", "--", text});
}

void Session::send_bytes(const std::string& bytes) {
  if (bytes.empty()) return;
  std::vector<std::string> args = {"send-keys", "-t", kSessionName, "-H"};
  char hex[3];
  // Unsigned, so that a byte from 0x80 up prints as two digits and is not widened as a negative
  // number.
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02x", b);
    args.push_back(hex);
  }
  tmux(args);
}

// Mouse reports count from 1 and give the column first, M for press and m for release: click(7,
// 12, 0) sends ESC[<0;13;8M and then ESC[<0;13;8m.
void Session::click(int row, int col, int button) {
  const std::string where = std::to_string(col + 1) + ";" + std::to_string(row + 1);
  // One write: a machine slow to start the second tmux client would
  // otherwise hold the button down long enough for a repeat.
  const std::string report = "\x1b[<" + std::to_string(button) + ";" + where;
  send_bytes(report + "M" + report + "m");
}

void Session::resize(int rows, int cols) {
  tmux({"resize-window", "-t", kSessionName, "-x", std::to_string(cols), "-y", std::to_string(rows)});
}

Screen Session::screen() const {
  platform::VideoState v{};
  const int fd = ::open(video_file_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    const ssize_t n = ::pread(fd, &v, sizeof v, 0);
    ::close(fd);
    // A missing or short file gives an all-zero state, not a half-filled one. wait_until hands a
    // screen to its predicate only if valid() holds.
    if (n != static_cast<ssize_t>(sizeof v)) v = platform::VideoState{};
  }
  return Screen(v);
}

bool Session::wait_until(const std::function<bool(const Screen&)>& pred, std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const Screen s = screen();
    if (s.valid() && pred(s)) return true;
    // The clock is read after the look, so even a zero timeout gets one look at the screen.
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

bool Session::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) const {
  return wait_until([&](const Screen& s) { return s.contains(text); }, timeout);
}

std::string Session::capture() const { return tmux({"capture-pane", "-p", "-t", kSessionName}); }

// Searches what the terminal shows, in UTF-8, where wait_for_text searches the codes in video
// memory. Each round runs a tmux client, so the wait can outlast the timeout by the length of that
// run.
bool Session::wait_for_terminal_text(const std::string& text, std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (capture().find(text) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// The end of the program and its status (128 + N after signal N).  tmux
// records the status when it reaps the process, but now and then leaves it
// a zombie: then the kernel still has the status of the zombie.
bool Session::query_end(int& status) const {
  const std::string q = tmux({"display-message", "-p", "-t", kSessionName,
                              "#{pane_dead}|#{pane_dead_status}|#{pane_dead_signal}|#{pane_pid}"});
  std::vector<std::string> f;
  std::string cur;
  // The newline closes the last field: "1|3||4711" and a newline give "1", "3", "" and "4711".
  for (char c : q) {
    if (c == '|' || c == '\n') {
      f.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  // No usable answer from tmux counts as not ended, so the waiting goes on.
  if (f.size() < 4 || f[0] != "1") return false;
  if (!f[1].empty()) {
    status = std::atoi(f[1].c_str());
    return true;
  }
  if (!f[2].empty()) {
    status = 128 + std::atoi(f[2].c_str());
    return true;
  }
  std::ifstream in("/proc/" + f[3] + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program's name stands in parentheses and may hold spaces or a ')' itself, so the last ')'
  // is the one that ends it. The state letter follows after one space.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'Z') return false;
  // Field 52, the wait status; fields after the name start at field 3.
  std::istringstream rest(stat.substr(close + 2));
  std::string field;
  int number = 3;
  long wait_status = -1;
  while (rest >> field) {
    if (number++ == 52) {
      wait_status = std::atol(field.c_str());
      break;
    }
  }
  if (wait_status < 0) return false;
  const int w = static_cast<int>(wait_status);
  // The value is coded as wait() codes it: 256 is exit status 1, and 9 is death by signal 9, given
  // as 137.
  status = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + WTERMSIG(w);
  return true;
}

bool Session::ended() const {
  int status = 0;
  return query_end(status);
}

bool Session::wait_ended(std::chrono::milliseconds timeout) const {
  const auto until = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (ended()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
}

// -1 stands for a program with no known end yet, so call wait_ended first.
int Session::exit_status() const {
  int status = -1;
  return query_end(status) ? status : -1;
}

// The pane's pid is the program's because start() execs it. With under_reporting_shell it is the
// shell's.
int Session::program_pid() const {
  const std::string pane = tmux({"display-message", "-p", "-t", kSessionName, "#{pane_pid}"});
  const int pid = std::atoi(pane.c_str());
  return pid > 0 ? pid : -1;
}

}  // namespace e2e
