// Running the sysop's viewer on Windows: cmd.exe, found through PATH, runs
// the command hidden, with standard input from NUL and standard output and
// standard error into one pipe that the door drains until the child (and
// anything it left holding the pipe) is done.
//
// The child inherits exactly those three handles: in particular not the
// caller's socket, which a NetFoss hand-over leaves inheritable, so a
// viewer cannot write into the caller's session behind the door's back.
#include <windows.h>

#include <algorithm>

#include "sys/env.h"
#include "sys/run.h"
#include "sys/wide_win32.h"
#include "sys/wincmd.h"
#include "sys/winpath.h"

namespace sys {

// What cmd.exe gives a meaning of its own inside a command line.
std::string_view InterpreterSpecialChars() { return "&|<>^%\""; }

namespace {

using win::Widen;

// cmd.exe in the first directory of PATH that has it. Relative entries are
// skipped: they would find a program planted in the node directory.
Result<std::string> findCmd() {
  std::string path = Getenv("PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"') dir = dir.substr(1, dir.size() - 2);
    std::string_view vol = winpath::VolumeName(dir);
    bool unc = vol.size() > 2;
    bool drive = vol.size() == 2 && dir.size() > 2 && winpath::IsSep(dir[2]);
    if (!unc && !drive) continue;
    std::string p = winpath::Join(dir, "cmd.exe");
    DWORD attr = GetFileAttributesW(Widen(p).c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY)) return p;
  }
  return Fail("exec: \"cmd.exe\": executable file not found in %PATH%");
}

struct Handles {
  HANDLE outRead = nullptr, outWrite = nullptr, null = nullptr;
  PROCESS_INFORMATION pi{};
  LPPROC_THREAD_ATTRIBUTE_LIST attrs = nullptr;
  ~Handles() {
    for (HANDLE h : {outRead, outWrite, null, pi.hProcess, pi.hThread}) {
      if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    if (attrs) {
      DeleteProcThreadAttributeList(attrs);
      HeapFree(GetProcessHeap(), 0, attrs);
    }
  }
};

Captured failed(Error e) {
  Captured c;
  c.failed = true;
  c.err = std::move(e);
  return c;
}

}  // namespace

Captured RunCaptured(const std::string& commandLine, const std::string& dir) {
  auto cmd = findCmd();
  if (!cmd) return failed(cmd.error());

  Handles h;
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&h.outRead, &h.outWrite, &inherit, 0)) {
    return failed(Wrap("pipe", win::CodeError(GetLastError())));
  }
  SetHandleInformation(h.outRead, HANDLE_FLAG_INHERIT, 0);
  h.null = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                       OPEN_EXISTING, 0, nullptr);
  if (h.null == INVALID_HANDLE_VALUE) {
    return failed(Wrap("open NUL", win::CodeError(GetLastError())));
  }

  // Only the three standard handles go to the child.
  HANDLE inherited[] = {h.null, h.outWrite};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  h.attrs = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(HeapAlloc(GetProcessHeap(), 0, size));
  if (!h.attrs || !InitializeProcThreadAttributeList(h.attrs, 1, 0, &size)) {
    if (h.attrs) HeapFree(GetProcessHeap(), 0, h.attrs);
    h.attrs = nullptr;
    return failed(Wrap("start cmd.exe", win::CodeError(GetLastError())));
  }
  if (!UpdateProcThreadAttribute(h.attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                 sizeof inherited, nullptr, nullptr)) {
    return failed(Wrap("start cmd.exe", win::CodeError(GetLastError())));
  }

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.StartupInfo.wShowWindow = SW_HIDE;
  si.StartupInfo.hStdInput = h.null;
  si.StartupInfo.hStdOutput = h.outWrite;
  si.StartupInfo.hStdError = h.outWrite;
  si.lpAttributeList = h.attrs;

  std::wstring app = Widen(*cmd);
  std::wstring cl = Widen(CaptureCommandLine(commandLine));
  std::wstring wdir = Widen(dir);
  if (!CreateProcessW(app.c_str(), cl.data(), nullptr, nullptr, TRUE,
                      EXTENDED_STARTUPINFO_PRESENT, nullptr, dir.empty() ? nullptr : wdir.c_str(),
                      &si.StartupInfo, &h.pi)) {
    DWORD e = GetLastError();
    return failed(Wrap(dir.empty() ? "start cmd.exe" : "start cmd.exe in " + dir, win::CodeError(e)));
  }
  // The child holds its own copies; with the door's closed, the pipe ends
  // when the child's side does.
  CloseHandle(h.outWrite);
  h.outWrite = nullptr;
  CloseHandle(h.null);
  h.null = nullptr;

  Captured c;
  char buf[65536];
  bool cut = false;
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.outRead, buf, sizeof buf, &n, nullptr) || n == 0) break;
    size_t room = kMaxCaptured - c.output.size();
    c.output.append(buf, std::min<size_t>(n, room));
    if (n >= room) {
      cut = true;
      break;
    }
  }
  if (cut) {
    // With nobody reading, the viewer's next write fails and it ends.
    CloseHandle(h.outRead);
    h.outRead = nullptr;
  }
  if (WaitForSingleObject(h.pi.hProcess, INFINITE) != WAIT_OBJECT_0) {
    c.failed = true;
    c.err = Wrap("wait", win::CodeError(GetLastError()));
    return c;
  }
  DWORD code = 0;
  // Stopped by the bound, how it ended is the door's doing.
  if (!cut && GetExitCodeProcess(h.pi.hProcess, &code) && code != 0) {
    c.failed = true;
    c.err = NewError("exit status " + std::to_string(code));
  }
  return c;
}

}  // namespace sys
