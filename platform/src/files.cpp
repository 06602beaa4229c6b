// Directory search and whole-file access with the case rules of DOS.

#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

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
    dir = ".";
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

}  // namespace

bool same_name(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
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
  return match_part(p, p + pdot, n, n + nbase) &&
         match_part(p + pdot + 1, p + pattern.size(), next, n + name.size());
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
  std::string found;
  while (const dirent* e = ::readdir(d)) {
    if (same_name(base, e->d_name)) {
      found = join(dir, e->d_name);
      break;
    }
  }
  ::closedir(d);
  return found;
}

std::FILE* open_for_reading(const std::string& name, const char* mode) {
  const std::string path = resolve_name(name);
  if (path.empty()) {
    errno = ENOENT;
    return nullptr;
  }
  // Opened without blocking, so that a pipe or a device under the name
  // cannot hold the reader up; only an ordinary file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return nullptr;
  }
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
  std::FILE* f = open_for_reading(name);
  if (!f) return false;
  std::string data;
  char buf[8192];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (ok) out.swap(data);
  return ok;
}

FileReplacement::FileReplacement(const std::string& name) {
  if (name.empty()) return;
  // An existing file whose name differs only in case is the one replaced,
  // so that a directory never holds MATRIX.TMP beside matrix.tmp.
  target_ = resolve_name(name);
  if (target_.empty()) target_ = name;
  std::string base;
  split_path(target_, dir_, base);
  if (base.empty()) return;

  struct stat st;
  if (::stat(target_.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return;
    mode_ = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode_ = 0666 & ~mask;
  }

  temp_ = join(dir_, "." + base + ".XXXXXX");
  fd_ = ::mkstemp(temp_.data());
  ok_ = fd_ >= 0;
}

FileReplacement::~FileReplacement() {
  if (fd_ < 0) return;
  const int saved = errno;
  ::close(fd_);
  ::unlink(temp_.c_str());
  errno = saved;
}

bool FileReplacement::write(const char* data, std::size_t size) {
  ok_ = ok_ && write_all(fd_, data, size);
  return ok_;
}

bool FileReplacement::discard() {
  ok_ = ok_ && ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0;
  return ok_;
}

bool FileReplacement::commit(Durability durability) {
  if (!ok_) return false;
  const bool sync = durability == Durability::kSynced;
  ok_ = ::fchmod(fd_, static_cast<mode_t>(mode_)) == 0;
  ok_ = ok_ && (!sync || ::fsync(fd_) == 0);
  ok_ = (::close(fd_) == 0) && ok_;
  ok_ = ok_ && ::rename(temp_.c_str(), target_.c_str()) == 0;
  if (!ok_) {
    const int saved = errno;
    ::unlink(temp_.c_str());
    errno = saved;
  }
  fd_ = -1;  // closed, and renamed or removed: nothing more to write
  const bool done = ok_;
  ok_ = false;
  if (!done || !sync) return done;
  // Make the rename itself durable.
  const int dfd = ::open(dir_.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

bool write_whole_file(const std::string& name, const std::string& data, Durability durability) {
  FileReplacement file(name);
  return file.write(data.data(), data.size()) && file.commit(durability);
}

}  // namespace platform
