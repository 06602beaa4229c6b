// Directory search and whole-file access with the case rules of DOS.

#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/signals.h"

namespace platform {

namespace {

char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// One part of a name (base or extension) against one part of a pattern.
// '*' matches any run of characters, '?' one character -- or nothing when
// only '?'s remain in the pattern part, as DOS pads short names.
bool match_part(const char* p, const char* pe, const char* n, const char* ne) {
  const char* star_p = nullptr;
  const char* star_n = nullptr;
  while (n < ne) {
    if (p < pe && *p == '*') {
      star_p = ++p;
      star_n = n;
    } else if (p < pe && (*p == '?' || lower(*p) == lower(*n))) {
      ++p;
      ++n;
    } else if (star_p) {
      p = star_p;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pe && (*p == '*' || *p == '?')) ++p;
  return p == pe;
}

// Splits `path` into its folder ("." when none) and its last component.
void split_path(const std::string& path, std::string& dir, std::string& base) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir.assign(1, '.');  // (assigning a literal trips a false -Wrestrict of GCC 12)
    base = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    base = path.substr(slash + 1);
  }
}

std::string join(const std::string& dir, const std::string& base) {
  if (dir == ".") return base;
  if (!dir.empty() && dir.back() == '/') return dir + base;
  return dir + "/" + base;
}

bool is_regular(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

constexpr char kNameLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Gives the unnamed file open as `fd` the name `name` in the folder
// `dir_fd`: 0, or the errno of the failure (EEXIST when the name is taken).
int link_unnamed(int fd, int dir_fd, const char* name) {
  char proc[40];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, proc, dir_fd, name, AT_SYMLINK_FOLLOW) == 0) return 0;
  if (errno == EEXIST) return errno;
  if (::linkat(fd, "", dir_fd, name, AT_EMPTY_PATH) == 0) return 0;
  return errno;
}

// True for the hidden temporary ".<base>.<pid>-XXXXXX" of a writer of
// `base` (in any case) that has ended without removing it: a process
// killed outright between linking its new file under that name and
// renaming it into place.
bool stale_temporary(const std::string& base, const std::string& name) {
  if (name.size() < base.size() + 10 || name[0] != '.' || !same_name(base, name.substr(1, base.size())) ||
      name[base.size() + 1] != '.')
    return false;
  const std::size_t dash = name.size() - 7;
  if (name[dash] != '-') return false;
  pid_t pid = 0;
  for (std::size_t i = base.size() + 2; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9' || pid > 100000000) return false;
    pid = pid * 10 + (name[i] - '0');
  }
  if (pid <= 0 || pid == ::getpid()) return false;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Copies the whole of the file open as `from` to `to`.
bool copy_contents(int from, int to) {
  char buf[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(from, buf, sizeof buf, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!write_all(to, buf, static_cast<std::size_t>(n))) return false;
    at += n;
  }
}

}  // namespace

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool same_entry(const std::string& a, const std::string& b) {
  std::string dir_a, base_a, dir_b, base_b;
  split_path(a, dir_a, base_a);
  split_path(b, dir_b, base_b);
  if (base_a.empty() || !same_name(base_a, base_b)) return false;
  struct stat sa, sb;
  return ::stat(dir_a.c_str(), &sa) == 0 && ::stat(dir_b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

bool wildcard_match(const std::string& pattern, const std::string& name) {
  const char* p = pattern.data();
  const char* n = name.data();
  const std::size_t pdot = pattern.rfind('.');
  if (pdot == std::string::npos) return match_part(p, p + pattern.size(), n, n + name.size());
  // With an extension in the pattern, base and extension match separately;
  // a name without a point has an empty extension ("*.*" lists it too).
  const std::size_t ndot = name.rfind('.');
  const std::size_t nbase = ndot == std::string::npos ? name.size() : ndot;
  const char* next = ndot == std::string::npos ? n + name.size() : n + ndot + 1;
  return match_part(p, p + pdot, n, n + nbase) && match_part(p + pdot + 1, p + pattern.size(), next, n + name.size());
}

std::vector<std::string> find_files(const std::string& pattern) {
  std::vector<std::string> names;
  std::string dir, base;
  split_path(pattern, dir, base);
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    // Names beginning with a point are the hidden files of this system.
    if (name.empty() || name[0] == '.') continue;
    if (!wildcard_match(base, name)) continue;
    if (!is_regular(join(dir, name))) continue;
    names.push_back(name);
  }
  ::closedir(d);
  return names;
}

std::string resolve_name(const std::string& name) {
  if (name.empty()) return {};
  struct stat st;
  if (::lstat(name.c_str(), &st) == 0) return name;
  std::string dir, base;
  split_path(name, dir, base);
  if (base.empty()) return {};
  DIR* d = ::opendir(dir.c_str());
  if (!d) return {};
  // Several names that differ only in case: the newest is the file that
  // was written last, the one a case-blind disk would hold.
  std::string found;
  struct timespec newest {};
  while (const dirent* e = ::readdir(d)) {
    if (!same_name(base, e->d_name)) continue;
    const std::string path = join(dir, e->d_name);
    if (::lstat(path.c_str(), &st) != 0) continue;
    const struct timespec t = st.st_mtim;
    if (found.empty() || t.tv_sec > newest.tv_sec || (t.tv_sec == newest.tv_sec && t.tv_nsec > newest.tv_nsec)) {
      found = path;
      newest = t;
    }
  }
  ::closedir(d);
  return found;
}

namespace {

// The descriptor of the ordinary file found as open_for_reading finds it,
// and its status; -1 when there is none.  Opened without blocking, so
// that a pipe or a device under the name cannot hold the reader up (an
// ordinary file never blocks, with the flag or without it).
int open_ordinary(const std::string& name, struct stat& st) {
  const std::string path = resolve_name(name);
  if (path.empty()) {
    errno = ENOENT;
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return -1;
  }
  return fd;
}

}  // namespace

std::FILE* open_for_reading(const std::string& name, const char* mode) {
  struct stat st;
  const int fd = open_ordinary(name, st);
  if (fd < 0) return nullptr;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) ::close(fd);
  return f;
}

