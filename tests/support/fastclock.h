// Whole-door tests of what takes the door minutes (the caller's time, the
// idle limit) run it under libfaketime with its clock sped up, so the test
// waits milliseconds. scripts/install-deps.sh installs faketime.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

inline constexpr const char* kFakeTimeLib = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

inline bool FastClockAvailable() { return std::filesystem::exists(kFakeTimeLib); }

// The door's environment for a clock rate times as fast. The sanitizers'
// runtime need not come first in the library list when the clock is faked.
inline std::vector<std::string> FastClockEnv(int rate) {
  return {std::string("LD_PRELOAD=") + kFakeTimeLib, "FAKETIME=+0 x" + std::to_string(rate),
          "ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1"};
}

// The last line of the door's log at path, without its date, time and node
// (node 1).
inline std::string LastLogEvent(const std::string& path) {
  std::ifstream f(path);
  std::string line, last;
  while (std::getline(f, line)) last = line;
  size_t at = last.find(" node 1 ");
  return at == std::string::npos ? last : last.substr(at + 8);
}

}  // namespace testsupport
