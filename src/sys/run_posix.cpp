// The viewer on POSIX: /bin/sh -c in a process group of its own, its
// standard output and standard error into one pipe that the door drains a
// little at a time, so that it can watch the caller between reads.
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "sys/fs.h"
#include "sys/run.h"
#include "sys/signals.h"

namespace sys {

// cmd.exe's own, and then what /bin/sh would expand, quote or run.
std::string_view InterpreterSpecialChars() { return "&|<>^%\"$`'\\;()*?[]{}!#~"; }

bool FileAsArgument() { return true; }

namespace {

// The step of the settling waits: short against the graces, long enough
// not to spin.
constexpr Duration kSettleStep = std::chrono::milliseconds(5);

base::Error errnoError(const std::string& what, int e) {
  return base::Wrap(what, base::SysError(std::strerror(e), e));
}

int pollMillis(Duration d) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  return static_cast<int>(std::clamp<decltype(ms)>(ms, 0, 60'000));
}

// The door's own children, from /proc: after the viewer's group has gone,
// these can only be what the viewer started and cut loose with setsid,
// handed to the door as the subreaper.
std::vector<pid_t> ownChildren() {
  std::vector<pid_t> kids;
  DIR* d = ::opendir("/proc");
  if (!d) return kids;
  const pid_t self = ::getpid();
  char path[64];
  char buf[512];
  while (struct dirent* de = ::readdir(d)) {
    char* end = nullptr;
    long pid = std::strtol(de->d_name, &end, 10);
    if (pid <= 0 || *end != '\0' || pid == self) continue;
    std::snprintf(path, sizeof path, "/proc/%ld/stat", pid);
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) continue;
    buf[n] = '\0';
    // "pid (name) state ppid ...": the name may hold anything, even ")".
    const char* close = std::strrchr(buf, ')');
    char state = 0;
    long ppid = 0;
    if (close && std::sscanf(close + 1, " %c %ld", &state, &ppid) == 2 && ppid == self) {
      kids.push_back(static_cast<pid_t>(pid));
    }
  }
  ::closedir(d);
  return kids;
}

// Ends everything the viewer left running outside its group. Each round
// ends the door's children; their own children then fall to the door, and
// the next round ends those.
void endStrays() {
  for (int round = 0; round < 32; ++round) {
    std::vector<pid_t> kids = ownChildren();
    if (kids.empty()) return;
    for (pid_t k : kids) ::kill(k, SIGKILL);
    for (pid_t k : kids) {
      while (::waitpid(k, nullptr, 0) < 0 && errno == EINTR) {
      }
    }
  }
}

// The door's own data: its heap, anonymous and other writable private
// memory, the measure the limit on the program's is counted in. Not the
// address space: a program linking other libraries than the door's (the
// look program's libarchive reserves tens of megabytes of read-only
// tables) would start with less room than its bound promises, or none.
size_t ownData() {
  int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  char buf[128];
  ssize_t n = ::read(fd, buf, sizeof buf - 1);
  ::close(fd);
  if (n <= 0) return 0;
  buf[n] = '\0';
  // size resident shared text lib data dt, in pages.
  const char* p = buf;
  char* end = nullptr;
  unsigned long long v = 0;
  for (int field = 0; field < 6; ++field) {
    v = std::strtoull(p, &end, 10);
    if (end == p) return 0;
    p = end;
  }
  return static_cast<size_t>(v) * static_cast<size_t>(::sysconf(_SC_PAGESIZE));
}

// Under AddressSanitizer a process maps terabytes of writable shadow
// memory, so no limit on its data can hold one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// What the child runs: the interpreter with a command line, or a program
// with its arguments and its bounds.
struct Exec {
  std::string program;
  std::vector<std::string> args;  // the program's name first
  Bounds bounds;
  size_t dataLimit = 0;  // 0: none
};

// In the child, between fork and exec: only calls that are safe there.
void applyBounds(const Exec& x) {
  if (x.bounds.cpuSeconds > 0) {
    // The soft bound sends SIGXCPU, which ends the program; the hard one a
    // second later makes sure. No core file is left for either.
    struct rlimit core = {0, 0};
    ::setrlimit(RLIMIT_CORE, &core);
    const auto cpu = static_cast<rlim_t>(x.bounds.cpuSeconds);
    struct rlimit r = {cpu, cpu + 1};
    ::setrlimit(RLIMIT_CPU, &r);
  }
  if (x.dataLimit > 0) {
    struct rlimit r = {x.dataLimit, x.dataLimit};
    ::setrlimit(RLIMIT_DATA, &r);
  }
}

class posixRun final : public CapturedRun {
 public:
  explicit posixRun(TimeSource& w) : waits_(w) {}
  ~posixRun() override {
    if (!done_) Stop();
  }

