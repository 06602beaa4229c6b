#include "platform/key_decoder.h"

#include <algorithm>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace platform {

namespace {

using namespace platform::keys;

// CSI <n> ~ : the editing and function keys by number.
struct NumberedKey {
  int number;
  Key key;
};
constexpr NumberedKey kTildeKeys[] = {
    {1, kHome}, {2, kIns}, {3, kDel}, {4, kEnd}, {5, kPgUp}, {6, kPgDn}, {7, kHome}, {8, kEnd},  {11, kF1},  {12, kF2},
    {13, kF3},  {14, kF4}, {15, kF5}, {17, kF6}, {18, kF7},  {19, kF8},  {20, kF9},  {21, kF10}, {23, kF11}, {24, kF12},
};

// CSI <letter> and SS3 <letter>.
struct LetterKey {
  char letter;
  Key key;
};
constexpr LetterKey kCsiLetters[] = {
    {'A', kUp}, {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome},     {'F', kEnd},
    {'P', kF1}, {'Q', kF2},   {'R', kF3},    {'S', kF4},   {'Z', kShiftTab},
};
constexpr LetterKey kSs3Letters[] = {
    {'A', kUp}, {'B', kDown}, {'C', kRight}, {'D', kLeft}, {'H', kHome},  {'F', kEnd},
    {'P', kF1}, {'Q', kF2},   {'R', kF3},    {'S', kF4},   {'M', kEnter},
};
// The Linux console: ESC [ [ A .. E.
constexpr LetterKey kLinuxLetters[] = {{'A', kF1}, {'B', kF2}, {'C', kF3}, {'D', kF4}, {'E', kF5}};

// Control characters that are not letters, and the letters' scan codes.
struct ControlKey {
  std::uint8_t byte;
  Key key;
};
constexpr ControlKey kControls[] = {
    {0x00, kCtrl2}, {0x08, kBackspace},     {0x09, kTab},
    {0x0D, kEnter}, {0x1C, kCtrlBackslash}, {0x1D, kCtrlRightBracket},
    {0x1E, kCtrl6}, {0x1F, kCtrlMinus},     {0x7F, kBackspace},
};

template <typename T, std::size_t N>
const T* find_letter(const T (&table)[N], char c) {
  for (const T& e : table)
    if (e.letter == c) return &e;
  return nullptr;
}

}  // namespace

void KeyDecoder::key(Key k, std::vector<InputEvent>& out) {
  InputEvent e;
  e.kind = InputEvent::Kind::kKey;
  e.key = k;
  out.push_back(e);
}

void KeyDecoder::reset() {
  state_ = State::kGround;
  seq_.clear();
  utf8_left_ = 0;
  after_cr_ = false;
  mouse_.buttons = 0;
}

std::vector<InputEvent> KeyDecoder::feed_all(const std::string& bytes, std::uint64_t now_ms, bool settle) {
  std::vector<InputEvent> all;
  for (char c : bytes) {
    auto ev = feed(static_cast<std::uint8_t>(c), now_ms);
    all.insert(all.end(), ev.begin(), ev.end());
  }
  if (settle) {
    auto ev = tick(now_ms + kEscTimeoutMs);
    all.insert(all.end(), ev.begin(), ev.end());
  }
  return all;
}

std::vector<InputEvent> KeyDecoder::tick(std::uint64_t now_ms) {
  std::vector<InputEvent> out;
  if (state_ != State::kGround && now_ms >= deadline()) abandon(out);
  return out;
}

// A sequence that did not complete in time: the ESC was the Esc key and
// whatever followed it was typed after it.
void KeyDecoder::abandon(std::vector<InputEvent>& out) {
  const std::string rest = seq_;
  state_ = State::kGround;
  seq_.clear();
  key(kEsc, out);
  for (char c : rest) ground(static_cast<std::uint8_t>(c), out);
}

