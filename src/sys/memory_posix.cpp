// glibc's heap with transparent huge pages. With the system in "madvise"
// mode (the common default) a region gets 2 MiB pages on first touch only
// when asked for, and glibc asks only when told to by an environment
// setting that a door cannot count on (and that would round every small
// door's heap up to large pages). So once a large batch is coming the door
// grows the heap ahead (address space, no memory until touched) and
// advises each new stretch itself. Big buffers are kept on the heap and
// freed memory is not trimmed, so a buffer freed after one area is reused
// for the next instead of being mapped, zeroed and faulted in again.
//
// A 2 MiB frame gets a large page only if nothing in it was touched
// before the advice: one stray 4 KiB page and the rest of the frame comes
// a 4 KiB fault at a time, each a trip through the hypervisor on a
// virtual machine (some 15 us on the machine the benchmarks run on, where
// a search would otherwise take several hundred of them). Hence no block
// is mapped apart from the heap (glibc would place it at no particular
// boundary), the heap in use goes on from a frame boundary, and the heap
// grows ahead of a batch rather than in its middle.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "sys/memory.h"

// A sanitizer's allocator stands in for glibc's: nothing here applies.
#if defined(__SANITIZE_ADDRESS__)
#define BROVEX_GLIBC_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
#define BROVEX_GLIBC_HEAP 0
#endif
#endif
#ifndef BROVEX_GLIBC_HEAP
#define BROVEX_GLIBC_HEAP 1
#endif

namespace sys {

namespace {

constexpr uintptr_t kHuge = uintptr_t{2} << 20;
constexpr size_t kTopPad = size_t{64} << 20;  // each growth of the heap reserves this much more
constexpr int kTrimThreshold = 1 << 30;       // in effect: never give freed heap back

bool setUp = false;
uintptr_t advisedTo = 0;  // the end of the heap when it was last advised
void* skipped = nullptr;  // the rest of a frame in use; never touched nor freed

uintptr_t heapEnd() { return reinterpret_cast<uintptr_t>(::sbrk(0)); }

void adviseGrowth() {
  // From the frame the last advice ended in: it lies wholly in the heap
  // now that the heap has grown past it.
  const uintptr_t end = heapEnd();
  const uintptr_t from = advisedTo & ~(kHuge - 1);
  const uintptr_t to = end & ~(kHuge - 1);
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  if (end > advisedTo) advisedTo = end;
}

// Where the free room at the top of the heap begins, from glibc's main
// arena (its top chunk ends where the heap ends; chunks lie on 16-byte
// steps); 0 where that cannot be told.
uintptr_t topStart() {
  const size_t room = ::mallinfo2().keepcost;
  const uintptr_t end = heapEnd();
  if (room == 0 || room > end || (end - room) % 16 != 0) return 0;
  return end - room;
}

// Makes the top of the heap hold room bytes more, advised. glibc grows the
// heap when a block does not fit and writes the new top's header right
// after that block, before any advice can be given; so the block asked
// for is larger than room by the pad, which puts that touched frame beyond
// what the batch is expected to fill. Handed back at once (volatile: the
// compiler would otherwise drop a block that nothing uses).
void growFor(size_t room) {
  if (room > SIZE_MAX / 2) return;
  if (const uintptr_t top = topStart(); top != 0 && heapEnd() - top >= room + kTopPad / 2) {
    adviseGrowth();
    return;
  }
  void* volatile block = ::malloc(room + kTopPad);
  adviseGrowth();
  ::free(block);
}

// Takes the free room between the start of the heap's top chunk and the
// next frame boundary, so that what is allocated next starts a frame of
// its own rather than going on in one the program had been touching a
// page at a time. Relies on the layout of glibc's main arena (a chunk has
// a 16-byte header and is sized in 16-byte steps); where the block does
// not come out where expected it is handed back and nothing is lost but
// the try.
void startAtFrame() {
  constexpr uintptr_t kHeader = 2 * sizeof(size_t);
  if (sizeof(size_t) != 8) return;
  const uintptr_t top = topStart(), end = heapEnd();
  if (top == 0) return;
  uintptr_t boundary = (top + kHuge - 1) & ~(kHuge - 1);
  if (boundary - top < 4 * kHeader) boundary += kHuge;
  if (boundary + kHuge > end) return;  // the top cannot spare it
  void* p = ::malloc(boundary - top - sizeof(size_t));
  if (p == nullptr) return;
  if (reinterpret_cast<uintptr_t>(p) != top + kHeader) {
    ::free(p);
    return;
  }
  skipped = p;
}

}  // namespace

void AdviseHeap() {
  if (!BROVEX_GLIBC_HEAP) return;
  if (setUp) {
    adviseGrowth();
    return;
  }
  setUp = true;
  (void)::mallopt(M_MMAP_MAX, 0);
  (void)::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  (void)::mallopt(M_TOP_PAD, static_cast<int>(kTopPad));
  // One heap for every thread: a search's helper threads would otherwise
  // get heaps of their own, mapped apart from this one, without large
  // pages, each first touch of their memory a trip through the
  // hypervisor.
  (void)::mallopt(M_ARENA_MAX, 1);
  advisedTo = heapEnd();
  growFor(kTopPad);
  startAtFrame();
}

size_t AdviseHeapFor(size_t bytes) {
  AdviseHeap();
  if (!setUp || bytes > SIZE_MAX / 2) return bytes;
  growFor(bytes + kHuge);
  // A block from the top of the heap leaves the top's header right after
  // it, and that first touch takes a whole large page: where the block
  // ends early in a frame, that page is nearly all spare. Ending it at a
  // boundary gives the frame after it to what comes next.
  const uintptr_t top = topStart(), end = heapEnd();
  if (top == 0) return bytes;
  const uintptr_t boundary = (top + sizeof(size_t) + bytes + kHuge - 1) & ~(kHuge - 1);
  return boundary + kHuge <= end ? boundary - top - sizeof(size_t) : bytes;
}

void AdviseHeapGrowth() {
  if (setUp) adviseGrowth();
}

}  // namespace sys
