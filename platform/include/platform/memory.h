// Large working arrays.  A run that touches megabytes of fresh memory
// takes a page fault every 4 kB, which costs a virtual machine more than
// the work in them; blocks from 1 MB up are asked for in huge pages where
// the kernel offers them (transparent huge pages on request).
#pragma once

#include <cstddef>

namespace platform {

// `count` doubles, all 0, at one address for the object's lifetime.
// Throws std::bad_alloc when the memory cannot be had.
class LargeArray {
 public:
  LargeArray() = default;
  explicit LargeArray(std::size_t count);
  ~LargeArray();
  LargeArray(LargeArray&& other) noexcept;
  LargeArray& operator=(LargeArray&& other) noexcept;
  LargeArray(const LargeArray&) = delete;
  LargeArray& operator=(const LargeArray&) = delete;

  double* data() { return data_; }
  const double* data() const { return data_; }
  std::size_t size() const { return count_; }
  double& operator[](std::size_t i) { return data_[i]; }
  const double& operator[](std::size_t i) const { return data_[i]; }

 private:
  void release();

  double* data_ = nullptr;
  std::size_t count_ = 0;
  void* map_ = nullptr;  // the mapping behind a large block, or nullptr
  std::size_t map_bytes_ = 0;
};

}  // namespace platform
