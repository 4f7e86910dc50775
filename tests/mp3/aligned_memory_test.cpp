/*
 * Checks that the allocator returns null for empty or oversized requests and 16-byte aligned,
 * fully writable blocks otherwise, and that clearing the core settings resets them.
 */
#include "mp3/front/aligned_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "mp3/front/core_settings.h"

namespace {

TEST(AlignedMemory, EdgeCases) {
  EXPECT_EQ(mp3::mem_alloc(0, "", 0), nullptr);
  EXPECT_EQ(mp3::mem_alloc_zeroed(3, 0, "", 0), nullptr);
  EXPECT_EQ(mp3::mem_alloc_zeroed(0, 3, "", 0), nullptr);
  // So close to the maximum, adding even a few bytes for alignment would wrap around to a tiny
  // size. In the next call the product itself does not fit in size_t.
  EXPECT_EQ(mp3::mem_alloc(std::numeric_limits<std::size_t>::max() - 4, "", 0), nullptr);
  EXPECT_EQ(mp3::mem_alloc_zeroed(std::numeric_limits<std::size_t>::max() / 2, 3, "", 0), nullptr);
  mp3::mem_free(nullptr, "", 0);
}

TEST(AlignedMemory, EveryBlockIsAlignedAndUsable) {
  std::vector<void*> blocks;
  // Sizes run 1, 8, 15 up to 197, covering every remainder modulo 16. The blocks stay allocated
  // until the end, so no later one can reuse an earlier address.
  for (std::size_t size = 1; size < 200; size += 7) {
    auto* p = static_cast<unsigned char*>(mp3::mem_alloc(size, "", 0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
    for (std::size_t i = 0; i < size; ++i) p[i] = 0xAB;  // the whole block is ours (ASan checks)
    blocks.push_back(p);
  }
  auto* z = static_cast<unsigned char*>(mp3::mem_alloc_zeroed(13, 5, "", 0));
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(z) % 16, 0u);
  for (int i = 0; i < 65; ++i) EXPECT_EQ(z[i], 0);
  blocks.push_back(z);
  for (void* b : blocks) mp3::mem_free(b, "", 0);
}

TEST(CoreSettings, ClearZeroesEveryField) {
  mp3::CoreSettings s;
  s.bit_rate = 5;
  s.bandwidth = 3.0f;
  // Any non-null address will do here; it is never read through.
  s.statistics = reinterpret_cast<mp3::CoreStatistics*>(&s);
  mp3::core_settings_clear(s);
  EXPECT_EQ(s.bit_rate, 0);
  EXPECT_EQ(s.bandwidth, 0.0f);
  EXPECT_EQ(s.statistics, nullptr);
  static_assert(sizeof(mp3::CoreSettings().statistics) == sizeof(void*));
}

}  // namespace
