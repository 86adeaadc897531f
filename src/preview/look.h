// The built-in viewer as a program of its own, brovex-look, installed
// beside the door: the door starts it to look inside an upload, so that the
// look runs as any viewer does, in a child process the door can stop at
// once (the caller's Esc, a hang-up, the caller's time, a stop signal) and
// that the system holds to bounds of processor time and memory. A few
// bytes of a hostile archive can expand to gigabytes inside one call of
// the decompressor; only a process of its own can be stopped in the middle
// of that. A program of its own, not the door in a hidden mode, so that
// the door does not load libarchive and the picture decoders at every
// start for a viewer most visits never use.
//
// This header and look.cpp are what the door and the look program agree
// on (the program's name, its arguments, its bounds); they are built into
// both. The rest of preview/ is the look program's alone.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "sys/run.h"

namespace preview {

// The look program's name, without the platform's ending for programs.
inline constexpr std::string_view kLookProgram = "brovex-look";

// The first argument of a look the door asks for. The sysop never types
// it; without it the program says what it is for and does nothing.
inline constexpr std::string_view kLookMode = "--brovex-look-inside";

// What one look may use: the processor time of the old in-door bound, and
// memory enough for libarchive's dictionaries (7-Zip's and RAR's are the
// largest) but not for a name or a listing that grows without end.
inline constexpr sys::Bounds kLookBounds{.cpuSeconds = 10, .extraMemory = size_t{64} << 20};

// The look program's path: beside the door's executable in exeDir.
std::string LookProgramPath(std::string_view exeDir);

// The arguments that have the look program look at path, shown to the
// caller as name with date, on a screen of rows x cols (a picture is
// fitted below the title row). Hex-coded, so that any bytes of a name
// reach the child whole through any platform's command line.
std::vector<std::string> LookArgs(std::string_view path, std::string_view name,
                                  std::string_view date, int rows, int cols);

// What the look program was asked to look at.
struct LookRequest {
  std::string path, name, date;
  int rows = 0, cols = 0;
};
// args as the program got them (args[0] the program); fails unless they
// are what LookArgs made.
base::Result<LookRequest> ParseLookArgs(const std::vector<std::string>& args);

// Runs the look program at path as -check does: it must start, and be of
// the door's own version, since a look left from another release may read
// its arguments differently. Gives the version it printed.
base::Result<std::string> ProbeLookProgram(const std::string& path);

}  // namespace preview
