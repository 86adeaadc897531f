// The built-in viewer as a program of its own: the door starts its own
// executable in a hidden mode to look inside an upload, so that the look
// runs as any viewer does, in a child process the door can stop at once
// (the caller's Esc, a hang-up, the caller's time, a stop signal) and that
// the system holds to bounds of processor time and memory. A few bytes of
// a hostile archive can expand to gigabytes inside one call of the
// decompressor; only a process of its own can be stopped in the middle of
// that.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sys/run.h"

namespace preview {

// The first argument that puts the executable in the hidden mode. Not a
// flag of the command line: the sysop never types it.
inline constexpr std::string_view kLookMode = "--brovex-look-inside";

// What one look may use: the processor time of the old in-door bound, and
// memory enough for libarchive's dictionaries (7-Zip's and RAR's are the
// largest) but not for a name or a listing that grows without end.
inline constexpr sys::Bounds kLookBounds{.cpuSeconds = 10, .extraMemory = size_t{64} << 20};

// The arguments that have the hidden mode look at path, shown to the
// caller as name with date, on a screen of rows x cols (a picture is
// fitted below the title row). Hex-coded, so that any bytes of a name
// reach the child whole through any platform's command line.
std::vector<std::string> LookArgs(std::string_view path, std::string_view name,
                                  std::string_view date, int rows, int cols);

// The hidden mode: args as the program got them (args[0] the program,
// args[1] kLookMode). Writes to standard output the pager's text, or art or
// a picture as a cell file (preview/cellfile.h); returns the exit code.
int LookMain(const std::vector<std::string>& args);

}  // namespace preview
