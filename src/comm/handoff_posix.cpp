// The hand-over on POSIX: /bin/sh -c runs the command with the socket
// descriptor inherited (close-on-exec cleared). The child may leave the
// shared descriptor non-blocking or change its time-outs; the door puts
// its own settings back however the run ends.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "comm/console_posix.h"
#include "comm/deadline.h"
#include "comm/handoff.h"
#include "comm/link.h"
#include "comm/sockopt_posix.h"
#include "sys/fs.h"

extern char** environ;

namespace comm {

namespace {

base::Error sysErr(int e) { return base::SysError(std::strerror(e), e); }

// Handles that cannot name a descriptor are left alone rather than
// truncated onto one that belongs to something else.
bool fdOf(uintptr_t handle, int& fd) {
  if (handle == 0 || handle > static_cast<uintptr_t>(INT_MAX)) return false;
  fd = static_cast<int>(handle);
  return true;
}

// Runs on every way out of RunInheritedConsole.
struct Restorer {
  uintptr_t handle;
  bool console;
  ~Restorer() {
    RestoreHandoff(handle);
    if (console) EnableVT();
  }
};

// While the child runs, the keyboard's interrupt and quit keys are the
// child's to act on (both processes share the terminal's process group);
// the door must survive them, as system() does.
struct IgnoreInterrupts {
  struct sigaction oldInt{}, oldQuit{};
  IgnoreInterrupts() {
    struct sigaction ign{};
    ign.sa_handler = SIG_IGN;
    sigemptyset(&ign.sa_mask);
    (void)::sigaction(SIGINT, &ign, &oldInt);
    (void)::sigaction(SIGQUIT, &ign, &oldQuit);
  }
  ~IgnoreInterrupts() {
    (void)::sigaction(SIGINT, &oldInt, nullptr);
    (void)::sigaction(SIGQUIT, &oldQuit, nullptr);
  }
};

}  // namespace

void PrepareHandoff(uintptr_t handle) {
  int fd;
  if (!fdOf(handle, fd)) return;
  int fl = ::fcntl(fd, F_GETFD);
  if (fl >= 0) (void)::fcntl(fd, F_SETFD, fl & ~FD_CLOEXEC);
  setBlocking(fd);
  setSocketTimeouts(fd, 0);
}

void RestoreHandoff(uintptr_t handle) {
  int fd;
  if (!fdOf(handle, fd)) return;
  setBlocking(fd);
  setSocketTimeouts(fd, kDoorSocketTimeoutMs);
}

base::Status RunInheritedConsole(const std::string& commandLine, const std::string& dir,
                           uintptr_t handle) {
  PrepareHandoff(handle);
  // On the local console the child gets the terminal as the sysop set it,
  // as a child on its own console would.
  Restorer restore{handle, handle == 0 && suspendConsole()};

  posix_spawn_file_actions_t fa;
  posix_spawnattr_t attr;
  ::posix_spawn_file_actions_init(&fa);
  ::posix_spawnattr_init(&attr);
  std::string nativeDir = dir.empty() ? std::string() : sys::Native(dir);
  if (!nativeDir.empty()) ::posix_spawn_file_actions_addchdir_np(&fa, nativeDir.c_str());
  // The child starts with default signal handling and nothing blocked,
  // whatever the door ignores while it waits.
  sigset_t def, none;
  sigemptyset(&def);
  sigaddset(&def, SIGINT);
  sigaddset(&def, SIGQUIT);
  sigaddset(&def, SIGPIPE);
  sigemptyset(&none);
  ::posix_spawnattr_setsigdefault(&attr, &def);
  ::posix_spawnattr_setsigmask(&attr, &none);
  ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  IgnoreInterrupts quiet;
  std::string sh = "/bin/sh", dashC = "-c", cmd = commandLine;
  char* argv[] = {sh.data(), dashC.data(), cmd.data(), nullptr};
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, "/bin/sh", &fa, &attr, argv, environ);
  ::posix_spawn_file_actions_destroy(&fa);
  ::posix_spawnattr_destroy(&attr);
  if (rc != 0) return base::Fail(base::Wrap("view", sysErr(rc)));

  int status = 0;
  for (;;) {
    pid_t w = ::waitpid(pid, &status, 0);
    if (w == pid) break;
    if (w < 0 && errno == EINTR) continue;
    if (w < 0) return base::Fail(sysErr(errno));
    return base::Fail("view: wait failed");
  }
  return {};
}

}  // namespace comm
