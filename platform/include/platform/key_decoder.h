// Terminal input bytes -> BIOS key codes and mouse driver states.
//
// A pure state machine: feed() one byte at a time with the time it came,
// tick() when no byte came, and it answers with the events that are
// complete.  It knows the xterm and VT forms of the function, cursor and
// editing keys, the Linux console's F1..F5, control letters, UTF-8 text
// (mapped to code page 437) and xterm mouse reports (SGR 1006 and the
// older X10 form; the wheel as notches, away from the user -1).  A lone ESC becomes the Esc key once kEscTimeoutMs has
// passed without the rest of a sequence.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/console.h"

namespace platform {

struct InputEvent {
  enum class Kind : std::uint8_t { kKey, kMouse };
  Kind kind = Kind::kKey;
  Key key = 0;         // kKey: the BIOS key code
  MouseState mouse{};  // kMouse: the whole mouse state after the report (wheel: this report's notch)
  // kMouse: the terminal cell of the report, from 0 and not limited to the
  // text screen (a picture may cover a larger terminal).
  int cell_row = 0;
  int cell_col = 0;
};

class KeyDecoder {
 public:
  static constexpr int kEscTimeoutMs = 30;
  static constexpr std::size_t kMaxSequence = 32;

  std::vector<InputEvent> feed(std::uint8_t byte, std::uint64_t now_ms);
  std::vector<InputEvent> tick(std::uint64_t now_ms);
  // True while an incomplete escape sequence is held; deadline() is the
  // time at which tick() resolves it.
  bool pending() const { return state_ != State::kGround; }
  std::uint64_t deadline() const { return started_ms_ + kEscTimeoutMs; }
  // Forgets any partial sequence and the mouse buttons held.
  void reset();

  // Convenience for tests and pipes: feeds every byte of `bytes` at
  // `now_ms` and returns the events, then the time-out's ones if `settle`.
  std::vector<InputEvent> feed_all(const std::string& bytes, std::uint64_t now_ms, bool settle = true);

 private:
  enum class State : std::uint8_t { kGround, kEsc, kCsi, kSs3, kLinuxF, kX10Mouse };

  void ground(std::uint8_t b, std::vector<InputEvent>& out);
  void finish_csi(std::uint8_t final_byte, std::vector<InputEvent>& out);
  void mouse_report(int code, int col, int row, bool release, std::vector<InputEvent>& out);
  void abandon(std::vector<InputEvent>& out);
  static void key(Key k, std::vector<InputEvent>& out);

  State state_ = State::kGround;
  std::uint64_t started_ms_ = 0;
  std::string seq_;  // bytes of the sequence after ESC
  bool after_cr_ = false;
  // UTF-8 being collected.
  char32_t utf8_cp_ = 0;
  int utf8_left_ = 0;
  MouseState mouse_{};
};

}  // namespace platform
