// Placeholder until the caller link lands: no stream can be opened yet.
#include "comm/link.h"

namespace comm {

Result<std::unique_ptr<Stream>> FromDoorHandle(uintptr_t) {
  return Fail("caller link not built yet");
}
std::unique_ptr<Stream> LocalStdio() { return nullptr; }
void EnableVT() {}
void RestoreConsole() {}
void HideConsole() {}

}  // namespace comm
