// The door told to stop from outside: SIGTERM, SIGHUP or SIGINT on POSIX,
// a console close, logoff or shutdown (and Ctrl-C, Ctrl-Break) on Windows.
// A BBS ends a door that way when its caller's time is up or the node is
// taken down; a terminal hangs up that way when the caller's line drops.
// The door must not leave a viewer running on as an orphan, nor the
// sysop's console in raw mode, nor a tag list half written.
#pragma once

#include <cstdint>
#include <string_view>

namespace sys {

// Installs the handlers for the rest of the run. On POSIX a stop ends the
// running viewer's group at once and is then noted for the key loop, which
// the stop wakes: the door finishes what it is writing, logs why it ends
// and exits the ordinary way. Should the door not be gone a few seconds
// later, or a second stop come, the handler itself restores (when given)
// the console, sends farewell (to the socket link, or to standard output
// when link is 0) and exits. On Windows every stop is handled at once that
// way. restore must be safe to call from a signal handler.
void CatchStopSignals(uintptr_t link, std::string_view farewell, void (*restore)());

// The stop that was noted: 0 when none.
int StopSignal();
// How the stop names itself in the log: "TERM", "INT", "HUP".
std::string_view StopSignalName();
// Whether the stop was the caller's line hanging up (SIGHUP).
bool StopWasHangUp();
// The exit code the stop calls for: 0 after a hang-up (or no stop), else
// 128 plus the signal's number.
int StopExitCode();

// The viewer group that a stop must end: a process group id on POSIX, a
// job object on Windows; 0 when no viewer runs. Set by the viewer's runner.
void SetViewerGroup(intptr_t group);

}  // namespace sys
