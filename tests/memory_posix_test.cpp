// The heap as the door arranges it before a large batch (a big area, a
// search over every area): the room is made ahead, and the first block of
// the batch ends at a large page's edge.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "sys/memory.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr size_t kHuge = size_t{2} << 20;

TEST(Heap, BatchRoomIsMadeAheadAndItsFirstBlockEndsAtAPageEdge) {
  // Some ordinary use first, as a door has before its first batch.
  void* small[64];
  for (size_t i = 0; i < 64; ++i) small[i] = std::malloc(100 + 37 * i);

  for (size_t want : {3 * kHuge + 12345, size_t{40} << 20, size_t{333}}) {
    const size_t got = sys::AdviseHeapFor(want);
    EXPECT_GE(got, want);
    EXPECT_LT(got, want + kHuge);
    if (kSanitized) {
      EXPECT_EQ(got, want);
      continue;
    }
    const auto end = reinterpret_cast<uintptr_t>(::sbrk(0));
    auto* block = static_cast<char*>(std::malloc(got));
    ASSERT_NE(block, nullptr);
    // Taken from the room made (the heap did not have to grow for it), and
    // ending where glibc puts the next chunk's header: a frame boundary.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(::sbrk(0)), end) << want;
    EXPECT_EQ((reinterpret_cast<uintptr_t>(block) + got - sizeof(size_t)) % kHuge, 0u) << want;
    // Usable to its end.
    block[0] = 1;
    block[got - 1] = 2;
    std::free(block);
  }
  for (void* p : small) std::free(p);
}

}  // namespace
