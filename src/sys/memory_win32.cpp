// Large pages on Windows need a privilege that a door does not hold, so
// the hint is ignored there.
#include "sys/memory.h"

namespace sys {

void AdviseHeap() {}
void AdviseHeapGrowth() {}
void AdviseLargePages(void*, size_t) {}

}  // namespace sys
