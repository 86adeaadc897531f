// The hand-over on Windows: the command interpreter runs the command in a
// console window of its own, with the caller's socket inheritable so that a
// FOSSIL/telnet layer such as NetFoss can pick it up by its number. The
// door waits for it and then gives the socket back its own settings, which
// the child may have changed (blocking mode and time-outs are per socket,
// not per process).
#include <winsock2.h>
#include <windows.h>

#include "comm/deadline.h"
#include "comm/handoff.h"
#include "comm/sockopt_win32.h"
#include "sys/env.h"
#include "sys/wide_win32.h"
#include "sys/wincmd.h"

namespace comm {

namespace {

// Runs on every way out of RunInheritedConsole, after the child's handles
// are closed.
struct Restorer {
  uintptr_t handle;
  ~Restorer() { RestoreHandoff(handle); }
};

struct ProcessHandles {
  PROCESS_INFORMATION pi{};
  ~ProcessHandles() {
    if (pi.hProcess) CloseHandle(pi.hProcess);
    if (pi.hThread) CloseHandle(pi.hThread);
  }
};

}  // namespace

void PrepareHandoff(uintptr_t handle) {
  if (handle == 0) return;
  (void)SetHandleInformation(reinterpret_cast<HANDLE>(handle), HANDLE_FLAG_INHERIT,
                             HANDLE_FLAG_INHERIT);
  SOCKET s = static_cast<SOCKET>(handle);
  setBlocking(s);
  // 0: the child's reads and writes wait as long as they like.
  setSocketTimeouts(s, 0);
}

void RestoreHandoff(uintptr_t handle) {
  if (handle == 0) return;
  SOCKET s = static_cast<SOCKET>(handle);
  setBlocking(s);
  setSocketTimeouts(s, kDoorSocketTimeoutMs);
}

base::Status RunInheritedConsole(const std::string& commandLine, const std::string& dir,
                           uintptr_t handle) {
  PrepareHandoff(handle);
  Restorer restore{handle};

  // The command line is the sysop's, expanded already: it goes to the
  // interpreter as it is, without quoting of ours.
  std::string interp = sys::CommandInterpreter(sys::Getenv("ComSpec"), sys::Getenv("SystemRoot"));
  std::wstring cl = sys::win::Widen(interp + " /C " + commandLine);
  std::wstring wdir = sys::win::Widen(dir);

  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  ProcessHandles ph;
  if (!CreateProcessW(nullptr, cl.data(), nullptr, nullptr, TRUE, CREATE_NEW_CONSOLE, nullptr,
                      dir.empty() ? nullptr : wdir.c_str(), &si, &ph.pi)) {
    return base::Fail(base::Wrap("view", sys::win::CodeError(GetLastError())));
  }
  DWORD w = WaitForSingleObject(ph.pi.hProcess, INFINITE);
  if (w == WAIT_FAILED) return base::Fail(sys::win::CodeError(GetLastError()));
  if (w != WAIT_OBJECT_0) return base::Fail("view: wait failed");
  return {};
}

}  // namespace comm
