/*
 * Holds the screen and the keyboard buffer in memory shared between a program and the programs it
 * starts. The constructor tries the file named in the environment, then an inherited descriptor,
 * then a new memory file whose descriptor number it puts into the environment for children. If
 * none works, state_ points to a member of the object, which other processes do not see.
 * leave_keys and take_keys pass unread keys from one program to the next through the same state.
 */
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

SharedState* map_fd(int fd) {
  void* p = ::mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : static_cast<SharedState*>(p);
}

// Every byte value of the state is one the BIOS could hold: a cursor set
// past the last column (an editor field that ends at column 79 leaves it
// at 80) is off the screen, not a broken screen.
bool valid(const SharedState* s) { return s->video.magic == kVideoMagic; }

// The inherited descriptor named in SURGE_VIDEO_FD, mapped, or null.
SharedState* inherited() {
  const char* s = std::getenv(kVideoFdVariable);
  if (!s || !*s) return nullptr;
  char* end = nullptr;
  errno = 0;
  const long fd = std::strtol(s, &end, 10);
  // Descriptors below 3 are the standard streams. errno is cleared beforehand because strtol
  // reports an overflow through it.
  if (errno || *end || fd < 3 || fd > 65535) return nullptr;
  if (::fcntl(static_cast<int>(fd), F_GETFD) < 0) return nullptr;
  struct stat st;
  // The variable can outlive the descriptor, whose number may by now belong to another file. The
  // size has to fit before mapping, since touching pages past the end of a shorter file raises
  // SIGBUS.
  if (::fstat(static_cast<int>(fd), &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size != static_cast<off_t>(sizeof(SharedState)))
    return nullptr;
  SharedState* v = map_fd(static_cast<int>(fd));
  if (v && !valid(v)) {
    ::munmap(v, sizeof(SharedState));
    return nullptr;
  }
  return v;
}

SharedState* create_anonymous() {
  const int fd = ::memfd_create("surge-video", 0);  // no close-on-exec: children inherit it
  if (fd < 0) return nullptr;
  if (::ftruncate(fd, sizeof(SharedState)) != 0) {
    ::close(fd);
    return nullptr;
  }
  SharedState* v = map_fd(fd);
  if (!v) {
    ::close(fd);
    return nullptr;
  }
  ::setenv(kVideoFdVariable, std::to_string(fd).c_str(), 1);
  // The descriptor stays open, because children map the memory through this number.
  return v;
}

// Sets fresh when the file's size or its magic number does not fit. The state is then not filled
// in yet, and the caller has to reset it before use.
SharedState* map_file(const char* path, bool& fresh) {
  const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  fresh = st.st_size != static_cast<off_t>(sizeof(SharedState));
  if (fresh && ::ftruncate(fd, sizeof(SharedState)) != 0) {
    ::close(fd);
    return nullptr;
  }
  SharedState* v = map_fd(fd);
  ::close(fd);  // the mapping stays
  if (v && !valid(v)) fresh = true;
  return v;
}

}  // namespace

void reset_video_state(VideoState& v) {
  // Zeros alone would leave every cell with attribute 0, black on black, hence the blanks in 0x07
  // below.
  std::memset(&v, 0, sizeof v);
  v.magic = kVideoMagic;
  v.mode = 3;
  v.cursor_start = 6;
  v.cursor_end = 7;
  for (auto& row : v.cells)
    for (auto& c : row) c = Cell{' ', 0x07};
}

void reset_shared_state(SharedState& s) {
  reset_video_state(s.video);
  std::memset(&s.keyboard, 0, sizeof s.keyboard);
}

SharedVideo::SharedVideo() {
  attach();
  // A named file may hold the keys of an earlier run: only the programs
  // that a program of this run started find keys in it.
  if (!std::getenv(kRunVariable) || created_) {
    // Setting the variable afterwards marks the run, so programs started from here keep the keys
    // left for them.
    std::memset(&state_->keyboard, 0, sizeof state_->keyboard);
    ::setenv(kRunVariable, std::to_string(::getpid()).c_str(), 1);
  }
}

void SharedVideo::attach() {
  const char* file = std::getenv(kVideoFileVariable);
  if (file && *file) {
    bool fresh = false;
    state_ = map_file(file, fresh);
    if (state_) {
      shared_ = true;
      created_ = fresh;
      if (fresh) reset_shared_state(*state_);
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
    reset_shared_state(*state_);
    return;
  }
  std::fprintf(stderr, "surge: no shared video memory (%s); child programs will not see this screen\n",
               std::strerror(errno));
  // shared_ is not set on this path, as the destructor unmaps state_ when it is, and fallback_ is
  // no mapping.
  state_ = &fallback_;
  created_ = true;
  reset_shared_state(fallback_);
}

SharedVideo::~SharedVideo() {
  if (shared_) ::munmap(state_, sizeof(SharedState));
}

// Appends behind keys still waiting in the buffer. Keys that do not fit are dropped, as the queue
// is emptied either way. A count above the capacity is taken as an empty buffer.
void SharedVideo::leave_keys(std::deque<Key>& keys) {
  KeyboardBuffer& kb = state_->keyboard;
  std::size_t count = kb.count <= kKeyboardBufferKeys ? kb.count : 0;
  for (Key k : keys) {
    if (count == kKeyboardBufferKeys) break;
    kb.keys[count++] = k;
  }
  keys.clear();
  kb.count = static_cast<std::uint16_t>(count);
}

void SharedVideo::take_keys(std::deque<Key>& keys) {
  KeyboardBuffer& kb = state_->keyboard;
  const std::size_t count = kb.count <= kKeyboardBufferKeys ? kb.count : 0;
  // Going backwards with push_front keeps the order: A, B in the buffer and C in the queue give A,
  // B, C.
  for (std::size_t i = count; i > 0; --i) keys.push_front(kb.keys[i - 1]);
  // Emptied so that the next program does not get the same keys again.
  kb.count = 0;
}
}  // namespace platform