std::vector<InputEvent> KeyDecoder::feed(std::uint8_t b, std::uint64_t now_ms) {
  std::vector<InputEvent> out;
  switch (state_) {
    case State::kGround:
      if (b == 0x1B) {
        state_ = State::kEsc;
        started_ms_ = now_ms;
        utf8_left_ = 0;
      } else {
        ground(b, out);
      }
      break;
    case State::kEsc:
      if (b == '[') {
        state_ = State::kCsi;
        seq_.push_back(static_cast<char>(b));
      } else if (b == 'O') {
        state_ = State::kSs3;
        seq_.push_back(static_cast<char>(b));
      } else {
        // Esc, then the byte on its own (another ESC starts anew).
        state_ = State::kGround;
        key(kEsc, out);
        if (b == 0x1B) {
          state_ = State::kEsc;
          started_ms_ = now_ms;
        } else {
          ground(b, out);
        }
      }
      break;
    case State::kSs3: {
      state_ = State::kGround;
      seq_.clear();
      if (const auto* e = find_letter(kSs3Letters, static_cast<char>(b))) key(e->key, out);
      break;
    }
    case State::kLinuxF: {
      state_ = State::kGround;
      seq_.clear();
      if (const auto* e = find_letter(kLinuxLetters, static_cast<char>(b))) key(e->key, out);
      break;
    }
    case State::kX10Mouse:
      seq_.push_back(static_cast<char>(b));
      if (seq_.size() == 5) {  // "[M" + button, column, row
        const int code = static_cast<std::uint8_t>(seq_[2]) - 32;
        const int col = static_cast<std::uint8_t>(seq_[3]) - 32;
        const int row = static_cast<std::uint8_t>(seq_[4]) - 32;
        state_ = State::kGround;
        seq_.clear();
        if ((code & 3) == 3 && !(code & 32))
          mouse_report(3, col, row, true, out);  // X10 names no button on release
        else
          mouse_report(code, col, row, false, out);
      }
      break;
    case State::kCsi:
      if (seq_ == "[" && b == '[') {
        state_ = State::kLinuxF;
        seq_.push_back(static_cast<char>(b));
      } else if (seq_ == "[" && b == 'M') {
        state_ = State::kX10Mouse;
        seq_.push_back(static_cast<char>(b));
      } else if (b >= 0x20 && b <= 0x3F) {
        seq_.push_back(static_cast<char>(b));
        if (seq_.size() > kMaxSequence) {  // garbage: drop it
          state_ = State::kGround;
          seq_.clear();
        }
      } else if (b >= 0x40 && b <= 0x7E) {
        finish_csi(b, out);
        state_ = State::kGround;
        seq_.clear();
      } else {
        // A control byte inside a sequence ends it unfinished.
        state_ = State::kGround;
        seq_.clear();
        if (b == 0x1B) {
          state_ = State::kEsc;
          started_ms_ = now_ms;
        } else {
          ground(b, out);
        }
      }
      break;
  }
  return out;
}

void KeyDecoder::ground(std::uint8_t b, std::vector<InputEvent>& out) {
  const bool was_cr = after_cr_;
  after_cr_ = false;
  if (utf8_left_ > 0) {
    if ((b & 0xC0) == 0x80) {
      utf8_cp_ = (utf8_cp_ << 6) | (b & 0x3F);
      if (--utf8_left_ == 0) {
        const int ch = cp437::from_unicode(utf8_cp_);
        if (ch >= 0) key(static_cast<Key>(ch < 0x80 ? key_for_char(static_cast<char>(ch)) : ch), out);
      }
      return;
    }
    utf8_left_ = 0;  // broken sequence: dropped, the byte stands on its own
  }
  if (b >= 0x80) {
    if ((b & 0xE0) == 0xC0) {
      utf8_cp_ = b & 0x1F;
      utf8_left_ = 1;
    } else if ((b & 0xF0) == 0xE0) {
      utf8_cp_ = b & 0x0F;
      utf8_left_ = 2;
    } else if ((b & 0xF8) == 0xF0) {
      utf8_cp_ = b & 0x07;
      utf8_left_ = 3;
    }
    return;
  }
  if (b == 0x0A) {
    // CR LF from a pipe is one Enter.
    if (!was_cr) key(kEnter, out);
    return;
  }
  for (const ControlKey& c : kControls) {
    if (c.byte == b) {
      key(c.key, out);
      after_cr_ = b == 0x0D;
      return;
    }
  }
  if (b >= 0x01 && b <= 0x1A) {
    // Ctrl + letter: the letter's scan code with the control character.
    key(ctrl_key(static_cast<char>('a' + b - 1)), out);
    return;
  }
  key(key_for_char(static_cast<char>(b)), out);
}