  void start(const Exec& x, const std::string& dir);
  bool Pump(Duration wait) override;
  void Stop() override;
  Captured Finish() override;

 private:
  // Reads once what the pipe holds; false when nothing was there.
  bool readOnce();
  void drainReady();
  void closeOutput();
  // Whether the viewer itself has ended.
  bool leaderEnded();
  void finishGroup();

  TimeSource& waits_;
  pid_t pid_ = -1;
  int out_ = -1;
  bool done_ = false;
  bool cut_ = false;
  bool stopped_ = false;
  bool ended_ = false;  // the viewer has ended (it may not be reaped yet)
  bool reaped_ = false;
  int status_ = 0;
  std::optional<Time> endedAt_;
  Captured c_;
};

void posixRun::start(const Exec& x, const std::string& dir) {
  done_ = true;  // until the viewer runs
  // Made before the fork: the child may only exec.
  std::vector<char*> argv;
  for (const std::string& a : x.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) {
    c_.failed = true;
    c_.err = errnoError("pipe", errno);
    return;
  }
  std::string native = Native(dir);
  // Reported by the child through a second pipe when exec fails, so the
  // caller hears "could not start" rather than a plain exit status.
  int errp[2];
  if (::pipe2(errp, O_CLOEXEC) != 0) {
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    c_.failed = true;
    c_.err = errnoError("pipe", errno);
    return;
  }
  // What the viewer starts and detaches from its group (setsid) comes to
  // the door when its parent ends, instead of to init, so the door can end
  // it with the viewer rather than leave it running after the call.
  (void)::prctl(PR_SET_CHILD_SUBREAPER, 1);
  // A stop signal between the fork and the note of the new group would
  // leave the viewer running: the signals wait until the note is made.
  sigset_t stops, before;
  sigemptyset(&stops);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&stops, sig);
  ::sigprocmask(SIG_BLOCK, &stops, &before);
  pid_t pid = ::fork();
  if (pid < 0) {
    int e = errno;
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    for (int fd : {pipefd[0], pipefd[1], errp[0], errp[1]}) ::close(fd);
    c_.failed = true;
    c_.err = errnoError("fork", e);
    return;
  }
  if (pid == 0) {
    // A group of its own, which the door can end whole; set on both sides
    // of the fork, so that it holds whichever runs first.
    ::setpgid(0, 0);
    for (int sig : {SIGPIPE, SIGTERM, SIGHUP, SIGINT}) ::signal(sig, SIG_DFL);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    ::dup2(pipefd[1], 1);
    ::dup2(pipefd[1], 2);
    // The viewer gets nothing of the door's but the three standard streams;
    // in particular not the caller's socket.
    int keep = errp[1];
    if (keep > 3) ::close_range(3, static_cast<unsigned>(keep - 1), 0);
    ::close_range(static_cast<unsigned>(keep + 1), ~0U, 0);
    if (!native.empty() && ::chdir(native.c_str()) != 0) {
      int e = errno;
      (void)!::write(keep, &e, sizeof e);
      ::_exit(127);
    }
    applyBounds(x);
    ::execv(x.program.c_str(), argv.data());
    int e = errno;
    (void)!::write(keep, &e, sizeof e);
    ::_exit(127);
  }
  ::setpgid(pid, pid);
  pid_ = pid;
  SetViewerGroup(pid);
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::close(pipefd[1]);
  ::close(errp[1]);
  out_ = pipefd[0];
  done_ = false;
  int childErr = 0;
  ssize_t got;
  do {
    got = ::read(errp[0], &childErr, sizeof childErr);
  } while (got < 0 && errno == EINTR);
  ::close(errp[0]);
  if (got == static_cast<ssize_t>(sizeof childErr)) {
    finishGroup();
    c_.failed = true;
    c_.err = errnoError(native.empty() ? "start " + x.program : "start in " + native, childErr);
  }
}

bool posixRun::readOnce() {
  char buf[65536];
  ssize_t n = ::read(out_, buf, sizeof buf);
  if (n < 0) return errno == EINTR;
  if (n == 0) {
    closeOutput();
    return false;
  }
  size_t room = kMaxCaptured - c_.output.size();
  c_.output.append(buf, std::min(static_cast<size_t>(n), room));
  if (static_cast<size_t>(n) >= room) {
    // Stopped by the bound: with nobody reading, the viewer's next write
    // fails and it ends; how it ended is then the door's doing.
    cut_ = true;
    closeOutput();
    return false;
  }
  return true;
}

void posixRun::drainReady() {
  while (out_ >= 0) {
    struct pollfd p = {out_, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0 || !readOnce()) break;
  }
}

void posixRun::closeOutput() {
  if (out_ >= 0) ::close(out_);
  out_ = -1;
}

bool posixRun::leaderEnded() {
  if (ended_) return true;
  // Looked at, not reaped: while the viewer is a zombie its group's number
  // cannot pass to another process, so the door's last signal to the group
  // cannot reach a stranger.
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
    ended_ = info.si_pid == pid_;
  } else if (errno == ECHILD) {
    ended_ = true;
  }
  return ended_;
}

