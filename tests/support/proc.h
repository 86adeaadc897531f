// Runs a program the way a BBS starts a door: in a given working directory,
// with extra environment, capturing its output, and waiting (bounded) for
// it to end.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace testsupport {

struct ProcResult {
  int exitCode = -1;  // -1 when it did not end in time (it is killed)
  std::string out;
  std::string err;
};

// env entries are "NAME=value" added to (or replacing in) the test's own.
ProcResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                      const std::string& cwd, const std::vector<std::string>& env = {},
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));

}  // namespace testsupport
