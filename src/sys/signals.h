// The door told to stop from outside: SIGTERM, SIGHUP or SIGINT on POSIX,
// a console close, logoff or shutdown (and Ctrl-C, Ctrl-Break) on Windows.
// A BBS ends a door that way when its caller's time is up or the node is
// taken down; a terminal hangs up that way when the caller's line drops.
// The door cannot finish its work then, but it must not leave a viewer
// running on as an orphan, nor the sysop's console in raw mode.
#pragma once

#include <cstdint>
#include <string_view>

namespace sys {

// Installs the handlers for the rest of the run. On a stop the running
// viewer's group is ended first, restore (when given) puts the console
// back, farewell is sent to the caller (to the socket link, or to standard
// output when link is 0), and the door exits: with 0 after a hang-up
// (SIGHUP, a console closed), as when a caller's connection ends, else
// with 128 plus the signal's number. restore must be safe to call from a
// signal handler.
void CatchStopSignals(uintptr_t link, std::string_view farewell, void (*restore)());

// The viewer group that a stop must end: a process group id on POSIX, a
// job object on Windows; 0 when no viewer runs. Set by the viewer's runner.
void SetViewerGroup(intptr_t group);

}  // namespace sys
