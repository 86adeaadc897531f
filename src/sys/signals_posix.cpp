// The stop signals on POSIX. Everything happens inside the handler, with
// calls that are safe there: the door may be anywhere (waiting for a key,
// writing a frame, reading a file base), and a flag that the main loop
// looks at later would come too late when the BBS follows up with SIGKILL.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "sys/signals.h"

namespace sys {

namespace {

volatile sig_atomic_t g_group = 0;
int g_link = STDOUT_FILENO;
char g_farewell[64];
size_t g_farewellLen = 0;
void (*g_restore)() = nullptr;

void sendAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    // A socket whose caller has gone must not raise SIGPIPE here.
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
    if (w < 0 && errno == ENOTSOCK) w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void onStop(int sig) {
  int saved = errno;
  // No time to give the viewer a grace: the BBS that sent this may end
  // the door outright next.
  if (pid_t g = g_group; g > 0) ::kill(-g, SIGKILL);
  if (g_restore) g_restore();
  // After a hang-up nobody reads the farewell, and a write to a line that
  // has gone could wait.
  if (sig != SIGHUP) sendAll(g_link, g_farewell, g_farewellLen);
  errno = saved;
  ::_exit(sig == SIGHUP ? 0 : 128 + sig);
}

}  // namespace

void CatchStopSignals(uintptr_t link, std::string_view farewell, void (*restore)()) {
  g_link = link == 0 ? STDOUT_FILENO : static_cast<int>(link);
  g_farewellLen = std::min(farewell.size(), sizeof g_farewell);
  std::copy_n(farewell.data(), g_farewellLen, g_farewell);
  g_restore = restore;
  struct sigaction sa = {};
  sa.sa_handler = onStop;
  sigemptyset(&sa.sa_mask);
  // One stop at a time: a second signal must not cut the first short.
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&sa.sa_mask, sig);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
}

void SetViewerGroup(intptr_t group) { g_group = static_cast<sig_atomic_t>(group); }

}  // namespace sys
