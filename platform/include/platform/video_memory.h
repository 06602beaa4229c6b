// The shared state of a run's virtual PC: the video memory and the
// keyboard buffer, one SharedState shared by a program and the children it
// starts, so that a child sees the parent's screen and reads first the keys
// that the parent had not read, and the parent then sees what the child
// left behind on the screen and in the keyboard buffer.
//
// Where it lives, decided when a program attaches:
//   SURGE_VIDEO_FILE=<path>  a named file of exactly sizeof(SharedState)
//                            bytes (created when missing), so that a test
//                            can read every cell of the running programs;
//   SURGE_VIDEO_FD=<n>       an inherited anonymous shared-memory descriptor
//                            that the first program of the run made and
//                            exported (it stays open across exec);
//   neither                  a new anonymous shared memory, exported in
//                            SURGE_VIDEO_FD for the children.
// A descriptor or file that does not hold a valid SharedState (size, magic)
// is not used: the program makes a new one.
//
// Byte layout of the file and the shared memory (little-endian):
//   offset 0   uint32 magic 0x56494431 ("1DIV" in memory order)
//   offset 4   uint8  video mode (3 colour text, 7 monochrome text)
//   offset 5   uint8  cursor row (0..24)
//   offset 6   uint8  cursor column (0..79)
//   offset 7   uint8  cursor start scan line (bit 5 set: cursor off)
//   offset 8   uint8  cursor end scan line
//   offset 9   3 bytes reserved
//   offset 12  25 * 80 cells, row by row, each a code page 437 character
//              byte followed by its attribute byte
//   offset 4012 the keyboard buffer:
//              uint16 number of keys held (0..4096)
//              3 uint16 reserved
//              4096 uint16 key codes, the oldest first
//   size 12212
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/console.h"

namespace platform {

inline constexpr std::size_t kKeyboardBufferKeys = 4096;

// Keys that have arrived but that no program has read yet.  A program
// leaves its unread keys here when it starts a child and when it ends; the
// child takes them when it starts, its parent when the child has ended.
// The first program of a run (no SURGE_RUN inherited) starts it empty.
struct KeyboardBuffer {
  std::uint16_t count;
  std::uint16_t reserved[3];
  Key keys[kKeyboardBufferKeys];
};

struct SharedState {
  VideoState video;
  KeyboardBuffer keyboard;
};

inline constexpr const char* kVideoFileVariable = "SURGE_VIDEO_FILE";
inline constexpr const char* kVideoFdVariable = "SURGE_VIDEO_FD";
// Set by the first program of a run for the programs it starts.
inline constexpr const char* kRunVariable = "SURGE_RUN";

inline constexpr std::size_t kVideoCellsOffset = 12;
inline constexpr std::size_t kVideoStateSize = kVideoCellsOffset + kRows * kCols * 2;
static_assert(sizeof(VideoState) == kVideoStateSize, "VideoState layout is fixed");
inline constexpr std::size_t kKeyboardBufferOffset = kVideoStateSize;
inline constexpr std::size_t kSharedStateSize = kKeyboardBufferOffset + 8 + kKeyboardBufferKeys * 2;
static_assert(sizeof(SharedState) == kSharedStateSize && offsetof(SharedState, keyboard) == kKeyboardBufferOffset,
              "SharedState layout is fixed");
static_assert(offsetof(VideoState, mode) == 4 && offsetof(VideoState, cursor_row) == 5 &&
                  offsetof(VideoState, cursor_col) == 6 && offsetof(VideoState, cursor_start) == 7 &&
                  offsetof(VideoState, cursor_end) == 8 && offsetof(VideoState, cells) == kVideoCellsOffset,
              "VideoState layout is fixed");

// The power-on state: mode 3, blank light-grey cells, cursor 0,0 shape 6..7.
void reset_video_state(VideoState& v);

class SharedVideo {
 public:
  // Attaches to the run's video memory as described above.  Never fails:
  // when no shared memory can be had it falls back to private memory and
  // says so on stderr.
  SharedVideo();
  ~SharedVideo();
  SharedVideo(const SharedVideo&) = delete;
  SharedVideo& operator=(const SharedVideo&) = delete;

  VideoState& state() { return state_->video; }
  KeyboardBuffer& keyboard() { return state_->keyboard; }

  // Appends `keys` to the keyboard buffer (as many as it holds; the rest
  // are lost, as on a full BIOS buffer) and empties `keys`.
  void leave_keys(std::deque<Key>& keys);
  // Puts the keys of the keyboard buffer in front of `keys` and empties
  // the buffer.
  void take_keys(std::deque<Key>& keys);
  // True when this program made the video memory (no parent's screen).
  bool created() const { return created_; }
  // True when the memory is shared (file or descriptor), false for the
  // private fallback.
  bool shared() const { return shared_; }

 private:
  void attach();

  SharedState* state_ = nullptr;
  SharedState fallback_{};
  bool created_ = false;
  bool shared_ = false;
};

}  // namespace platform
