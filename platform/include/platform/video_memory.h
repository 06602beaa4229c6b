// The video memory of a run: one VideoState shared by a program and the
// children it starts, so that a child sees the parent's screen and the
// parent sees what the child left behind.
//
// Where it lives, decided when a program attaches:
//   SURGE_VIDEO_FILE=<path>  a named file of exactly sizeof(VideoState)
//                            bytes (created when missing), so that a test
//                            can read every cell of the running programs;
//   SURGE_VIDEO_FD=<n>       an inherited anonymous shared-memory descriptor
//                            that the first program of the run made and
//                            exported (it stays open across exec);
//   neither                  a new anonymous shared memory, exported in
//                            SURGE_VIDEO_FD for the children.
// A descriptor or file that does not hold a valid VideoState (size, magic)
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
//   size 4012
#pragma once

#include <cstddef>

#include "platform/console.h"

namespace platform {

inline constexpr const char* kVideoFileVariable = "SURGE_VIDEO_FILE";
inline constexpr const char* kVideoFdVariable = "SURGE_VIDEO_FD";

inline constexpr std::size_t kVideoCellsOffset = 12;
inline constexpr std::size_t kVideoStateSize = kVideoCellsOffset + kRows * kCols * 2;
static_assert(sizeof(VideoState) == kVideoStateSize, "VideoState layout is fixed");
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

  VideoState& state() { return *state_; }
  // True when this program made the video memory (no parent's screen).
  bool created() const { return created_; }
  // True when the memory is shared (file or descriptor), false for the
  // private fallback.
  bool shared() const { return shared_; }

 private:
  VideoState* state_ = nullptr;
  VideoState fallback_{};
  bool created_ = false;
  bool shared_ = false;
};

}  // namespace platform
