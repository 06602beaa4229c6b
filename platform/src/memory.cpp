/*
 * Holds a zeroed array of doubles, taken from calloc when small and from an aligned anonymous
 * mapping from 1 MiB up. map_ tells the two apart: release() unmaps when it is set and frees data_
 * otherwise. A move hands over all four fields and leaves the source empty, which release()
 * accepts.
 */
#include "platform/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

namespace platform {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kLarge = std::size_t{1} << 20;
}  // namespace

LargeArray::LargeArray(std::size_t count) : count_(count) {
  // Keeps the byte count at least 16 MiB below SIZE_MAX, so the rounding and the extra page below
  // cannot wrap.
  if (count > SIZE_MAX / sizeof(double) - kHugePage) throw std::bad_alloc();
  const std::size_t bytes = count * sizeof(double);
  if (bytes < kLarge) {
    // calloc may return null for zero elements, which would look like a failure.
    data_ = static_cast<double*>(std::calloc(count > 0 ? count : 1, sizeof(double)));
    if (!data_) throw std::bad_alloc();
    return;
  }
  // Anonymous pages are zero.  One huge page more than the block, so that
  // the block can start on a huge-page boundary.
  const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  // A block of 3 MiB rounds to 4 MiB and maps 6 MiB.
  map_bytes_ = rounded + kHugePage;
  map_ = mmap(nullptr, map_bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map_ == MAP_FAILED) {
    map_ = nullptr;
    throw std::bad_alloc();
  }
  // Rounding up skips less than one huge page, which the spare one covers. munmap still needs the
  // original map_.
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(map_) + kHugePage - 1) / kHugePage * kHugePage;
  data_ = reinterpret_cast<double*>(start);
#ifdef MADV_HUGEPAGE
  madvise(data_, rounded, MADV_HUGEPAGE);  // a hint: without it the pages are ordinary
#endif
}

LargeArray::~LargeArray() { release(); }

LargeArray::LargeArray(LargeArray&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      map_(std::exchange(other.map_, nullptr)),
      map_bytes_(std::exchange(other.map_bytes_, 0)) {}

LargeArray& LargeArray::operator=(LargeArray&& other) noexcept {
  if (this != &other) {
    release();
    data_ = std::exchange(other.data_, nullptr);
    count_ = std::exchange(other.count_, 0);
    map_ = std::exchange(other.map_, nullptr);
    map_bytes_ = std::exchange(other.map_bytes_, 0);
  }
  return *this;
}

void LargeArray::release() {
  if (map_)
    munmap(map_, map_bytes_);
  else
    std::free(data_);
  data_ = nullptr;
  map_ = nullptr;
  count_ = map_bytes_ = 0;
}

}  // namespace platform