bool remove_file(const std::string& name) {
  for (std::string found = resolve_name(name); !found.empty(); found = resolve_name(name))
    if (::unlink(found.c_str()) != 0) return false;
  return true;
}

bool read_whole_file(const std::string& name, std::string& out) {
  struct stat st;
  const int fd = open_ordinary(name, st);
  if (fd < 0) return false;
  // Read straight into the text, sized from the file and grown if the
  // file grows meanwhile: two reads for a file that holds still.
  std::string data;
  std::size_t size = 0;
  bool ok = true;
  data.resize(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 0) + 1);
  while (true) {
    if (size == data.size()) data.resize(2 * data.size());
    const ssize_t n = ::read(fd, data.data() + size, data.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    size += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (!ok) return false;
  data.resize(size);
  out.swap(data);
  return true;
}

FileReplacement::FileReplacement(const std::string& name) {
  if (name.empty()) return;
  // An existing file whose name differs only in case is the one replaced,
  // so that a directory never holds MATRIX.TMP beside matrix.tmp.
  std::string target = resolve_name(name);
  if (target.empty()) target = name;
  split_path(target, dir_, base_);
  if (base_.empty() || base_ == "." || base_ == "..") return;

  struct stat st;
  if (::stat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;  // never a folder
  // The new file keeps the mode of the ordinary file it replaces; anything
  // else under the name (a symbolic link, whose target's bits are not this
  // file's to copy) gives way to a file of the ordinary mode.
  if (::lstat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    mode_ = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
  }

  dir_fd_ = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0) dir_fd_ = ::open(dir_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0) return;
  // A file without a name vanishes with the process, however it ends.
  const char* unnamed = std::getenv(kUnnamedFilesVariable);
  if (!(unnamed && std::strcmp(unnamed, "0") == 0)) fd_ = ::openat(dir_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ >= 0) {
    ok_ = true;
    return;
  }
  // The file system has no unnamed files: a hidden name beside the target,
  // removed on every path that does not rename it into place.
  ok_ = open_named();
}

FileReplacement::~FileReplacement() {
  const int saved = errno;
  drop();
  if (dir_fd_ >= 0) ::close(dir_fd_);
  errno = saved;
}

void FileReplacement::drop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) {
    SignalBlock block;
    ::unlinkat(dir_fd_, temp_.c_str(), 0);
    guard_.release();
    temp_.clear();
  }
}

