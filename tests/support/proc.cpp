/*
 * Forks children, gathers their captured output in strings and turns their end into an exit code
 * or a signal. Start and Fork both go through spawn, which makes the pipes and argument arrays,
 * forks, and leaves the read ends in a Process. Drain does the reading, and Wait, Stop and WaitOut
 * loop over it so that a child does not stall on a full pipe. Running, Kill and the untimed Wait
 * reap the child; ended_ then keeps its pid from being waited for or signalled again.
 */
#include "support/proc.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

extern char** environ;

namespace testsupport {

namespace {

// errno is copied first, before strerror and the wrapping can change it.
base::Error errnoErr(const std::string& what) {
  int e = errno;
  return base::Wrap(what, base::SysError(std::strerror(e), e));
}

// Without an '=' find gives npos and the whole entry is the name, so "LANG=C" and "LANG" both give
// "LANG".
std::string nameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// This process's environment with changes applied: every name the changes
// mention is removed, then the "NAME=value" entries are added.
std::vector<std::string> changedEnv(const std::vector<std::string>& changes) {
  // With HOME=/a and LANG=C here, the changes "HOME=/b" and "LANG" drop both entries, then add
  // HOME=/b. A change "LANG=" sets an empty value, as it holds an '='.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string s(*e);
    bool removed = false;
    for (const auto& c : changes) removed = removed || nameOf(c) == nameOf(s);
    if (!removed) env.push_back(s);
  }
  for (const auto& c : changes) {
    if (c.find('=') != std::string::npos) env.push_back(c);
  }
  return env;
}

// The null at the end is what exec stops at. The pointers lead into v's own strings, so v must
// outlive the result and stay unchanged.
std::vector<char*> cstrs(std::vector<std::string>& v) {
  std::vector<char*> out;
  for (auto& s : v) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

// In the child: from a copy of fd onto target, which it then keeps across
// exec (dup2 onto itself would leave close-on-exec set).
void place(int fd, int target) {
  if (fd == target) {
    ::fcntl(fd, F_SETFD, 0);
  } else {
    ::dup2(fd, target);
  }
}

}  // namespace

base::Result<std::unique_ptr<Process>> Process::Start(const Command& c) { return spawn(c, nullptr); }

base::Result<std::unique_ptr<Process>> Process::Fork(const Command& c, const std::function<int()>& body) {
  return spawn(c, &body);
}

// Only the parent returns from here. The child execs or leaves by _exit, which skips the exit
// handlers and stream flushing it inherited from this process.
base::Result<std::unique_ptr<Process>> Process::spawn(const Command& c,
                                                const std::function<int()>* body) {
  int outp[2] = {-1, -1}, errp[2] = {-1, -1};
  auto closeAll = [&] {
    for (int fd : {outp[0], outp[1], errp[0], errp[1]}) {
      if (fd >= 0) ::close(fd);
    }
  };
  // A child on a terminal writes its standard output there, so no pipe is made and Out() stays
  // empty. Close-on-exec matters because a write end leaked into another program would hold off
  // end of file.
  if (c.out == kCapture && c.terminal.empty() && ::pipe2(outp, O_CLOEXEC) != 0) {
    return base::Fail(errnoErr("pipe"));
  }
  if (c.err == kCapture && ::pipe2(errp, O_CLOEXEC) != 0) {
    base::Error e = errnoErr("pipe");
    closeAll();
    return base::Fail(e);
  }
  int devnull = ::open("/dev/null", O_RDWR | O_CLOEXEC);

  // Everything the child needs is made before the fork: after it, a child
  // that is to exec makes only calls that are safe there.
  std::vector<std::string> argvS = {c.exe};
  argvS.insert(argvS.end(), c.args.begin(), c.args.end());
  std::vector<std::string> envS = changedEnv(c.env);
  std::vector<char*> argv = cstrs(argvS), envp = cstrs(envS);
  // Output still buffered here would be written twice.
  std::fflush(nullptr);

  std::unique_ptr<Process> p(new Process());
  p->started_ = Clock::now();
  pid_t pid = ::fork();
  if (pid == 0) {
    // A value of 0 or above falls through the choices and is itself the descriptor to copy;
    // kInherit leaves the target untouched.
    auto stream = [&](int how, int target, int pipeEnd) {
      int from = how == kCapture ? pipeEnd : how == kNull ? devnull : how == kToOut ? 1 : how;
      if (how != kInherit) place(from, target);
    };
    // setsid comes first because only a session leader can take a controlling terminal. Exit code
    // 126 means the terminal or the working directory failed, 127 that exec did.
    if (!c.terminal.empty()) {
      ::setsid();
      int tty = ::open(c.terminal.c_str(), O_RDWR);
      if (tty < 0) ::_exit(126);
      (void)::ioctl(tty, TIOCSCTTY, 0);
      ::dup2(tty, 0);
      ::dup2(tty, 1);
      if (tty > 2) ::close(tty);
    } else {
      stream(c.in == kCapture || c.in == kToOut ? kNull : c.in, 0, -1);
      stream(c.out == kToOut ? kNull : c.out, 1, outp[1]);
    }
    // Standard error goes last, so that kToOut finds descriptor 1 already in its final place. With
    // out captured and err kToOut, both arrive in Out() and Err() stays empty.
    stream(c.err, 2, errp[1]);
    for (int fd : c.inherit) ::fcntl(fd, F_SETFD, 0);
    if (!c.cwd.empty() && ::chdir(c.cwd.c_str()) != 0) ::_exit(126);
    // No exec follows to hand over envp, so the changes are made to the copy's own environment
    // before body runs.
    if (body != nullptr) {
      for (const auto& e : c.env) {
        size_t eq = e.find('=');
        if (eq == std::string::npos) {
          ::unsetenv(e.c_str());
        } else {
          ::setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
        }
      }
      ::_exit((*body)());
    }
    ::execvpe(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  // Taken before pid is checked, since the closes below could overwrite errno.
  base::Error forkErr = errnoErr("fork");
  if (devnull >= 0) ::close(devnull);
  // The child has its own copies of the write ends. Left open here, they would keep the reads from
  // ever reaching end of file. The -1 stops closeAll from closing them twice.
  if (outp[1] >= 0) ::close(outp[1]);
  if (errp[1] >= 0) ::close(errp[1]);
  outp[1] = errp[1] = -1;
  if (pid < 0) {
    closeAll();
    return base::Fail(forkErr);
  }
  p->pid_ = pid;
  // If pidfd_open fails this is -1; Drain then leaves it out and the timed waits rely on their
  // short steps.
  p->pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  p->outFd_ = outp[0];
  p->errFd_ = errp[0];
  return p;
}

Process::~Process() {
  Kill();
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
  if (pidFd_ >= 0) ::close(pidFd_);
}

// Exit code 3 gives code_ 3 and signal_ 0; an end by SIGTERM gives code_ -1 and signal_ 15.
void Process::ended(int status) {
  ended_ = true;
  if (WIFEXITED(status)) {
    code_ = WEXITSTATUS(status);
  } else {
    code_ = -1;
    signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  }
}

bool Process::Running() {
  if (ended_ || pid_ <= 0) return false;
  int status = 0;
  // Getting the pid back means the child is now reaped and its status cannot be asked for again,
  // so ended() stores it.
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
  ended(status);
  return false;
}

void Process::Kill() {
  // This may reap a child that has already ended, which then keeps its real exit code.
  if (!Running()) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  ended_ = killed_ = true;
  code_ = -1;
}

bool Process::Drain(int timeoutMs, int also) {
  pollfd fds[4];
  int* owner[4] = {nullptr, nullptr, nullptr, nullptr};
  std::string* into[4] = {nullptr, nullptr, nullptr, nullptr};
  nfds_t n = 0;
  int alsoAt = -1;
  // Slots are filled without gaps, so owner and into record which member each one serves. With
  // only errFd_ open, slot 0 belongs to standard error.
  if (outFd_ >= 0) {
    owner[n] = &outFd_;
    into[n] = &out_;
    fds[n++] = {outFd_, POLLIN, 0};
  }
  if (errFd_ >= 0) {
    owner[n] = &errFd_;
    into[n] = &err_;
    fds[n++] = {errFd_, POLLIN, 0};
  }
  if (also >= 0) {
    alsoAt = static_cast<int>(n);
    fds[n++] = {also, POLLIN, 0};
  }
  int endAt = -1;
  // A pidfd stays readable after the end, so it is left out once ended_ is set; otherwise the
  // polls in drainRest would return at once.
  if (pidFd_ >= 0 && !ended_) {
    endAt = static_cast<int>(n);
    fds[n++] = {pidFd_, POLLIN, 0};
  }
  if (::poll(n == 0 ? nullptr : fds, n, timeoutMs) <= 0) return false;
  for (nfds_t i = 0; i < n; ++i) {
    if (static_cast<int>(i) == alsoAt || static_cast<int>(i) == endAt || fds[i].revents == 0)
      continue;
    char buf[65536];
    ssize_t r = ::read(fds[i].fd, buf, sizeof buf);
    // End of file, or an error other than EINTR, closes the stream and sets its member to -1,
    // which is how the waiting loops know it is finished.
    if (r > 0) {
      into[i]->append(buf, static_cast<size_t>(r));
    } else if (r == 0 || errno != EINTR) {
      ::close(*owner[i]);
      *owner[i] = -1;
    }
  }
  return alsoAt >= 0 && fds[alsoAt].revents != 0;
}

void Process::drainRest() {
  auto end = Clock::now() + std::chrono::seconds(1);
  while ((outFd_ >= 0 || errFd_ >= 0) && Clock::now() < end) Drain(20);
}

int Process::Wait(std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  while (Running()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) {
      Kill();
      return -1;
    }
    // Steps of at most 20 ms let Running notice the end even without a pidfd.
    Drain(static_cast<int>(std::min<int64_t>(left.count(), 20)));
  }
  drainRest();
  return code_;
}

// Blocks until both captured streams are closed, then until the child exits. A child already
// reaped keeps its stored code.
int Process::Wait() {
  while (outFd_ >= 0 || errFd_ >= 0) Drain(-1);
  if (!ended_ && pid_ > 0) {
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    ended(status);
  }
  return code_;
}

int Process::Stop(int sig, std::chrono::milliseconds timeout) {
  if (Running()) ::kill(pid_, sig);
  return Wait(timeout);
}

bool Process::WaitOut(std::string_view text, std::chrono::milliseconds timeout) {
  auto end = Clock::now() + timeout;
  // The text is looked for before the clock is checked, so output already read counts even with a
  // zero timeout. Once both streams are closed nothing more can come.
  while (out_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0 || (outFd_ < 0 && errFd_ < 0)) return false;
    Drain(static_cast<int>(std::min<int64_t>(left.count(), 50)));
  }
  return true;
}

ProcResult RunProgram(const std::string& exe, const std::vector<std::string>& args,
                      const std::string& cwd, const std::vector<std::string>& env,
                      std::chrono::milliseconds timeout) {
  ProcResult r;
  auto p = Process::Start({.exe = exe, .args = args, .cwd = cwd, .env = env});
  if (!p) return r;
  int code = (*p)->Wait(timeout);
  // Signal 11 gives 139. A timeout goes through Kill, which leaves Signal() at 0, so the code
  // stays -1.
  r.exitCode = (*p)->Signal() != 0 ? 128 + (*p)->Signal() : code;
  r.out = (*p)->Out();
  r.err = (*p)->Err();
  return r;
}

base::Result<Terminal> OpenTerminal(int rows, int cols) {
  Terminal t;
  t.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (t.master < 0) return base::Fail(errnoErr("posix_openpt"));
  if (::grantpt(t.master) != 0 || ::unlockpt(t.master) != 0) {
    base::Error e = errnoErr("unlockpt");
    ::close(t.master);
    return base::Fail(e);
  }
  // ptsname returns a buffer that a later call may overwrite, so the name is copied into the
  // string.
  t.slave = ::ptsname(t.master);
  if (rows > 0 && cols > 0) {
    struct winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    (void)::ioctl(t.master, TIOCSWINSZ, &ws);
  }
  return t;
}

bool ProcessGone(int pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(f, line)) return true;
  // The name in parentheses may itself hold a ')', so the last one counts: in "42 (a) b) Z 1" the
  // state is two characters after it.
  size_t paren = line.rfind(')');
  return paren != std::string::npos && paren + 2 < line.size() && line[paren + 2] == 'Z';
}

}  // namespace testsupport
