// End-to-end tests of the real programs in a real terminal.
//
// A Session starts a private tmux server (its own socket in its own
// temporary folder), with one 80 x 25 window running a command in a
// working folder, and with SURGE_VIDEO_FILE pointing at a file of that
// folder so that the test reads every cell, attribute and the cursor of
// the programs' video memory exactly.  The server is killed when the
// Session ends; a guard process kills it, and the program in it, when the
// test ends without that (a crash, a kill at the test runner's time
// limit), so that nothing of a failed test runs on.  Waiting is always polling with a time limit, never a
// fixed sleep; the default limit is generous (a loaded machine, a
// sanitizer build), since it costs time only when a test fails.
//
//     surge_testing::TempFolder work;          // removed at the end
//     e2e::Session s(SURGE_BIN_DIR "/menu", work.path());
//     ASSERT_TRUE(s.wait_for_text("SURGE ANALYSIS"));
//     s.send_keys({"F1"});                      // tmux key names
//     s.type("help.dat");                       // literal text
//     ASSERT_TRUE(s.wait_until([](const e2e::Screen& sc) {
//       return sc.text(0, 0, 4) == "LINE" && sc.attr(0, 0) == 0x17;
//     }));
//     s.send_keys({"F10"});
//     ASSERT_TRUE(s.wait_ended());
//
// Key names are tmux's: Enter, Escape, Tab, BSpace, Up, Down, Left, Right,
// Home, End, PPage, NPage, IC, DC, F1..F12, C-a ...  Mouse clicks are sent
// as xterm reports with click(row, col, button).
#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "platform/console.h"
#include "testing/temp_folder.h"

namespace e2e {

using namespace std::chrono_literals;

// One snapshot of the video memory.
class Screen {
 public:
  Screen() = default;
  explicit Screen(const platform::VideoState& v) : v_(v) {}

  bool valid() const { return v_.magic == platform::kVideoMagic; }
  // Characters of row `row` from column `col`, `len` of them (to the end
  // of the row when len < 0), as code page 437 bytes.
  std::string text(int row, int col = 0, int len = -1) const;
  std::uint8_t ch(int row, int col) const { return v_.cells[row][col].ch; }
  std::uint8_t attr(int row, int col) const { return v_.cells[row][col].attr; }
  int mode() const { return v_.mode; }
  int cursor_row() const { return v_.cursor_row; }
  int cursor_col() const { return v_.cursor_col; }
  bool cursor_hidden() const { return (v_.cursor_start & 0x20) != 0; }
  int cursor_start() const { return v_.cursor_start; }
  int cursor_end() const { return v_.cursor_end; }
  // True when some row holds `needle`.
  bool contains(const std::string& needle) const;
  // The row holding `needle`, -1 when none.
  int find_row(const std::string& needle) const;
  // All 25 rows, one per line (for failure messages).
  std::string dump() const;
  const platform::VideoState& state() const { return v_; }

 private:
  platform::VideoState v_{};
};

class Session {
 public:
  struct Options {
    std::string command;                                   // program path
    std::vector<std::string> args;                         // its arguments
    std::string workdir;                                   // current folder of the program
    std::vector<std::pair<std::string, std::string>> env;  // extra settings
    int rows = platform::kRows;
    int cols = platform::kCols;
  };

  // Starts `command` (a program path, no shell) in `workdir`.
  Session(const std::string& command, const std::string& workdir, std::vector<std::string> args = {});
  explicit Session(const Options& options);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // tmux key names, each one key.
  void send_keys(std::initializer_list<std::string> keys);
  // Literal text, character by character.
  void type(const std::string& text);
  // A mouse click (press and release, in one write) on the text cell at 0-based
  // row, col; button 0 left, 2 right.
  void click(int row, int col, int button = 0);
  // Raw bytes as the terminal would send them.
  void send_bytes(const std::string& bytes);
  // Changes the terminal size.
  void resize(int rows, int cols);

  // The video memory now.
  Screen screen() const;
  // Polls until `pred` holds on the video memory; false on time-out.
  bool wait_until(const std::function<bool(const Screen&)>& pred, std::chrono::milliseconds timeout = 30s) const;
  bool wait_for_text(const std::string& text, std::chrono::milliseconds timeout = 30s) const;
  // Polls until the terminal's own text (capture-pane) holds `text`.
  bool wait_for_terminal_text(const std::string& text, std::chrono::milliseconds timeout = 30s) const;
  // What the terminal shows, as UTF-8 text, one line per row.
  std::string capture() const;

  // True once the command has ended; its exit status then as the shell
  // reports it (128 + N after signal N), -1 while it runs.
  bool ended() const;
  bool wait_ended(std::chrono::milliseconds timeout = 30s) const;
  int exit_status() const;
  // Process id of the command (tmux's #{pane_pid}), -1 when unknown.
  int program_pid() const;

  const std::string& video_file() const { return video_file_; }
  const std::string& workdir() const { return workdir_; }

  // Runs tmux with this session's socket; the output, or "" on failure.
  std::string tmux(const std::vector<std::string>& args, int* status = nullptr) const;

 private:
  void start(const Options& options);
  bool query_end(int& status) const;

  void start_guard();

  surge_testing::TempFolder control_;
  int guard_pid_ = -1;  // ends the server if the test ends without ~Session
  int guard_fd_ = -1;   // the guard's pipe, held only by the test
  std::string socket_;
  std::string video_file_;
  std::string workdir_;
};

// Options for `argv` run under a shell that, when the command has ended,
// says on the terminal its exit status and whether the terminal settings
// are as before ("status 0 terminal restored", see ended_report), then
// stays for the test to read it.  tmux takes PATH from its client,
// whatever the session is given: a folder to put in front of it comes as
// the setting PATH_FRONT.
Session::Options under_reporting_shell(const std::vector<std::string>& argv, const std::string& workdir,
                                       std::vector<std::pair<std::string, std::string>> env = {});
// What that shell says for an exit status with the terminal as before.
std::string ended_report(int status);

// Row `row` (from 0) of a capture of the terminal as code points, so that
// an index is a column; the capture leaves out the blanks at the end of a
// line, so the row may be shorter than the terminal.
std::u32string capture_row(const std::string& capture, int row);

}  // namespace e2e
