// Running the sysop's viewer through the command interpreter with its
// output captured: /bin/sh -c on POSIX, cmd.exe /C (hidden) on Windows.
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"

namespace sys {

struct Captured {
  std::string output;  // standard output and standard error, interleaved
  // Empty when the command ran and exited 0; else why it failed ("exit
  // status 3", or the reason it could not start).
  Error err;
  bool failed = false;
};

// The characters, besides control characters, that give a file path a
// meaning of its own inside the interpreter's command line: a path holding
// one is never put into a command.
std::string_view InterpreterSpecialChars();

// How much of a viewer's output is kept. A viewer that never stops writing
// (run on a device, or simply broken) would otherwise take all memory; at
// the bound the door stops reading, so the viewer's next write fails and it
// ends, and the pager shows what came before.
inline constexpr size_t kMaxCaptured = size_t{4} << 20;

// Runs commandLine with standard input from the null device, in dir (the
// door's own working directory when empty), and waits for it to end.
Captured RunCaptured(const std::string& commandLine, const std::string& dir);

}  // namespace sys
