// Running the sysop's viewer on Windows: cmd.exe, found through PATH, runs
// the command hidden, with standard input from NUL and standard output and
// standard error into one pipe that the door drains a little at a time.
// The viewer runs in a job object, so that ending the job ends everything
// it started; the job is set to end with its last handle, so even a door
// that is itself ended outright takes its viewer along.
//
// The child inherits exactly those three handles: in particular not the
// caller's socket, which a NetFoss hand-over leaves inheritable, so a
// viewer cannot write into the caller's session behind the door's back.
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <optional>

#include "sys/env.h"
#include "sys/run.h"
#include "sys/signals.h"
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
base::Result<std::string> findCmd() {
  std::string path = Getenv("PATH");
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(';', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    start = end + 1;
    if (dir.size() >= 2 && dir.front() == '"' && dir.back() == '"')
      dir = dir.substr(1, dir.size() - 2);
    std::string_view vol = sys::winpath::VolumeName(dir);
    bool unc = vol.size() > 2;
    bool drive = vol.size() == 2 && dir.size() > 2 && sys::winpath::IsSep(dir[2]);
    if (!unc && !drive) continue;
    std::string p = sys::winpath::Join(dir, "cmd.exe");
    DWORD attr = GetFileAttributesW(Widen(p).c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY)) return p;
  }
  return base::Fail("exec: \"cmd.exe\": executable file not found in %PATH%");
}

struct Handles {
  HANDLE outRead = nullptr, outWrite = nullptr, null = nullptr;
  PROCESS_INFORMATION pi{};
  HANDLE job = nullptr;
  LPPROC_THREAD_ATTRIBUTE_LIST attrs = nullptr;
  ~Handles() {
    for (HANDLE h : {outRead, outWrite, null, pi.hProcess, pi.hThread, job}) {
      if (h && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
    if (attrs) {
      DeleteProcThreadAttributeList(attrs);
      HeapFree(GetProcessHeap(), 0, attrs);
    }
  }
};

constexpr Duration kSettleStep = std::chrono::milliseconds(5);
// An anonymous pipe cannot be waited on: while the viewer runs, the door
// looks at it this often.
constexpr DWORD kLookMillis = 10;

// A job that ends every process in it when its last handle closes, and
// holds each to the bounds.
HANDLE newJob(const Bounds& bounds) {
  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return nullptr;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  info.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (bounds.cpuSeconds > 0) {
    info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_TIME;
    // In units of 100 ns.
    info.BasicLimitInformation.PerProcessUserTimeLimit.QuadPart =
        static_cast<LONGLONG>(bounds.cpuSeconds) * 10'000'000;
  }
  if (bounds.extraMemory > 0) {
    // The door's own committed memory stands for the program's own size:
    // the program is one of the door's, linked statically as the door is,
    // and starts with less than the door holds by then.
    PROCESS_MEMORY_COUNTERS pmc{};
    pmc.cb = sizeof pmc;
    size_t own = K32GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)
                     ? static_cast<size_t>(pmc.PagefileUsage)
                     : 0;
    info.BasicLimitInformation.LimitFlags |= JOB_OBJECT_LIMIT_PROCESS_MEMORY;
    info.ProcessMemoryLimit = own + bounds.extraMemory;
  }
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &info, sizeof info)) {
    CloseHandle(job);
    return nullptr;
  }
  return job;
}

class winRun final : public CapturedRun {
 public:
  explicit winRun(TimeSource& w) : waits_(w) {}
  ~winRun() override {
    if (!done_) Stop();
  }

  void start(const std::string& program, const std::string& commandLine, const std::string& dir,
             const Bounds& bounds);
  // Nothing is started; Finish reports why.
  void refuse(base::Error e) { fail(std::move(e)); }
  bool Pump(Duration wait) override;
  void Stop() override;
  Captured Finish() override;

 private:
  void fail(base::Error e) {
    c_.failed = true;
    c_.err = std::move(e);
  }
  bool readReady();
  void drainReady() {
    while (readReady()) {
    }
  }
  void closeOutput() {
    if (h_.outRead) CloseHandle(h_.outRead);
    h_.outRead = nullptr;
  }
  bool leaderEnded() {
    if (!ended_ && WaitForSingleObject(h_.pi.hProcess, 0) == WAIT_OBJECT_0) ended_ = true;
    return ended_;
  }
  void finishGroup();

