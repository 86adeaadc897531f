// Runs a program the way a BBS starts a door: in a given working directory,
// with extra environment, capturing its output, and waiting (bounded) for
// it to end.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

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

// A program left running while the test talks to it (a server), its
// standard output and error read as they come. The destructor kills it if it
// is still running.
class Background {
 public:
  static Result<std::unique_ptr<Background>> Start(const std::string& exe,
                                                   const std::vector<std::string>& args,
                                                   const std::string& cwd);
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  // Reads output until text has appeared on standard output (counting all
  // of it so far) or timeout passes.
  bool WaitOut(std::string_view text, std::chrono::milliseconds timeout);
  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }
  // Sends sig and waits for the end; the exit code, or -1 when it did not
  // end in time (it is then killed) or ended by a signal.
  int Stop(int sig, std::chrono::milliseconds timeout);

 private:
  Background() = default;
  void drain(int timeoutMs);
  int pid_ = -1;
  bool exited_ = false;
  int outFd_ = -1, errFd_ = -1;
  std::string out_, err_;
};

// A process that has ended (reaped, or a zombie nobody reaps yet).
bool ProcessGone(int pid);

}  // namespace testsupport
