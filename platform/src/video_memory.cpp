#include "platform/video_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace platform {

namespace {

VideoState* map_fd(int fd) {
  void* p = ::mmap(nullptr, sizeof(VideoState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<VideoState*>(p);
}

// Every byte value of the state is one the BIOS could hold: a cursor set
// past the last column (an editor field that ends at column 79 leaves it
// at 80) is off the screen, not a broken screen.
bool valid(const VideoState* v) { return v->magic == kVideoMagic; }

// The inherited descriptor named in SURGE_VIDEO_FD, mapped, or null.
VideoState* inherited() {
  const char* s = std::getenv(kVideoFdVariable);
  if (!s || !*s) return nullptr;
  char* end = nullptr;
  errno = 0;
  const long fd = std::strtol(s, &end, 10);
  if (errno || *end || fd < 3 || fd > 65535) return nullptr;
  if (::fcntl(static_cast<int>(fd), F_GETFD) < 0) return nullptr;
  struct stat st;
  if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size != static_cast<off_t>(sizeof(VideoState)))
    return nullptr;
  VideoState* v = map_fd(static_cast<int>(fd));
  if (v && !valid(v)) {
    ::munmap(v, sizeof(VideoState));
    return nullptr;
  }
  return v;
}

VideoState* create_anonymous() {
  const int fd = ::memfd_create("surge-video", 0);  // no close-on-exec: children inherit it
  if (fd < 0) return nullptr;
  if (::ftruncate(fd, sizeof(VideoState)) != 0) {
    ::close(fd);
    return nullptr;
  }
  VideoState* v = map_fd(fd);
  if (!v) {
    ::close(fd);
    return nullptr;
  }
  ::setenv(kVideoFdVariable, std::to_string(fd).c_str(), 1);
  return v;
}

VideoState* map_file(const char* path, bool& fresh) {
  const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  fresh = st.st_size != static_cast<off_t>(sizeof(VideoState));
  if (fresh && ::ftruncate(fd, sizeof(VideoState)) != 0) {
    ::close(fd);
    return nullptr;
  }
  VideoState* v = map_fd(fd);
  ::close(fd);  // the mapping stays
  if (v && !valid(v)) fresh = true;
  return v;
}

}  // namespace

void reset_video_state(VideoState& v) {
  std::memset(&v, 0, sizeof v);
  v.magic = kVideoMagic;
  v.mode = 3;
  v.cursor_start = 6;
  v.cursor_end = 7;
  for (auto& row : v.cells)
    for (auto& c : row) c = Cell{' ', 0x07};
}

SharedVideo::SharedVideo() {
  const char* file = std::getenv(kVideoFileVariable);
  if (file && *file) {
    bool fresh = false;
    state_ = map_file(file, fresh);
    if (state_) {
      shared_ = true;
      created_ = fresh;
      if (fresh) reset_video_state(*state_);
      return;
    }
    std::fprintf(stderr, "surge: cannot use the video memory file %s (%s); using shared memory instead\n", file,
                 std::strerror(errno));
  }
  state_ = inherited();
  if (state_) {
    shared_ = true;
    return;
  }
  state_ = create_anonymous();
  if (state_) {
    shared_ = true;
    created_ = true;
    reset_video_state(*state_);
    return;
  }
  std::fprintf(stderr, "surge: no shared video memory (%s); child programs will not see this screen\n",
               std::strerror(errno));
  state_ = &fallback_;
  created_ = true;
  reset_video_state(fallback_);
}

SharedVideo::~SharedVideo() {
  if (shared_) ::munmap(state_, sizeof(VideoState));
}

}  // namespace platform
