// The console on a real terminal, and its headless twin for pipes.
//
// Both keep the screen in the run's shared video memory (video_memory.h)
// and turn input bytes into keys and mouse states with the KeyDecoder.
// The terminal console also draws the video memory on the terminal (raw
// mode, alternate screen, xterm mouse reporting) and puts the terminal
// back as it was on exit, on SIGINT, SIGTERM and SIGHUP and on a crash.
// Programs do not make these themselves: ProgramConsole (program.h)
// chooses and installs one.
#pragma once

#include <deque>
#include <memory>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/terminal_picture.h"
#include "platform/terminal_renderer.h"
#include "platform/video_memory.h"

namespace platform {

// Settings read from the environment.
inline constexpr const char* kMouseVariable = "SURGE_MOUSE";               // "0": no mouse driver
inline constexpr const char* kHeadlessVariable = "SURGE_HEADLESS";         // "1": never the terminal
inline constexpr const char* kScreenOwnerVariable = "SURGE_SCREEN_OWNER";  // set by the outermost program

// Shared part: video memory, input decoding, key queue, mouse driver.
// The keys that arrived before this program started and that its parent
// had not read come first (the keyboard buffer of video_memory.h); those it
// has not read when it starts a child, or when it ends, are left there for
// the program that reads next.
class StreamConsole : public Console {
 public:
  explicit StreamConsole(int input_fd);
  ~StreamConsole() override;

  VideoState& video() override { return video_.state(); }
  bool key_waiting() override;
  Key read_key() override;
  void flush_keys() override;
  bool mouse_reset() override;
  void mouse_show() override;
  void mouse_hide() override;
  void mouse_text_pointer(std::uint16_t screen_mask, std::uint16_t cursor_mask) override;
  MouseState mouse_state() override;
  std::uint64_t now_ms() override;
  void wait_input(int ms) override;
  void set_input_elsewhere(bool on) override { input_elsewhere_ = on; }
  void suspend() override;
  void resume() override;

 protected:
  // Reads what input there is, waiting at most timeout_ms (-1: until some
  // comes or a signal arrives), and decodes it.
  void pump(int timeout_ms);
  // Called when the program waits for input with nothing to read ever
  // again and no key queued.
  virtual void end_of_input();
  TextPointer pointer() const;
  void drop_partial_input() { decoder_.reset(); }
  // Decodes bytes that were read by other means (around a terminal query).
  void feed_input(const std::string& bytes);
  // Finishes an escape sequence in progress (waiting out its time limit)
  // and leaves every unread key in the keyboard buffer.
  void leave_keys();
  // The driver's position of terminal cell (row, col), from 0: on the
  // text screen column * 8 and row * 8, as (x, y) holds it; a console that
  // shows a picture gives the picture's pixel there.
  virtual void place_pointer(int row, int col, int& x, int& y) const;

  SharedVideo video_;
  int in_fd_;
  bool eof_ = false;

 private:
  void take(const std::vector<InputEvent>& events);
  int wait_budget(int timeout_ms);

  KeyDecoder decoder_;
  std::deque<Key> keys_;
  MouseState mouse_{};
  int latched_ = 0;                  // buttons pressed since the last mouse_state()
  int wheel_ = 0;                    // notches since the last mouse_state()
  int cell_row_ = 0, cell_col_ = 0;  // the terminal cell of the last report
  int presses_ = 0;                  // left presses since the last mouse_state()
  MouseState press_{};               // the last of them, on terminal cell press_row_, press_col_
  int press_row_ = 0, press_col_ = 0;
  bool mouse_seen_ = false;
  bool input_elsewhere_ = false;
  bool mouse_present_ = true;
  int pointer_level_ = -1;  // the driver's show counter: visible at 0
  std::uint16_t screen_mask_ = 0xFFFF;
  std::uint16_t cursor_mask_ = 0x7700;
};

// stdin and stdout are not a terminal: keys come from the stdin bytes, the
// screen is only the video memory.  At the end of the input a poll
// (key_waiting) finds no key, and a program that waits for one (read_key,
// or wait_input with no key queued) ends (exit status 0) instead of
// waiting for ever.
class HeadlessConsole : public StreamConsole {
 public:
  HeadlessConsole();
  void present() override {}
  void beep() override {}
};

class TerminalConsole : public StreamConsole {
 public:
  TerminalConsole();  // takes stdin/stdout, which must be a terminal
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  void present() override;
  void beep() override;
  void suspend() override;
  void resume() override;
  // Graphics: the picture is drawn by present() in place of the text.  The
  // first one asks the terminal what it can show (kGraphicsQuery).
  bool show_picture(TerminalPicture* picture) override;

 protected:
  void place_pointer(int row, int col, int& x, int& y) const override;

 private:
  void enter();
  void write_out(const std::string& s);
  void query_graphics();

  TerminalRenderer renderer_;
  bool outermost_ = false;
  bool suspended_ = false;
  int rows_ = 0;
  int cols_ = 0;
  int pixel_width_ = 0;
  int pixel_height_ = 0;
  TerminalPicture* picture_ = nullptr;
  bool picture_full_ = true;
  bool queried_ = false;
  TerminalGraphics graphics_;
};

}  // namespace platform
