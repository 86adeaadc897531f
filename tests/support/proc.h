// Starting and watching other processes, for tests, tools and benchmarks:
// a program in a given working directory with changes to the environment,
// its standard streams captured, thrown away, inherited or given, chosen
// descriptors left open for it (a BBS hands a door its caller's socket so),
// or a pseudo-terminal as its controlling terminal; or a function run in a
// forked copy of this process. POSIX only.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace testsupport {

// Where one of the child's standard streams goes: one of these, or any
// other descriptor (0 or above), which the child gets a copy of.
inline constexpr int kNull = -1;     // /dev/null
inline constexpr int kCapture = -2;  // a pipe this process reads: Out(), Err()
inline constexpr int kInherit = -3;  // left as this process has it
inline constexpr int kToOut = -4;    // standard error only: wherever standard output goes

struct Command {
  std::string exe{};                // a name without a slash is looked up on PATH
  std::vector<std::string> args{};  // after the program's name
  std::string cwd{};                // "": this process's
  // "NAME=value" set, "NAME" removed, on top of this process's environment.
  std::vector<std::string> env{};
  int in = kNull;
  int out = kCapture;
  int err = kCapture;
  // Descriptors the child keeps although they are close-on-exec here.
  std::vector<int> inherit{};
  // A pseudo-terminal's slave (OpenTerminal): the child's own session and
  // controlling terminal, and its standard input and output.
  std::string terminal{};
};

class Process {
 public:
  using Clock = std::chrono::steady_clock;

  static base::Result<std::unique_ptr<Process>> Start(const Command& c);
  // Runs body in a forked copy of this process, with c's streams, working
  // directory, environment and terminal (c.exe and c.args are not used);
  // what body returns is the exit code.
  static base::Result<std::unique_ptr<Process>> Fork(const Command& c, const std::function<int()>& body);
  // Kills the child if it is still running.
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  int Pid() const { return pid_; }
  // The moment just before the fork.
  Clock::time_point Started() const { return started_; }
  // Reaps the child once it has ended.
  bool Running();
  // Waits for the end, reading the captured streams; the exit code, or -1
  // when it ended by a signal or did not end in time (it is then killed).
  int Wait(std::chrono::milliseconds timeout);
  // Waits without a limit and without polling, so the end is seen the
  // moment it comes (for timing); meant for children whose output is not
  // captured.
  int Wait();
  // Sends sig, then waits as Wait does.
  int Stop(int sig, std::chrono::milliseconds timeout);
  // SIGKILL, and the wait for the end.
  void Kill();
  // The signal that ended the child; 0 when none did, when it runs still,
  // or when Kill (or a Wait that ran out of time) ended it.
  int Signal() const { return signal_; }

  // Reads what has come on the captured streams, waiting up to timeoutMs
  // for something, or for also (another descriptor of the caller's, -1
  // none) to become readable: the result is whether it has.
  bool Drain(int timeoutMs, int also = -1);
  // Reads until text has appeared on standard output (counting all of it
  // so far) or timeout passes.
  bool WaitOut(std::string_view text, std::chrono::milliseconds timeout);
  const std::string& Out() const { return out_; }
  const std::string& Err() const { return err_; }

 private:
  Process() = default;
  static base::Result<std::unique_ptr<Process>> spawn(const Command& c, const std::function<int()>* body);
  // After the end: what the child wrote last is still in the pipes. A
  // grandchild may hold them open, so the wait is bounded.
  void drainRest();
  void ended(int status);

  int pid_ = -1;
  Clock::time_point started_{};
  bool ended_ = false;
  int code_ = -1;
  int signal_ = 0;
  bool killed_ = false;
  int outFd_ = -1, errFd_ = -1;
  // Readable once the child has ended, so a wait for its end is woken by
  // the end itself and not by the next step of a timer.
  int pidFd_ = -1;
  std::string out_, err_;
};

// What RunProgram gives back.
struct ProcResult {
  int exitCode = -1;  // -1 when it did not end in time (it is killed); 128+N for signal N
  std::string out;
  std::string err;
};

// Runs exe to its end with standard input from /dev/null and both outputs
// captured. env as in Command.
ProcResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                      const std::string& cwd, const std::vector<std::string>& env = {},
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));

// A new pseudo-terminal of the given size: its master (close-on-exec) and
// the name of its slave, for Command::terminal.
struct Terminal {
  int master = -1;
  std::string slave;
};
// A size of 0 leaves the terminal's size unset.
base::Result<Terminal> OpenTerminal(int rows = 24, int cols = 80);

// A process that has ended (reaped, or a zombie nobody reaps yet).
bool ProcessGone(int pid);

}  // namespace testsupport