// Whatever the viewer left running is ended, and the viewer reaped.
void posixRun::finishGroup() {
  if (pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    while (!reaped_) {
      pid_t r = ::waitpid(pid_, &status_, 0);
      if (r == pid_ || (r < 0 && errno != EINTR)) reaped_ = true;
    }
  }
  SetViewerGroup(0);
  closeOutput();
  if (pid_ > 0) endStrays();
  done_ = true;
}

bool posixRun::Pump(Duration wait) {
  if (done_) return true;
  if (!endedAt_ && out_ >= 0) {
    struct pollfd p = {out_, POLLIN, 0};
    if (::poll(&p, 1, pollMillis(wait)) > 0) readOnce();
  } else if (!endedAt_) {
    // The output is closed but the viewer may run on: look again in
    // short steps until wait is up.
    Time until = waits_.Now() + wait;
    while (!leaderEnded() && waits_.Now() < until) waits_.Sleep(kSettleStep);
  }
  if (!endedAt_ && leaderEnded()) endedAt_ = waits_.Now();
  if (!endedAt_) return false;
  // What the viewer started may still write for a moment; a program that
  // stays in the background holding the output is not waited for.
  drainReady();
  if (out_ >= 0 && waits_.Now() - *endedAt_ < kDrainGrace) {
    waits_.Sleep(std::min(wait, kSettleStep));
    return false;
  }
  drainReady();
  finishGroup();
  return true;
}

void posixRun::Stop() {
  if (done_) return;
  stopped_ = true;
  // Asked first, so that a viewer can tidy up after itself; a stopped
  // process hears nothing until it is continued. Once the viewer has gone,
  // what is left of its group is ended without more waiting.
  ::kill(-pid_, SIGTERM);
  ::kill(-pid_, SIGCONT);
  Time until = waits_.Now() + kStopGrace;
  for (;;) {
    drainReady();
    if (leaderEnded() || waits_.Now() >= until) break;
    waits_.Sleep(kSettleStep);
  }
  drainReady();
  finishGroup();
}

Captured posixRun::Finish() {
  while (!Pump(std::chrono::seconds(1))) {
  }
  Captured c = std::move(c_);
  c_ = {};
  if (c.failed || cut_ || stopped_ || !reaped_) return c;
  if (WIFEXITED(status_) && WEXITSTATUS(status_) != 0) {
    c.failed = true;
    c.err = base::NewError("exit status " + std::to_string(WEXITSTATUS(status_)));
  } else if (WIFSIGNALED(status_)) {
    c.failed = true;
    c.err = base::NewError(std::string("signal: ") + ::strsignal(WTERMSIG(status_)));
  }
  return c;
}

}  // namespace

std::unique_ptr<CapturedRun> StartCaptured(const std::string& commandLine, const std::string& dir,
                                           TimeSource& waits) {
  auto run = std::make_unique<posixRun>(waits);
  run->start({.program = "/bin/sh", .args = {"sh", "-c", commandLine}, .bounds = {}}, dir);
  return run;
}

std::unique_ptr<CapturedRun> StartCapturedOn(const std::string& commandLine,
                                             const std::string& file, const std::string& dir,
                                             TimeSource& waits) {
  // The file goes in as an argument ("sh" is the shell's $0): the shell
  // expands "$1" to it without reading it as shell text.
  auto run = std::make_unique<posixRun>(waits);
  run->start({.program = "/bin/sh", .args = {"sh", "-c", commandLine, "sh", file}, .bounds = {}},
             dir);
  return run;
}

std::unique_ptr<CapturedRun> StartProgram(const std::string& program,
                                          const std::vector<std::string>& args,
                                          const std::string& dir, const Bounds& bounds,
                                          TimeSource& waits) {
  Exec x{.program = Native(program), .args = {Native(program)}, .bounds = bounds, .dataLimit = 0};
  x.args.insert(x.args.end(), args.begin(), args.end());
  if (bounds.extraMemory > 0 && !kSanitized) {
    if (size_t own = ownData(); own > 0) x.dataLimit = own + bounds.extraMemory;
  }
  auto run = std::make_unique<posixRun>(waits);
  run->start(x, dir);
  return run;
}

}  // namespace sys
