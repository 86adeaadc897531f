// The stop events on Windows: the console's control handler, which the
// system calls on a thread of its own when the console window is closed,
// the user logs off, the machine shuts down, or Ctrl-C / Ctrl-Break reach
// a console the door shares with the BBS.
// Winsock's header brings the rest of the system's, in the order it needs.
#include <winsock2.h>

#include <algorithm>
#include <atomic>

#include "sys/signals.h"

namespace sys {

namespace {

std::atomic<intptr_t> g_job{0};
uintptr_t g_link = 0;
char g_farewell[64];
size_t g_farewellLen = 0;
void (*g_restore)() = nullptr;

BOOL WINAPI onControl(DWORD type) {
  if (intptr_t job = g_job.load(); job != 0) TerminateJobObject(reinterpret_cast<HANDLE>(job), 1);
  if (g_restore) g_restore();
  if (g_link != 0) {
    (void)send(static_cast<SOCKET>(g_link), g_farewell, static_cast<int>(g_farewellLen), 0);
  }
  // A closed console is the sysop's hang-up; Ctrl-C and Ctrl-Break end
  // the door as SIGINT ends it on POSIX.
  bool closed =
      type == CTRL_CLOSE_EVENT || type == CTRL_LOGOFF_EVENT || type == CTRL_SHUTDOWN_EVENT;
  ExitProcess(closed ? 0 : 128 + 2);
  return TRUE;
}

}  // namespace

void CatchStopSignals(uintptr_t link, std::string_view farewell, void (*restore)()) {
  g_link = link;
  g_farewellLen = std::min(farewell.size(), sizeof g_farewell);
  std::copy_n(farewell.data(), g_farewellLen, g_farewell);
  g_restore = restore;
  SetConsoleCtrlHandler(onControl, TRUE);
}

void SetViewerGroup(intptr_t group) { g_job.store(group); }

// Windows stops are handled whole in onControl; the key loop never sees one.
int StopSignal() { return 0; }
std::string_view StopSignalName() { return ""; }
bool StopWasHangUp() { return false; }
int StopExitCode() { return 0; }

}  // namespace sys
