// Opening the caller link: the inherited socket named by door32.sys, or the
// local console; and the console modes start-up switches.
#pragma once

#include <cstdint>
#include <memory>

#include "base/error.h"
#include "comm/stream.h"

namespace comm {

// "invalid socket handle" for 0, all ones, or a descriptor that is not an
// open socket.
Result<std::unique_ptr<Stream>> FromDoorHandle(uintptr_t handle);
// The console stream; applies EnableVT first.
std::unique_ptr<Stream> LocalStdio();
void EnableVT();
void RestoreConsole();
void HideConsole();

}  // namespace comm
