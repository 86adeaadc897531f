// glibc's heap with transparent huge pages. With the system in "madvise"
// mode (the common default) a region gets 2 MiB pages on first touch only
// when asked for, and glibc asks only when told to by an environment
// setting that a door cannot count on. So the door reserves heap ahead (a
// large top pad: address space, no memory until touched) and advises each
// new stretch itself. Big buffers are kept on the heap and freed memory is
// not trimmed, so a buffer freed after one area is reused for the next
// instead of being mapped, zeroed and faulted in again.
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "sys/memory.h"

namespace sys {

namespace {

constexpr uintptr_t kHuge = uintptr_t{2} << 20;
constexpr int kTopPad = 64 << 20;         // each growth of the heap reserves this much more
constexpr int kMmapThreshold = 32 << 20;  // glibc's largest; below it buffers come from the heap
constexpr int kTrimThreshold = 1 << 30;   // in effect: never give freed heap back

uintptr_t advisedTo = 0;

}  // namespace

void AdviseHeap() {
  if (advisedTo == 0) {
    (void)::mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
    (void)::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    (void)::mallopt(M_TOP_PAD, kTopPad);
    // One heap for every thread: a search's helper threads would otherwise
    // get heaps of their own, mapped apart from this one, without large
    // pages, each first touch of their memory a trip through the
    // hypervisor.
    (void)::mallopt(M_ARENA_MAX, 1);
    // One allocation larger than what is left at the top makes the heap
    // grow now, by the pad, before anything touches the new stretch.
    advisedTo = reinterpret_cast<uintptr_t>(::sbrk(0));
    void* volatile grow = ::malloc(size_t{1} << 20);
    ::free(grow);
  }
  uintptr_t top = reinterpret_cast<uintptr_t>(::sbrk(0));
  uintptr_t from = (advisedTo + kHuge - 1) & ~(kHuge - 1);
  uintptr_t to = top & ~(kHuge - 1);
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
  if (top > advisedTo) advisedTo = top;
}

void AdviseHeapGrowth() {
  if (advisedTo != 0) AdviseHeap();
}

void AdviseLargePages(void* p, size_t n) {
  uintptr_t from = (reinterpret_cast<uintptr_t>(p) + kHuge - 1) & ~(kHuge - 1);
  uintptr_t to = (reinterpret_cast<uintptr_t>(p) + n) & ~(kHuge - 1);
  if (to > from) (void)::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace sys
