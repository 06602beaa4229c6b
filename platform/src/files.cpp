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

bool equal_nocase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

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
    if (equal_nocase(base, e->d_name)) {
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
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return nullptr;
  struct stat st;
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    errno = EISDIR;
    return nullptr;
  }
  return f;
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

bool write_whole_file(const std::string& name, const std::string& data, Durability durability) {
  const bool sync = durability == Durability::kSynced;
  if (name.empty()) return false;
  // An existing file whose name differs only in case is the one replaced,
  // so that a directory never holds MATRIX.TMP beside matrix.tmp.
  std::string target = resolve_name(name);
  if (target.empty()) target = name;
  std::string dir, base;
  split_path(target, dir, base);
  if (base.empty()) return false;

  mode_t mode;
  struct stat st;
  if (::stat(target.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return false;
    mode = st.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  std::string temp = join(dir, "." + base + ".XXXXXX");
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = write_all(fd, data.data(), data.size());
  ok = ok && ::fchmod(fd, mode) == 0;
  ok = ok && (!sync || ::fsync(fd) == 0);
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
  if (!ok) {
    const int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    return false;
  }
  if (!sync) return true;
  // Make the rename itself durable.
  const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

}  // namespace platform
