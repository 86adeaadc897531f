// Handing the caller to a child program: some viewer commands (those that
// go through a FOSSIL/telnet layer of their own) talk to the caller
// themselves over the socket the door uses. The child inherits the socket,
// the door waits for it without a limit and then gives the socket back its
// own settings. The door neither reads nor writes while the child runs.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace comm {

// Readies the socket for a child: inheritable, blocking, no time-outs.
// Nothing for handle 0 (the local console). Failures are ignored.
void PrepareHandoff(uintptr_t handle);
// Puts back the door's socket settings: blocking, 24-hour time-outs. The
// socket stays inheritable. Nothing for handle 0. Failures are ignored.
void RestoreHandoff(uintptr_t handle);
// Runs commandLine through the command interpreter in dir (the door's own
// working directory when empty) with the socket inherited, and waits for
// it. "view: %w" when the child cannot be started; its exit code is not
// read. The socket's settings are restored on every way out.
base::Status RunInheritedConsole(const std::string& commandLine, const std::string& dir,
                           uintptr_t handle);

}  // namespace comm
