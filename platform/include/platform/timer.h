// The one-second timer event: fires once for every further second of the
// current console's clock, for the blinking boxes that are redrawn
// between processing steps.
#pragma once

#include <cstdint>

#include "platform/console.h"

namespace platform {

class OneSecondTimer {
 public:
  OneSecondTimer() : next_(console().now_ms() + 1000) {}
  // True when a second has passed since the last firing (or the start).
  // Seconds missed while the caller was busy fire only once.
  bool fired() {
    const std::uint64_t now = console().now_ms();
    if (now < next_) return false;
    next_ += 1000;
    if (next_ <= now) next_ = now + 1000;
    return true;
  }

 private:
  std::uint64_t next_;
};

}  // namespace platform
