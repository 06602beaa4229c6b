// Files of the current directory, as DOS saw them.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/signals.h"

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

// True when two paths name one entry of one folder as the files of the
// package are named: the same folder and the same name without regard to
// case (so that a FileReplacement of the one replaces or removes the
// other).  A link under another name is another entry.
bool same_entry(const std::string& a, const std::string& b);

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
bool write_whole_file(const std::string& name, const std::string& data, Durability durability = Durability::kSynced);

// True when a file can be written in the current directory (a full disk
// or no right to write says no).  The probe is never given a name, so
// nothing is left behind.
bool current_folder_writable();

// Writes `data` to `path` in a folder that the program made for its own
// work (a scratch folder, or a sweep's case folder, which it decides to
// be done by a last file of its own): created or emptied, written in
// place, with no temporary and no search of the folder, from any thread.
// False when it cannot be written whole (a file partly written may then
// be left under the name).
bool write_work_file(const std::string& path, const std::string& data);

// Setting: "0" writes every new file through a named hidden temporary,
// as on a file system without unnamed files.
inline constexpr const char* kUnnamedFilesVariable = "SURGE_UNNAMED_FILES";

// A file written in pieces and put in place under `name` by commit(), as
// write_whole_file does in one call.  The pieces go to a file without a
// name (O_TMPFILE) that commit() links into place, so that a run killed
// in any way leaves nothing behind; where the file system has no unnamed
// files, to a hidden temporary beside `name` that is removed on every
// path that does not rename it into place, a terminating signal included.
// An existing file whose name differs only in case is the one replaced,
// and commit() removes every other file of the same name in another case.
// Replacing an existing file takes a second name for an instant (a link
// cannot replace a file: the new file is linked under a hidden name and
// renamed over the old one); a process killed outright (SIGKILL) in that
// instant leaves the hidden name, which the next commit of the same file
// removes.
// Until commit() succeeds, and when it is never called, the file under
// `name` stays as it was.
class FileReplacement {
 public:
  explicit FileReplacement(const std::string& name);
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // False once creating or writing the new file has failed.
  bool ok() const { return ok_; }
  bool write(const char* data, std::size_t size);
  // Drops everything written so far, to start the contents again.
  bool discard();
  bool commit(Durability durability = Durability::kSynced);

 private:
  bool open_named();
  bool new_temporary_name(const std::function<bool(const char*)>& take);
  bool give_name(bool sync);
  void tidy_folder();  // the other cases of the name, stale temporaries
  void drop();

  int fd_ = -1;
  int dir_fd_ = -1;
  bool ok_ = false;
  unsigned mode_ = 0;
  std::string dir_, base_;  // the target: its folder and its name there
  std::string temp_;        // the hidden name in that folder, when there is one
  TemporaryNameGuard guard_;
};

}  // namespace platform
