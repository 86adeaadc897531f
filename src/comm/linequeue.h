// How much is waiting on the caller's line, in each direction, for the
// streams that can ask their system: a socket's send queue (bytes not yet
// sent or not yet acknowledged by the caller's end), a terminal's output
// queue, and the bytes received and not yet read. 0 where the system
// cannot tell, which makes the browser paint every frame as before.
#pragma once

#include <cstddef>
#include <cstdint>

namespace comm {

size_t OutputQueued(intptr_t handle);
size_t InputQueued(intptr_t handle);

}  // namespace comm
