// Small pieces shared by the dialogues of the problem definition.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "menu/file_box.h"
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

// Two beeps and the status line: the working file `name` could not be
// written.
inline void file_failure(const std::string& name) { report_file_failure(cannot_write_status(name)); }

// save_as at (row, col); a failed copy is told on the status line.
inline bool save_with_status(int row, int col, const std::string& source, const std::string& extension) {
  std::string failure;
  const bool saved = save_as(row, col, source, extension, &failure);
  if (!failure.empty()) show_status(failure);
  return saved;
}

}  // namespace menu::detail
