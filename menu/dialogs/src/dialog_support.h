// Small pieces shared by the dialogues of the problem definition.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/files.h"
#include "screen/boxes.h"
#include "screen/input.h"
#include "screen/window.h"

namespace menu::detail {

// "%f" of a single-precision value, as the fields show it.
inline std::string format_f(float value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", static_cast<double>(value));
  return buf;
}

inline std::string format_d(int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  return buf;
}

// Shows `text` in the field of `width` at (row, col).
inline void show_at(int row, int col, const std::string& text, int width) {
  screen::move_cursor(row, col);
  std::string& buf = screen::field_buffer(2);
  buf = text;
  screen::show_field(buf, width);
}

// Replaces a working file whole.  An existing file of the same name in
// another case is the one replaced, so that a reader that finds names
// without regard to case never sees a stale copy.
inline bool write_working_file(const std::string& name, const std::string& text) {
  return platform::write_whole_file(name, text);
}

// The blinking box under which a child program runs.
inline screen::ScopedWindow open_working_box() { return screen::open_working_box(20, 1); }

// Two beeps: a file could not be written.
inline void file_failure() {
  screen::beep();
  screen::beep();
}

}  // namespace menu::detail
