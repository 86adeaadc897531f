// The door's run for one caller: the command line, then what start-up
// resolved (startup.h) acted on: the sysop's check printed, or the node's
// tag list, the caller link and the browser, in that order. run() returns
// the process's exit code: 0 after the browser ran, 1 after a start-up
// failure, 2 for a malformed command line.
#pragma once

#include <string>
#include <vector>

namespace door {

int run(const std::vector<std::string>& args);

}  // namespace door
