// The door's own memory. Loading a large area or searching every area
// fills tens of megabytes in one go: the database files, the entries, the
// search result. On a virtual machine every first touch of a 4 KiB page
// costs a trip through the hypervisor, tens of microseconds, and for an
// area of 20,000 files those trips outweigh all the decoding. Backing the
// heap with large pages turns thousands of them into a handful.
#pragma once

#include <cstddef>

namespace sys {

// Asks for large pages behind the heap grown since the last call (the
// first call also sets the heap up to grow in large steps and to keep what
// it freed for reuse rather than handing it back). A hint: nothing changes
// where the platform has no large pages for the asking. Cheap enough to
// call before every large batch of allocations.
void AdviseHeap();
// AdviseHeap, and room for a batch of about this many bytes made ahead in
// large pages, so that the heap need not grow in its middle. Returns how
// many bytes the batch's first block had best ask for: at least bytes, a
// little more where that makes it end at a large page's edge.
size_t AdviseHeapFor(size_t bytes);
// AdviseHeap for the heap grown since, once AdviseHeap has set it up;
// nothing before.
void AdviseHeapGrowth();

}  // namespace sys