  TimeSource& waits_;
  Handles h_;
  bool done_ = true;
  bool cut_ = false;
  bool stopped_ = false;
  bool ended_ = false;
  std::optional<Time> endedAt_;
  Captured c_;
};

void winRun::start(const std::string& program, const std::string& commandLine,
                   const std::string& dir, const Bounds& bounds) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&h_.outRead, &h_.outWrite, &inherit, 0)) {
    return fail(base::Wrap("pipe", win::CodeError(GetLastError())));
  }
  SetHandleInformation(h_.outRead, HANDLE_FLAG_INHERIT, 0);
  h_.null = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                        OPEN_EXISTING, 0, nullptr);
  if (h_.null == INVALID_HANDLE_VALUE) {
    return fail(base::Wrap("open NUL", win::CodeError(GetLastError())));
  }

  // Only the three standard handles go to the child.
  HANDLE inherited[] = {h_.null, h_.outWrite};
  SIZE_T size = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  h_.attrs = static_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(HeapAlloc(GetProcessHeap(), 0, size));
  if (!h_.attrs || !InitializeProcThreadAttributeList(h_.attrs, 1, 0, &size)) {
    if (h_.attrs) HeapFree(GetProcessHeap(), 0, h_.attrs);
    h_.attrs = nullptr;
    return fail(base::Wrap("start cmd.exe", win::CodeError(GetLastError())));
  }
  if (!UpdateProcThreadAttribute(h_.attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited,
                                 sizeof inherited, nullptr, nullptr)) {
    return fail(base::Wrap("start cmd.exe", win::CodeError(GetLastError())));
  }

  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
  si.StartupInfo.wShowWindow = SW_HIDE;
  si.StartupInfo.hStdInput = h_.null;
  si.StartupInfo.hStdOutput = h_.outWrite;
  si.StartupInfo.hStdError = h_.outWrite;
  si.lpAttributeList = h_.attrs;

  std::wstring app = Widen(program);
  std::wstring cl = Widen(commandLine);
  std::wstring wdir = Widen(dir);
  // Started suspended, so that it is in the job before it can start
  // anything of its own.
  if (!CreateProcessW(app.c_str(), cl.data(), nullptr, nullptr, TRUE,
                      EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED, nullptr,
                      dir.empty() ? nullptr : wdir.c_str(), &si.StartupInfo, &h_.pi)) {
    DWORD e = GetLastError();
    return fail(base::Wrap(dir.empty() ? "start " + program : "start " + program + " in " + dir,
                           win::CodeError(e)));
  }
  // A door that runs inside a job which allows no nested one still shows
  // the viewer; it only cannot end what the viewer leaves behind.
  h_.job = newJob(bounds);
  if (h_.job && !AssignProcessToJobObject(h_.job, h_.pi.hProcess)) {
    CloseHandle(h_.job);
    h_.job = nullptr;
  }
  SetViewerGroup(reinterpret_cast<intptr_t>(h_.job));
  ResumeThread(h_.pi.hThread);
  // The child holds its own copies; with the door's closed, the pipe ends
  // when the child's side does.
  CloseHandle(h_.outWrite);
  h_.outWrite = nullptr;
  CloseHandle(h_.null);
  h_.null = nullptr;
  done_ = false;
}

bool winRun::readReady() {
  if (!h_.outRead) return false;
  DWORD avail = 0;
  if (!PeekNamedPipe(h_.outRead, nullptr, 0, nullptr, &avail, nullptr)) {
    closeOutput();  // every writer has gone
    return false;
  }
  if (avail == 0) return false;
  char buf[65536];
  DWORD n = 0;
  if (!ReadFile(h_.outRead, buf, std::min<DWORD>(avail, sizeof buf), &n, nullptr) || n == 0) {
    closeOutput();
    return false;
  }
  size_t room = kMaxCaptured - c_.output.size();
  c_.output.append(buf, std::min<size_t>(n, room));
  if (n >= room) {
    // With nobody reading, the viewer's next write fails and it ends.
    cut_ = true;
    closeOutput();
    return false;
  }
  return true;
}