void KeyDecoder::finish_csi(std::uint8_t final_byte, std::vector<InputEvent>& out) {
  // seq_ = "[" + parameter bytes.
  const std::string params = seq_.substr(1);
  const bool sgr_mouse = !params.empty() && params[0] == '<';
  int values[4] = {0, 0, 0, 0};
  int count = 0;
  bool any = false;
  for (std::size_t i = sgr_mouse ? 1 : 0; i < params.size(); ++i) {
    const char c = params[i];
    if (c >= '0' && c <= '9') {
      if (count < 4 && values[count] < 100000) values[count] = values[count] * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      ++count;
      any = true;
    } else {
      return;  // private forms (?, =, >, intermediates) carry no key
    }
  }
  const int nvalues = any ? count + 1 : 0;

  if (sgr_mouse) {
    if ((final_byte == 'M' || final_byte == 'm') && nvalues == 3)
      mouse_report(values[0], values[1], values[2], final_byte == 'm', out);
    return;
  }
  if (final_byte == '~') {
    for (const NumberedKey& k : kTildeKeys)
      if (k.number == values[0]) key(k.key, out);
    return;
  }
  // CSI 1;5A and the like: the modifier is not part of the BIOS code.
  if (nvalues > 2 || (nvalues >= 1 && values[0] > 1)) return;
  if (const auto* e = find_letter(kCsiLetters, static_cast<char>(final_byte))) key(e->key, out);
}

// One mouse report: code has the button in bits 0-1, motion in bit 5 and
// the wheel in bit 6; col and row count from 1.
void KeyDecoder::mouse_report(int code, int col, int row, bool release, std::vector<InputEvent>& out) {
  InputEvent e;
  e.kind = InputEvent::Kind::kMouse;
  e.cell_row = std::max(row, 1) - 1;
  e.cell_col = std::max(col, 1) - 1;
  if (col < 1) col = 1;
  if (col > kCols) col = kCols;
  if (row < 1) row = 1;
  if (row > kRows) row = kRows;
  if (code & 64) {
    // The wheel: up (away from the user) and down; its other two codes
    // (tilting it sideways) have no counterpart.
    if (release || (code & 3) > 1) return;
    mouse_.x = (col - 1) * 8;
    mouse_.y = (row - 1) * 8;
    e.mouse = mouse_;
    e.mouse.wheel = (code & 1) ? 1 : -1;
    out.push_back(e);
    return;
  }
  static constexpr int kBit[4] = {1, 4, 2, 0};  // left, middle, right, none
  const int bit = kBit[code & 3];
  if (release) {
    if (code & 32) return;
    if ((code & 3) == 0 && !bit) return;
    // X10 releases name no button: all are up.
    mouse_.buttons = bit ? (mouse_.buttons & ~bit) : 0;
  } else if (!(code & 32)) {
    mouse_.buttons |= bit;
  }
  mouse_.x = (col - 1) * 8;
  mouse_.y = (row - 1) * 8;
  e.mouse = mouse_;
  if (!release && !(code & 32) && bit == 1) {
    e.mouse.presses = 1;
    e.mouse.press_x = mouse_.x;
    e.mouse.press_y = mouse_.y;
  }
  out.push_back(e);
}

}  // namespace platform
