// Picking a file of the current directory from a wildcard list, and saving
// a working file under a typed name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// 1 when the copy was made, 0 for Esc or a failed copy (two beeps).
int save_as(int row, int col, const std::string& source_file, const std::string& extension);
// 1 when every character is a letter, digit, '$' or '_' (empty is valid).
int valid_file_name(const std::string& name);
// Cuts `name` at its first point and appends "." + extension.
void set_extension(std::string& name, const std::string& extension);
// 1 copied, 0 failed (no partial target is left under `target`).
int copy_file(const std::string& source, const std::string& target);

}  // namespace menu
