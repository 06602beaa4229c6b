// Loading a file when the heap gives out at some allocation: the load is
// clipped there (or fails at the first line) and never throws.  This test
// program replaces the global operator new so that it can refuse every
// allocation from a chosen one on.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "viewer/line_list.h"

namespace {
long g_allocations_left = -1;  // -1: no refusal armed
}  // namespace

void* operator new(std::size_t size) {
  if (g_allocations_left == 0) throw std::bad_alloc();
  if (g_allocations_left > 0) --g_allocations_left;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
// Not inlined, so that the compiler does not take a free() of what the
// replaced operator new returned for a mismatch.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace viewer {
namespace {

TEST(LoadLines, AHeapThatGivesOutClipsTheLoadAndNeverThrows) {
  std::FILE* f = std::tmpfile();
  ASSERT_NE(f, nullptr);
  for (int i = 0; i < 300; ++i) std::fprintf(f, "line %03d of a file longer than the short string buffer\n", i);
  bool clipped = false, failed = false;
  for (long allowed = 0; allowed < 700; ++allowed) {
    SCOPED_TRACE(allowed);
    std::rewind(f);
    LineList lines;
    g_allocations_left = allowed;
    LoadStatus status = LoadStatus::kComplete;
    bool threw = false;
    try {
      status = load_lines(f, 127, lines);
    } catch (...) {
      threw = true;
    }
    g_allocations_left = -1;
    ASSERT_FALSE(threw);
    if (status == LoadStatus::kFailed) {
      failed = true;
      EXPECT_TRUE(lines.empty());
    } else if (status == LoadStatus::kClipped) {
      clipped = true;
      ASSERT_FALSE(lines.empty());
      EXPECT_LT(lines.size(), 301u);
      EXPECT_EQ(lines[0], "line 000 of a file longer than the short string buffer\n");
    } else {
      EXPECT_EQ(lines.size(), 301u);
      break;  // enough allocations for the whole file
    }
  }
  EXPECT_TRUE(failed && clipped) << "every outcome was seen";
  std::fclose(f);
}

}  // namespace
}  // namespace viewer
