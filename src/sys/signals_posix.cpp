// The stop signals on POSIX. The handler only does what cannot wait (the
// viewer's group is ended, since the BBS may follow up with SIGKILL) and
// notes the stop; the key loop sees it, through a wake-up pipe that its
// poll() waits on too, and ends the visit as it ends any other: the tag
// list whole, the log's end line written, the console put back. A door
// that does not get there in time, or a second stop, ends in the handler.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "sys/signals.h"
#include "sys/signals_posix.h"

namespace sys {

namespace {

// How long the key loop gets to end the door after a stop.
constexpr unsigned kStopSeconds = 5;

volatile sig_atomic_t g_group = 0;
volatile sig_atomic_t g_stop = 0;
int g_wake[2] = {-1, -1};
int g_link = STDOUT_FILENO;
char g_farewell[64];
size_t g_farewellLen = 0;
void (*g_restore)() = nullptr;

void sendAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    // A socket whose caller has gone must not raise SIGPIPE here.
    ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (w < 0 && errno == ENOTSOCK) w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<size_t>(w);
  }
}

[[noreturn]] void exitNow(int sig) {
  if (g_restore) g_restore();
  // After a hang-up nobody reads the farewell, and a write to a line that
  // has gone could wait.
  if (sig != SIGHUP) sendAll(g_link, g_farewell, g_farewellLen);
  ::_exit(sig == SIGHUP ? 0 : 128 + sig);
}

void endViewer() {
  if (pid_t g = g_group; g > 0) ::kill(-g, SIGKILL);
}

void onStop(int sig) {
  int saved = errno;
  endViewer();
  if (g_stop != 0) exitNow(g_stop);
  g_stop = sig;
  if (g_wake[1] >= 0) (void)!::write(g_wake[1], "x", 1);
  ::alarm(kStopSeconds);
  errno = saved;
}

// The key loop did not end the door in time after a stop.
void onLate(int) {
  endViewer();
  exitNow(g_stop != 0 ? static_cast<int>(g_stop) : SIGTERM);
}

}  // namespace

void CatchStopSignals(uintptr_t link, std::string_view farewell, void (*restore)()) {
  g_link = link == 0 ? STDOUT_FILENO : static_cast<int>(link);
  g_farewellLen = std::min(farewell.size(), sizeof g_farewell);
  std::copy_n(farewell.data(), g_farewellLen, g_farewell);
  g_restore = restore;
  if (g_wake[0] < 0 && ::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0) g_wake[0] = g_wake[1] = -1;
  struct sigaction sa = {};
  sa.sa_handler = onStop;
  sigemptyset(&sa.sa_mask);
  // One stop at a time: a second signal must not cut the first short.
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGALRM}) sigaddset(&sa.sa_mask, sig);
  sa.sa_flags = SA_RESTART;
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) ::sigaction(sig, &sa, nullptr);
  sa.sa_handler = onLate;
  ::sigaction(SIGALRM, &sa, nullptr);
}

int StopSignal() { return g_stop; }

std::string_view StopSignalName() {
  switch (g_stop) {
    case 0:
      return "";
    case SIGTERM:
      return "TERM";
    case SIGHUP:
      return "HUP";
    case SIGINT:
      return "INT";
    default:
      return "?";
  }
}

bool StopWasHangUp() { return g_stop == SIGHUP; }

int StopExitCode() { return g_stop == 0 || g_stop == SIGHUP ? 0 : 128 + g_stop; }

int StopWakeFd() { return g_wake[0]; }

void SetViewerGroup(intptr_t group) { g_group = static_cast<sig_atomic_t>(group); }

}  // namespace sys
