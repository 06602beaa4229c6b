// Picking a file of the current directory from a wildcard list, and saving
// a working file under a typed name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace menu {

// The matching names in directory order, each padded with blanks to 12.
std::vector<std::string> list_files(const std::string& pattern);
// The file name of a listed entry: the entry without its padding blanks.
std::string listed_name(const std::string& entry);
// What the 12-column list shows of an entry: a longer name is cut to 11
// characters and marked by "~" as the twelfth, so that it is seen to be cut.
std::string shown_entry(const std::string& entry);
// 0 when nothing matches or Esc; else the length of `out_name` (as listed,
// padded to 12: trim the blanks before opening the file).  A name too long
// for the list is shown cut (shown_entry) and handed back whole.
int pick_file(int row, int col, std::uint8_t attr, const std::string& pattern, std::string& out_name);
// True when the copy was made, false for Esc or a failed copy (two beeps).  On a
// failed copy `failure`, when given, gets the status text that says what
// could not be done (for show_status once the caller's windows are closed);
// it is emptied otherwise.
bool save_as(int row, int col, const std::string& source_file, const std::string& extension,
             std::string* failure = nullptr);
// Cuts `name` at its first point and appends "." + extension.
void set_extension(std::string& name, const std::string& extension);
// True when copied; false when it failed (no partial target is left under
// `target`).
bool copy_file(const std::string& source, const std::string& target);

// The status line of the problem screens: row 1, columns 24 to 55, where
// the network screen says what it is doing.  The text is centred in the 32
// columns (and cut to them).
void show_status(std::string_view text);
// Says on the status line why a field refused a value: shown from the
// first refusal (after the field's beep) until the note ends, when the
// field has taken a value or was left; then the row shows again what it
// held before.  The note has the row to itself while it is shown (a
// heading wider than the status line would stand out of it), and gives
// the row back only while it still shows the note: where a window closed
// over it, or another text took its place, that stays.
class RefusalNote {
 public:
  RefusalNote() = default;
  ~RefusalNote();
  RefusalNote(const RefusalNote&) = delete;
  RefusalNote& operator=(const RefusalNote&) = delete;
  void show(std::string_view why);

 private:
  std::vector<platform::Cell> before_;  // the row before the first refusal
  std::vector<platform::Cell> shown_;   // the row as the last refusal left it
};
// "FROM 0.000001 TO 10000000 ns": the range a field takes, in `unit`.
std::string range_status(double lo, double hi, std::string_view unit = "");
// "** WHAT **", or WHAT alone where the stars do not fit the line.
std::string status_text(std::string_view what);

// The status texts of a failed file: "** CANNOT WRITE MATRIX.TMP **" and
// "** CANNOT READ LRESOUT.DAT **".
std::string cannot_write_status(const std::string& name);
std::string cannot_read_status(const std::string& name);
// True when `name` can be opened for reading (whatever the case of its name).
bool can_read_file(const std::string& name);
// What a failed copy of `source` to `target` could not do.
std::string copy_failure_status(const std::string& source, const std::string& target);
// Two beeps and `status` on the status line: a file could not be written
// or read.
void report_file_failure(const std::string& status);

// True when a file can be written in the current directory.  The probe is
// never given a name, so nothing is left behind.
bool work_folder_writable();

}  // namespace menu
