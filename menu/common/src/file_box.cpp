/*
 * Lets the user pick a file from a wildcard list or copy a working file under a typed name, and
 * writes messages on the status line. A picked name is padded for the list and shown as a cut
 * copy, while the chosen index leads back to the whole name. A typed name is asked for until it is
 * valid, then cut to 8 characters, given its extension and passed to the block copy, whose target
 * changes only at the commit. When the copy fails, the source is tried once more to tell which of
 * the two files to name.
 */
#include "menu/file_box.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <new>

#include "formats/file_names.h"
#include "platform/console.h"
#include "platform/files.h"
#include "screen/boxes.h"
#include "screen/input.h"
#include "screen/window.h"

namespace menu {

namespace {

constexpr std::size_t kListedWidth = 12;  // a DOS name: 8 + point + 3
constexpr int kMaxVisible = 10;           // names shown at once in a list
constexpr std::size_t kDosBaseName = 8;   // characters before the extension
constexpr std::size_t kCopyBlock = 512;

// The result of fclose is dropped: the type is used here for streams opened for reading, which
// have no buffered output to lose.
struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The status line: row 1, columns 24 to 55.
constexpr int kStatusRow = 1;
constexpr int kStatusColumn = 24;
constexpr std::size_t kStatusWidth = 32;

// Changes a to z only, whatever the locale; other bytes, such as code page 437 letters, stay as
// they are.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

// "a.lc2" gets 7 blanks to reach 12; a name of 12 or more characters is left whole, so entries can
// be longer than the list is wide.
std::vector<std::string> list_files(const std::string& pattern) {
  std::vector<std::string> names = platform::find_files(pattern);
  for (std::string& name : names)
    if (name.size() < kListedWidth) name.append(kListedWidth - name.size(), ' ');
  return names;
}

std::string listed_name(const std::string& entry) {
  std::size_t end = entry.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : entry.substr(0, end + 1);
}

// "exactly12.ev2" has 13 characters and becomes "exactly12.e~".
std::string shown_entry(const std::string& entry) {
  if (entry.size() <= kListedWidth) return entry;
  return entry.substr(0, kListedWidth - 1) + '~';
}

int pick_file(int row, int col, std::uint8_t attr, const std::string& pattern, std::string& out_name) {
  std::vector<std::string> names = list_files(pattern);
  if (names.empty()) {
    const screen::ScopedWindow notice = screen::open_message_box(row, col, 3, 14, attr, {"  NO FILES  "}, 0x70);
    // Drops keys typed ahead, which would otherwise close the notice before it could be read.
    platform::console().flush_keys();
    screen::read_key();
    return 0;
  }
  const int count = static_cast<int>(names.size());
  // Two rows go to the frame: 3 names give a height of 5, 11 names give 12 and have to scroll.
  const int height = (count < kMaxVisible ? count : kMaxVisible) + 2;
  screen::ScopedWindow win(row, col, height, 14, attr);
  screen::draw_frame(win.get());
  std::vector<std::string> shown;
  shown.reserve(names.size());
  // Same order and count as names, so that a position in the shown list is also valid for the
  // whole names.
  for (const std::string& name : names) shown.push_back(shown_entry(name));
  const int chosen = screen::menu_select(win.get(), count, shown);
  win.close();
  if (chosen == 0) return 0;
  // The choice counts from 1. The length returned is at least 12 because of the padding, so it
  // cannot be mistaken for the 0 of no choice.
  out_name = names[chosen - 1];
  return static_cast<int>(out_name.size());
}

bool save_as(int row, int col, const std::string& source_file, const std::string& extension, std::string* failure) {
  // Emptied before anything else, so that Esc and a successful copy leave no old text in it.
  if (failure) failure->clear();
  screen::ScopedWindow win(row, col, 3, 26, 0x17);
  screen::draw_frame(win.get());
  screen::put_title(win.get(), 7, "Enter file name:");
  screen::block_cursor();
  // A reference to the shared field buffer, not a copy: the input and the default name below both
  // write into it.
  std::string& name = screen::field_buffer(1);
  for (;;) {
    // On a second pass the line feeds scroll the refused name away.
    screen::window_print(win.get(), "\n\n", 0x17);
    // The line feeds have moved the window's cursor; row 1, column 1 is the first cell inside the
    // frame.
    if (win) {
      win->cursor_row = 1;
      win->cursor_col = 1;
    }
    if (screen::window_input(win.get(), name) == platform::keys::kEsc) return false;
    // Has to come before the check, because an empty name counts as valid and would give a target
    // such as ".out".
    if (name.empty()) name = "noname";
    if (formats::valid_file_name(name)) break;
    screen::beep();
  }
  std::string target = name.substr(0, kDosBaseName);
  set_extension(target, extension);
  const bool copied = copy_file(source_file, target);
  if (!copied) {
    screen::beep();
    screen::beep();
    if (failure) *failure = copy_failure_status(source_file, target);
  }
  return copied;
}

// "a.b.c" with "tim" becomes "a.tim"; a name without a point is kept whole.
void set_extension(std::string& name, const std::string& extension) {
  const std::size_t point = name.find('.');
  if (point != std::string::npos) name.resize(point);
  name += '.';
  name += extension;
}

bool copy_file(const std::string& source, const std::string& target) {
  if (target.empty()) return false;
  // With nothrow a lack of memory gives false, like the other failures, instead of an exception.
  std::unique_ptr<char[]> block(new (std::nothrow) char[kCopyBlock]);
  if (!block) return false;
  File in(platform::open_for_reading(source, "rb"));
  if (!in) return false;
  // The copy replaces the target (of any case) only when it is complete.
  platform::FileReplacement out(target);
  // 1500 bytes are read as 512, 512 and 476. 1024 bytes need a third read that returns 0, which
  // writes nothing and ends the loop.
  for (;;) {
    const std::size_t got = std::fread(block.get(), 1, kCopyBlock, in.get());
    // A short read means either the end or an error; only ferror tells them apart, and without it
    // a broken read would be committed as a complete copy.
    if (got < kCopyBlock && std::ferror(in.get())) return false;
    if (got > 0 && !out.write(block.get(), got)) return false;
    if (got < kCopyBlock) break;
  }
  return out.commit();
}

// The whole width is written, so an older, longer text is wiped. 29 characters leave 3 columns: 3
// / 2 = 1 blank on the left and 2 on the right.
void show_status(std::string_view text) {
  if (text.size() > kStatusWidth) text = text.substr(0, kStatusWidth);
  const std::size_t left = (kStatusWidth - text.size()) / 2;
  std::string line(kStatusWidth, ' ');
  line.replace(left, text.size(), text);
  screen::put_text(kStatusRow, kStatusColumn, line);
}

namespace {

// Takes all 80 columns, not just the status line's 32, because a refusal note blanks the whole
// row.
std::vector<platform::Cell> status_row() {
  std::vector<platform::Cell> row;
  for (int col = 0; col < platform::kCols; ++col) row.push_back(platform::read_cell(kStatusRow, col));
  return row;
}

bool same_cells(const std::vector<platform::Cell>& a, const std::vector<platform::Cell>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](platform::Cell x, platform::Cell y) { return x.ch == y.ch && x.attr == y.attr; });
}

}  // namespace

