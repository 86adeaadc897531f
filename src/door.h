// The door for one caller, run on what start-up resolved: the drop file's
// verdict, the caller's area, the node's tag list, the caller link and the
// browser, in that order. run() returns the process's exit code: 0 after
// the browser ran, 1 after a start-up failure.
#pragma once

#include "elebbs/ini.h"
#include "startup.h"

namespace door {

// st's area is handed to the browser. startNew: -new, the door opens on
// the files new since the caller's last call.
int run(Startup& st, const elebbs::Settings& settings, bool startNew);

}  // namespace door