bool FileReplacement::new_temporary_name(const std::function<bool(const char*)>& take) {
  static unsigned counter = 0;
  const pid_t self = ::getpid();
  for (int attempt = 0; attempt < 100; ++attempt) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    unsigned long v = static_cast<unsigned long>(now.tv_nsec) ^ (static_cast<unsigned long>(++counter) * 2654435761ul);
    std::string candidate = ".";
    candidate += base_;
    candidate += '.';
    candidate += std::to_string(self);
    candidate += '-';
    for (int i = 0; i < 6; ++i, v /= 62) candidate += kNameLetters[v % 62];
    if (take(candidate.c_str())) {
      temp_ = candidate;
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

bool FileReplacement::open_named() {
  SignalBlock block;
  return new_temporary_name([&](const char* candidate) {
    fd_ = ::openat(dir_fd_, candidate, O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ < 0) return false;
    guard_.hold(dir_fd_, candidate);
    return true;
  });
}

bool FileReplacement::write(const char* data, std::size_t size) {
  ok_ = ok_ && write_all(fd_, data, size);
  return ok_;
}

bool FileReplacement::discard() {
  ok_ = ok_ && ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
  return ok_;
}

bool FileReplacement::give_name(bool sync) {
  if (temp_.empty()) {
    // Straight under the target's name when nothing is there: one step.
    const int e = link_unnamed(fd_, dir_fd_, base_.c_str());
    if (e == 0) return true;
    if (e == EEXIST) {
      // A link cannot replace a file: link a hidden name, rename it over.
      if (!new_temporary_name([&](const char* candidate) {
            if (link_unnamed(fd_, dir_fd_, candidate) != 0) return false;
            guard_.hold(dir_fd_, candidate);
            return true;
          }))
        return false;
    } else {
      // Unnamed files cannot be linked here (no /proc and no privilege):
      // their contents go to a named temporary instead.
      const int unnamed = fd_;
      fd_ = -1;
      const bool copied =
          open_named() && copy_contents(unnamed, fd_) && ::fchmod(fd_, mode_) == 0 && (!sync || ::fsync(fd_) == 0);
      ::close(unnamed);
      if (!copied) return false;
    }
  }
  return ::renameat(dir_fd_, temp_.c_str(), dir_fd_, base_.c_str()) == 0;
}

void FileReplacement::tidy_folder() {
  const int fd = ::openat(dir_fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!d) {
    if (fd >= 0) ::close(fd);
    return;
  }
  std::vector<std::string> gone;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if ((same_name(base_, name) && base_ != name) || stale_temporary(base_, name)) gone.push_back(name);
  }
  ::closedir(d);
  for (const std::string& name : gone) ::unlinkat(dir_fd_, name.c_str(), 0);
}

bool FileReplacement::commit(Durability durability) {
  if (!ok_) return false;
  ok_ = false;
  const bool sync = durability == Durability::kSynced;
  bool done = ::fchmod(fd_, static_cast<mode_t>(mode_)) == 0 && (!sync || ::fsync(fd_) == 0);
  if (done) {
    // No catchable signal between the last steps: the new file is in
    // place, alone under its name in any case, or not there at all.
    SignalBlock block;
    done = give_name(sync);
    if (done) {
      guard_.release();
      temp_.clear();
      tidy_folder();
    }
  }
  const int saved = errno;
  if (fd_ >= 0 && ::close(fd_) != 0) done = false;
  fd_ = -1;
  drop();
  errno = saved;
  // Make the new name itself durable.
  if (done && sync) ::fsync(dir_fd_);
  return done;
}

bool write_whole_file(const std::string& name, const std::string& data, Durability durability) {
  FileReplacement file(name);
  return file.write(data.data(), data.size()) && file.commit(durability);
}

bool write_work_file(const std::string& path, const std::string& data) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  const bool written = write_all(fd, data.data(), data.size());
  return ::close(fd) == 0 && written;
}

bool current_folder_writable() {
  FileReplacement probe(".surge-probe");
  return probe.write("x", 1);
}

}  // namespace platform
