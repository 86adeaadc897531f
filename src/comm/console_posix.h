// Between the POSIX console and the hand-over to a child: a child started
// from the local console shares the door's terminal, so it gets the
// sysop's own terminal mode for its run, and the door's raw mode comes back
// afterwards.
#pragma once

namespace comm {

// Puts the sysop's terminal mode back if the door's raw mode is in force;
// true when it was, and EnableVT must follow the child.
bool suspendConsole();

}  // namespace comm
