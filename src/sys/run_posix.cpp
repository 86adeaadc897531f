#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "sys/fs.h"
#include "sys/run.h"

namespace sys {

// cmd.exe's own, and then what /bin/sh would expand, quote or run.
std::string_view InterpreterSpecialChars() { return "&|<>^%\"$`'\\;()*?[]{}!#~"; }

Captured RunCaptured(const std::string& commandLine, const std::string& dir) {
  Captured c;
  int pipefd[2];
  if (::pipe2(pipefd, O_CLOEXEC) != 0) {
    c.failed = true;
    c.err = SysError(std::string("pipe: ") + std::strerror(errno), errno);
    return c;
  }
  std::string native = Native(dir);
  // Reported by the child through a second pipe when exec fails, so the
  // caller hears "could not start" rather than a plain exit status.
  int errp[2];
  if (::pipe2(errp, O_CLOEXEC) != 0) {
    ::close(pipefd[0]);
    ::close(pipefd[1]);
    c.failed = true;
    c.err = SysError(std::string("pipe: ") + std::strerror(errno), errno);
    return c;
  }
  pid_t pid = ::fork();
  if (pid < 0) {
    int e = errno;
    for (int fd : {pipefd[0], pipefd[1], errp[0], errp[1]}) ::close(fd);
    c.failed = true;
    c.err = SysError(std::string("fork: ") + std::strerror(e), e);
    return c;
  }
  if (pid == 0) {
    ::signal(SIGPIPE, SIG_DFL);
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
    ::execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
    int e = errno;
    (void)!::write(keep, &e, sizeof e);
    ::_exit(127);
  }
  ::close(pipefd[1]);
  ::close(errp[1]);
  char buf[65536];
  bool cut = false;
  for (;;) {
    ssize_t n = ::read(pipefd[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    size_t room = kMaxCaptured - c.output.size();
    c.output.append(buf, std::min(static_cast<size_t>(n), room));
    if (static_cast<size_t>(n) >= room) {
      cut = true;
      break;
    }
  }
  ::close(pipefd[0]);
  int childErr = 0;
  ssize_t got;
  do {
    got = ::read(errp[0], &childErr, sizeof childErr);
  } while (got < 0 && errno == EINTR);
  ::close(errp[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (got == static_cast<ssize_t>(sizeof childErr)) {
    c.failed = true;
    c.err = SysError(std::string("start ") + (native.empty() ? "/bin/sh" : "in " + native) + ": " +
                         std::strerror(childErr),
                     childErr);
  } else if (cut) {
    // Stopped by the bound: how it ended after that is the door's doing.
  } else if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
    c.failed = true;
    c.err = NewError("exit status " + std::to_string(WEXITSTATUS(status)));
  } else if (WIFSIGNALED(status)) {
    c.failed = true;
    c.err = NewError(std::string("signal: ") + ::strsignal(WTERMSIG(status)));
  }
  return c;
}

}  // namespace sys
