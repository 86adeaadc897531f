// Running the sysop's viewer through the command interpreter with its
// output captured: /bin/sh -c on POSIX, cmd.exe /C (hidden) on Windows.
// The viewer and everything it starts form a group of their own (a
// process group on POSIX, a job object on Windows), so that the door can
// end all of it at once: a viewer that never ends must not hold the door,
// the node and the caller's screen, nor outlive the door as an orphan.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "sys/clock.h"

namespace sys {

struct Captured {
  std::string output;  // standard output and standard error, interleaved
  // Empty when the command ran and exited 0; else why it failed ("exit
  // status 3", or the reason it could not start).
  base::Error err;
  bool failed = false;
};

// The characters, besides control characters, that give a file path a
// meaning of its own inside the interpreter's command line: a path holding
// one is never put into a command.
std::string_view InterpreterSpecialChars();

// Whether the viewer's file reaches the interpreter as an argument of its
// own rather than inside the command line: so on POSIX, where /bin/sh -c
// LINE sh FILE gives the line the file as "$1", and no character of an
// uploader's name can change what the line does. cmd.exe takes one line
// and parses all of it, so on Windows the name goes into the line and a
// name holding one of InterpreterSpecialChars() is refused.
bool FileAsArgument();

// How a line refers to that argument where it has got to after lineSoFar,
// read as the shell reads it: "$1" outside quotes, $1 inside double quotes,
// and '"$1"' (out of the quotes and back) inside single quotes. The name
// is then one word, expanded once and never parsed.
std::string FileArgument(std::string_view lineSoFar);

// How much of a viewer's output is kept. A viewer that never stops writing
// (run on a device, or simply broken) would otherwise take all memory; at
// the bound the door stops reading, so the viewer's next write fails and it
// ends, and the pager shows what came before.
inline constexpr size_t kMaxCaptured = size_t{4} << 20;

// A running viewer's short settling waits (the grace a group gets to end
// when asked, and the time left for the rest of its output once the
// viewer itself has ended) go through a TimeSource, so that tests put a
// clock of their own there and the waits cost them nothing.

// How long a group asked to end gets before it is made to.
inline constexpr Duration kStopGrace = std::chrono::milliseconds(300);
// How long, after the viewer has ended, what it started may keep its
// output open before the door ends them and keeps what came.
inline constexpr Duration kDrainGrace = std::chrono::milliseconds(500);

// A viewer running with its output captured.
class CapturedRun {
 public:
  virtual ~CapturedRun() = default;
  // Reads the output that is ready, waiting up to wait for some. Returns
  // true once the viewer has ended and its output is done (closed by all
  // of its group, or given up after kDrainGrace); whatever of its group
  // was left is ended then.
  virtual bool Pump(Duration wait) = 0;
  // Ends the whole group: asks it to end, gives it kStopGrace, then forces
  // it. Pump answers true afterwards.
  virtual void Stop() = 0;
  // The output so far, and how the viewer ended; call once Pump has given
  // true (or after Stop).
  virtual Captured Finish() = 0;
};

// Starts commandLine with standard input from the null device, in dir (the
// door's own working directory when empty). A failure to start is reported
// by Finish, as it is for RunCaptured.
std::unique_ptr<CapturedRun> StartCaptured(const std::string& commandLine, const std::string& dir,
                                           TimeSource& waits = WallClock());

// As StartCaptured, with file handed to the interpreter as its argument
// where FileAsArgument() (elsewhere the line names the file itself and
// file is not passed).
std::unique_ptr<CapturedRun> StartCapturedOn(const std::string& commandLine,
                                             const std::string& file, const std::string& dir,
                                             TimeSource& waits = WallClock());

// What a program started by StartProgram may use: it parses an upload, so
// it may be led into any amount of work by a few bytes. 0: no bound.
struct Bounds {
  // Processor time; at the bound the system ends the program.
  int cpuSeconds = 0;
  // Memory beyond the door's own when the program starts (the memory it
  // writes: heap and the like, not code and read-only tables of its
  // libraries); past it the program's allocations fail.
  size_t extraMemory = 0;
};

// Starts program (an executable path, not searched for) with args as its
// arguments, given to it as they are: no interpreter reads them. Otherwise
// as StartCaptured: standard input from the null device, output captured,
// a group of its own that Stop ends whole, and bounded by bounds.
std::unique_ptr<CapturedRun> StartProgram(const std::string& program,
                                          const std::vector<std::string>& args,
                                          const std::string& dir, const Bounds& bounds,
                                          TimeSource& waits = WallClock());

// Starts commandLine and waits for it to end.
inline Captured RunCaptured(const std::string& commandLine, const std::string& dir) {
  return StartCaptured(commandLine, dir)->Finish();
}

}  // namespace sys
