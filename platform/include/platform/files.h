// Files of the current directory, as DOS saw them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace platform {

// Names of the ordinary files of the current directory that match the DOS
// wildcard `pattern` ("*.lc3", "*.tim"), compared without regard to case,
// in directory order.  Directories and other non-regular files are never
// listed.
std::vector<std::string> find_files(const std::string& pattern);

// True when `name` matches the DOS wildcard `pattern` without regard to case.
bool wildcard_match(const std::string& pattern, const std::string& name);

// True when two file names are the same name on a DOS disk: equal without
// regard to case.
bool same_name(const std::string& a, const std::string& b);

// The existing file of the current directory whose name equals `name`
// without regard to case (an exact match first); empty when there is none.
std::string resolve_name(const std::string& name);

// fopen for reading that finds the file whatever the case of its name.
// Only an ordinary file is opened, and without waiting, so that a pipe or
// a device under the name never holds the reader up; every reader of the
// package opens its files this way.
std::FILE* open_for_reading(const std::string& name, const char* mode = "rb");

// Reads a whole file found as open_for_reading does; false when missing.
bool read_whole_file(const std::string& name, std::string& out);

// Removes the file `name` whatever the case of its name (every file whose
// name differs from it only in case).  False when one is left behind.
bool remove_file(const std::string& name);

// How far write_whole_file makes the new file durable before it returns.
enum class Durability {
  kSynced,    // data and rename flushed to the disk (fsync): survives a power loss
  kUnsynced,  // left to the kernel's write-back: a power loss soon after may
              // leave the old file, or an empty one, under the name
};

// Writes `data` to `name` through a temporary file renamed into place,
// so that a failed write never leaves a partial file under the name.  A
// crash of the program at any point leaves either the old or the whole new
// file; only a loss of power needs Durability::kSynced.
bool write_whole_file(const std::string& name, const std::string& data,
                      Durability durability = Durability::kSynced);

// A file written in pieces under a temporary name beside `name` (an
// existing file of any case) and renamed into place by commit(), as
// write_whole_file does in one call.  Until commit() succeeds, and when it
// is never called, the file under `name` stays as it was and the
// temporary file is removed at the end.
class FileReplacement {
 public:
  explicit FileReplacement(const std::string& name);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False once creating or writing the temporary file has failed.
  bool ok() const { return ok_; }
  bool write(const char* data, std::size_t size);
  // Drops everything written so far, to start the contents again.
  bool discard();
  bool commit(Durability durability = Durability::kSynced);

 private:
  int fd_ = -1;
  bool ok_ = false;
  unsigned mode_ = 0;
  std::string target_, dir_, temp_;
};

}  // namespace platform