void winRun::finishGroup() {
  // Whatever the viewer left running goes with the job.
  if (h_.job) TerminateJobObject(h_.job, 1);
  WaitForSingleObject(h_.pi.hProcess, INFINITE);
  ended_ = true;
  SetViewerGroup(0);
  closeOutput();
  done_ = true;
}

bool winRun::Pump(Duration wait) {
  if (done_) return true;
  if (!endedAt_) {
    Time until = sys::Now() + wait;
    for (;;) {
      if (readReady() || leaderEnded()) break;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - sys::Now());
      if (left.count() <= 0) break;
      WaitForSingleObject(h_.pi.hProcess,
                          std::min<DWORD>(kLookMillis, static_cast<DWORD>(left.count())));
    }
  }
  if (!endedAt_ && leaderEnded()) endedAt_ = waits_.Now();
  if (!endedAt_) return false;
  // What the viewer started may still write for a moment; a program that
  // stays in the background holding the output is not waited for.
  drainReady();
  if (h_.outRead && waits_.Now() - *endedAt_ < kDrainGrace) {
    waits_.Sleep(std::min(wait, kSettleStep));
    return false;
  }
  drainReady();
  finishGroup();
  return true;
}

void winRun::Stop() {
  if (done_) return;
  stopped_ = true;
  // A hidden console program has no window to be asked to close: the job
  // is ended outright, and given a moment to go.
  if (h_.job) {
    TerminateJobObject(h_.job, 1);
  } else {
    TerminateProcess(h_.pi.hProcess, 1);
  }
  Time until = waits_.Now() + kStopGrace;
  while (!leaderEnded() && waits_.Now() < until) waits_.Sleep(kSettleStep);
  drainReady();
  finishGroup();
}

Captured winRun::Finish() {
  while (!Pump(std::chrono::seconds(1))) {
  }
  Captured c = std::move(c_);
  c_ = {};
  DWORD code = 0;
  // Stopped by the bound or by the door, how it ended is the door's doing.
  if (!c.failed && !cut_ && !stopped_ && h_.pi.hProcess &&
      GetExitCodeProcess(h_.pi.hProcess, &code) && code != 0) {
    c.failed = true;
    c.err = base::NewError("exit status " + std::to_string(code));
  }
  return c;
}

}  // namespace

std::unique_ptr<CapturedRun> StartCaptured(const std::string& commandLine, const std::string& dir,
                                           TimeSource& waits) {
  auto run = std::make_unique<winRun>(waits);
  auto cmd = findCmd();
  if (!cmd) {
    run->refuse(cmd.error());
    return run;
  }
  run->start(*cmd, CaptureCommandLine(commandLine), dir, {});
  return run;
}

namespace {

// One argument as the system's command-line splitting reads it back.
std::string quoteArg(const std::string& a) {
  if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
  std::string q = "\"";
  size_t slashes = 0;
  for (char c : a) {
    if (c == '\\') {
      ++slashes;
      continue;
    }
    if (c == '"') slashes = slashes * 2 + 1;
    q.append(slashes, '\\');
    slashes = 0;
    q += c;
  }
  q.append(slashes * 2, '\\');
  return q + "\"";
}

}  // namespace

std::unique_ptr<CapturedRun> StartProgram(const std::string& program,
                                          const std::vector<std::string>& args,
                                          const std::string& dir, const Bounds& bounds,
                                          TimeSource& waits) {
  std::string cl = quoteArg(program);
  for (const std::string& a : args) cl += " " + quoteArg(a);
  auto run = std::make_unique<winRun>(waits);
  run->start(program, cl, dir, bounds);
  return run;
}

// cmd.exe has no argument besides its line: the line names the file.
std::unique_ptr<CapturedRun> StartCapturedOn(const std::string& commandLine, const std::string&,
                                             const std::string& dir, TimeSource& waits) {
  return StartCaptured(commandLine, dir, waits);
}

bool FileAsArgument() { return false; }

}  // namespace sys