// An empty before_ means that show was not called. If the row no longer equals the note, something
// else has been drawn there and is left alone.
RefusalNote::~RefusalNote() {
  if (before_.empty() || !same_cells(status_row(), shown_)) return;
  for (int col = 0; col < platform::kCols; ++col)
    platform::write_cell(kStatusRow, col, before_[static_cast<std::size_t>(col)]);
}

void RefusalNote::show(std::string_view why) {
  // Saved at the first refusal only; at a second one the row already holds the note itself.
  if (before_.empty()) before_ = status_row();
  screen::write_over(kStatusRow, 0, std::string(platform::kCols, ' '));
  show_status(why);
  shown_ = status_row();
}

// The stars take 6 columns, so texts of up to 26 characters get them.
std::string status_text(std::string_view what) {
  const std::string starred = "** " + std::string(what) + " **";
  return starred.size() <= kStatusWidth ? starred : std::string(what);
}

std::string range_status(double lo, double hi, std::string_view unit) {
  // In plain decimal form, as the fields take numbers.
  auto number = [](double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9f", v);
    // The zeros are cut back to the point at most, so those of the whole part stay:
    // "10000000.000000000" becomes "10000000." and then "10000000". 0.000001 comes from
    // "0.000001000".
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  };
  // "FROM 0.000001 TO 10000000 ns" has 28 characters; with stars it would need 34, so it is shown
  // without them.
  std::string what = "FROM " + number(lo) + " TO " + number(hi);
  if (!unit.empty()) what += " " + std::string(unit);
  return status_text(what);
}

// The fixed part takes 19 columns, which leaves room for 13 characters of the name before
// show_status cuts the line.
std::string cannot_write_status(const std::string& name) { return "** CANNOT WRITE " + upper(name) + " **"; }

std::string cannot_read_status(const std::string& name) { return "** CANNOT READ " + upper(name) + " **"; }

bool can_read_file(const std::string& name) { return File(platform::open_for_reading(name, "rb")) != nullptr; }

// Judged after the copy has failed: a source that can still be opened puts the blame on the
// target.
std::string copy_failure_status(const std::string& source, const std::string& target) {
  return can_read_file(source) ? cannot_write_status(target) : cannot_read_status(source);
}

void report_file_failure(const std::string& status) {
  show_status(status);
  screen::beep();
  screen::beep();
}

bool work_folder_writable() { return platform::current_folder_writable(); }

}  // namespace menu
