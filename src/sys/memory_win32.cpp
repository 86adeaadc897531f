// Large pages on Windows need a privilege that a door does not hold, so
// the hint is ignored there.
#include "sys/memory.h"

namespace sys {

void AdviseHeap() {}
size_t AdviseHeapFor(size_t bytes) { return bytes; }
void AdviseHeapGrowth() {}

}  // namespace sys
