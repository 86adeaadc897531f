// The local console on Windows: a sysop running the door with -local, or a
// door32.sys that names no socket. EnableVT lets the console interpret the
// door's ANSI output and hand over keys as the escape sequences a caller's
// terminal would send; RestoreConsole gives the sysop the input mode found
// before that.
//
// The door speaks CP437. A console writes and reads in its own code page,
// which is rarely 437 in Europe, so on a real console the text goes through
// the wide-character calls: every CP437 byte is one UTF-16 unit out, and
// typed characters come back as CP437 ("?" for those it lacks). A pipe or
// file gets and gives the bytes unchanged.
//
// Reads honour deadlines, so a lone ESC is a key after the decoder's short
// wait here as well as on the socket.
#include <windows.h>

#include "base/cp437.h"
#include "comm/deadline.h"
#include "comm/link.h"
#include "sys/wide_win32.h"

namespace comm {

namespace {

// The console input mode found before the door first changed it.
DWORD g_savedIn = 0;
bool g_haveSaved = false;

constexpr std::chrono::milliseconds kPipeStep{20};

base::Error lastError(const char* op) {
  return base::Wrap(op, sys::win::CodeError(GetLastError()));
}

bool isConsole(HANDLE h) {
  DWORD mode;
  return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// Milliseconds to the deadline for a wait call, rounded up so the wait
// does not end just short of it; INFINITE without a deadline.
DWORD waitMs(sys::Time deadline) {
  if (deadline == sys::Time{}) return INFINITE;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - sys::Now()).count();
  if (left <= 0) return 0;
  return left >= static_cast<long long>(INFINITE) ? INFINITE - 1 : static_cast<DWORD>(left);
}

enum class InKind { Console, Pipe, Other };

class stdioStream final : public Stream {
 public:
  stdioStream(HANDLE in, HANDLE out) : in_(in), out_(out), outConsole_(isConsole(out)) {
    if (isConsole(in)) {
      inKind_ = InKind::Console;
    } else if (in != nullptr && in != INVALID_HANDLE_VALUE && GetFileType(in) == FILE_TYPE_PIPE) {
      inKind_ = InKind::Pipe;
    } else {
      inKind_ = InKind::Other;
    }
  }

  base::Status Close() override {
    RestoreConsole();
    return {};
  }

  base::Result<size_t> Read(char* buf, size_t len) override {
    if (len == 0) return size_t{0};
    const sys::Time deadline = rdeadline_;
    // The first round looks at what has come even when the deadline has
    // passed: a door that did not have the processor for a while must not
    // take keys already typed for silence.
    for (bool looked = false;; looked = true) {
      if (!ready_.empty()) {
        size_t n = std::min(len, ready_.size());
        ready_.copy(buf, n);
        ready_.erase(0, n);
        return n;
      }
      if (looked && timedOut(deadline, sys::Now())) return base::Fail(base::ErrDeadline());
      switch (inKind_) {
        case InKind::Console: {
          auto s = readConsole(deadline);
          if (!s) return base::Fail(s.error());
          break;
        }
        case InKind::Pipe: {
          DWORD avail = 0;
          if (!PeekNamedPipe(in_, nullptr, 0, nullptr, &avail, nullptr)) {
            DWORD e = GetLastError();
            if (e == ERROR_BROKEN_PIPE) return base::Fail(base::ErrEOF());
            // A pipe that cannot be asked (Wine's over a Unix pipe) is read
            // as it comes, without deadlines.
            inKind_ = InKind::Other;
            break;
          }
          if (avail == 0) {
            sleepUntil(deadline);
            break;
          }
          return readFile(buf, std::min<size_t>(len, avail));
        }
        case InKind::Other:
          return readFile(buf, len);
      }
    }
  }

  base::Status SetReadDeadline(sys::Time deadline) override {
    rdeadline_ = deadline;
    return {};
  }

  base::Status SetWriteDeadline(sys::Time) override { return {}; }

  base::Status Write(std::string_view data, size_t* written = nullptr) override {
    size_t done = 0;
    base::Status s = outConsole_ ? writeConsole(data, done) : writeFile(data, done);
    if (written) *written = done;
    return s;
  }

 private:
  // The writing end of the pipe closed: no more keys will come.
  base::Result<size_t> endOrError(const char* op) {
    DWORD e = GetLastError();
    if (e == ERROR_BROKEN_PIPE || e == ERROR_HANDLE_EOF) return base::Fail(base::ErrEOF());
    return base::Fail(base::Wrap(std::string(op) + " console", sys::win::CodeError(e)));
  }

  base::Result<size_t> readFile(char* buf, size_t len) {
    DWORD n = 0;
    DWORD want = static_cast<DWORD>(std::min<size_t>(len, 1u << 20));
    if (!ReadFile(in_, buf, want, &n, nullptr)) return endOrError("read");
    if (n == 0) return base::Fail(base::ErrEOF());
    return static_cast<size_t>(n);
  }

  static void sleepUntil(sys::Time deadline) {
    sys::Duration step = kPipeStep;
    if (deadline != sys::Time{}) {
      auto left = deadline - sys::Now();
      if (left <= sys::Duration::zero()) return;
      if (left < step) step = std::chrono::duration_cast<sys::Duration>(left);
    }
    sys::Sleep(step);
  }

  // Waits until a typed character is pending or the deadline passes, then
  // moves what the console has into ready_.
  base::Status readConsole(sys::Time deadline) {
    for (;;) {
      DWORD r = WaitForSingleObject(in_, waitMs(deadline));
      if (r == WAIT_TIMEOUT) return {};  // the caller's loop reports the deadline
      if (r != WAIT_OBJECT_0) return base::Fail(lastError("read console"));
      INPUT_RECORD recs[64];
      DWORD n = 0;
      if (!PeekConsoleInputW(in_, recs, 64, &n)) return base::Fail(lastError("read console"));
      bool typed = false;
      for (DWORD i = 0; i < n && !typed; ++i) {
        const KEY_EVENT_RECORD& k = recs[i].Event.KeyEvent;
        typed = recs[i].EventType == KEY_EVENT && k.bKeyDown && k.uChar.UnicodeChar != 0;
      }
      if (typed) break;
      // Only focus, mouse, size and key-up events: the console would wait
      // through them, so drop them rather than wake for them again.
      if (n > 0) (void)ReadConsoleInputW(in_, recs, n, &n);
    }
    wchar_t wbuf[256];
    DWORD got = 0;
    if (!ReadConsoleW(in_, wbuf, 256, &got, nullptr)) return base::Fail(lastError("read console"));
    std::wstring w = std::move(pendingHigh_);
    pendingHigh_.clear();
    w.append(wbuf, got);
    // A character outside the BMP may arrive in two reads.
    if (!w.empty() && w.back() >= 0xD800 && w.back() <= 0xDBFF) {
      pendingHigh_ = w.back();
      w.pop_back();
    }
    ready_ += base::stringToCP437(sys::win::Narrow(w));
    return {};
  }

  base::Status writeFile(std::string_view data, size_t& done) {
    while (done < data.size()) {
      DWORD n = 0;
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 20));
      if (!WriteFile(out_, data.data() + done, chunk, &n, nullptr)) {
        return base::Fail(lastError("write console"));
      }
      if (n == 0) return base::Fail(base::Wrap("write console", base::NewError("short write")));
      done += n;
    }
    return {};
  }

  base::Status writeConsole(std::string_view data, size_t& done) {
    // CP437 lies wholly in the Basic Multilingual Plane: one unit per byte,
    // so units written count bytes written.
    std::wstring w(data.size(), L'\0');
    for (size_t i = 0; i < data.size(); ++i) {
      auto b = static_cast<unsigned char>(data[i]);
      w[i] = static_cast<wchar_t>(b < 0x80 ? b : base::CP437High(b - 0x80));
    }
    while (done < w.size()) {
      DWORD n = 0;
      DWORD chunk = static_cast<DWORD>(std::min<size_t>(w.size() - done, 8192));
      if (!WriteConsoleW(out_, w.data() + done, chunk, &n, nullptr)) {
        return base::Fail(lastError("write console"));
      }
      if (n == 0) return base::Fail(base::Wrap("write console", base::NewError("short write")));
      done += n;
    }
    return {};
  }

  HANDLE in_;
  HANDLE out_;
  bool outConsole_;
  InKind inKind_;
  sys::Time rdeadline_{};
  std::string ready_;  // converted console input not yet handed out
  std::wstring pendingHigh_;
};

using ShowWindowFn = BOOL(WINAPI*)(HWND, int);

}  // namespace

std::unique_ptr<Stream> LocalStdio() {
  EnableVT();
  return std::unique_ptr<Stream>(
      new stdioStream(GetStdHandle(STD_INPUT_HANDLE), GetStdHandle(STD_OUTPUT_HANDLE)));
}

void EnableVT() {
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleMode(out, &mode)) return;
  (void)SetConsoleMode(out, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == nullptr || in == INVALID_HANDLE_VALUE || !GetConsoleMode(in, &mode)) return;
  // Remember the sysop's own mode only once: a second call must not take
  // the door's mode for it.
  if (!g_haveSaved) {
    g_savedIn = mode;
    g_haveSaved = true;
  }
  mode &= ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  (void)SetConsoleMode(in, mode | ENABLE_VIRTUAL_TERMINAL_INPUT);
}

void RestoreConsole() {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  if (in == nullptr || in == INVALID_HANDLE_VALUE) return;
  // The mode found at start keeps the sysop's quick-edit and insert
  // settings; a fixed mode would clear them. Without one, cooked input.
  constexpr DWORD kCooked =
      ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_EXTENDED_FLAGS;
  (void)SetConsoleMode(in, g_haveSaved ? g_savedIn : kCooked);
}

void HideConsole() {
  HWND w = GetConsoleWindow();
  if (!w) return;
  // The host starts the door on its own console unless told otherwise:
  // hiding that window would hide the BBS node's window for good. Only a
  // console the door has to itself (one process on it) is the door's.
  DWORD pids[2];
  if (GetConsoleProcessList(pids, 2) != 1) return;
  // user32 is loaded only here, and by full path from the system directory,
  // so no user32.dll beside the door or in the node directory is picked up.
  wchar_t sysdir[MAX_PATH];
  UINT n = GetSystemDirectoryW(sysdir, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return;
  std::wstring path = std::wstring(sysdir, n) + L"\\user32.dll";
  HMODULE user32 = LoadLibraryW(path.c_str());
  if (!user32) return;
  auto fn = reinterpret_cast<ShowWindowFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "ShowWindow")));
  if (fn) (void)fn(w, SW_HIDE);
}

ScreenSize ConsoleScreenSize() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(out, &info)) {
    return {};
  }
  // The window, not the buffer: the buffer is often hundreds of lines tall.
  return {info.srWindow.Bottom - info.srWindow.Top + 1,
          info.srWindow.Right - info.srWindow.Left + 1};
}

// The Windows host always names the caller's socket; a caller on standard
// input and output is the Linux host's arrangement.
base::Result<std::unique_ptr<Stream>> CallerStdio() {
  return base::Fail("no caller on standard input and output on Windows");
}

bool HasCallerStdio() { return false; }

void SysopText(std::string_view utf8, bool toStdout) {
  HANDLE h = GetStdHandle(toStdout ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE) return;
  std::wstring w = sys::win::Widen(utf8);
  if (isConsole(h)) {
    // The console shows UTF-16 as it is, whatever its code page.
    std::wstring crlf;
    for (wchar_t c : w) {
      if (c == L'\n') crlf += L'\r';
      crlf += c;
    }
    DWORD n = 0;
    (void)WriteConsoleW(h, crlf.data(), static_cast<DWORD>(crlf.size()), &n, nullptr);
    return;
  }
  // Redirected: the bytes a program reading the console's output expects,
  // in the console's code page (the OEM one when there is no console).
  UINT cp = GetConsoleOutputCP();
  if (cp == 0) cp = GetOEMCP();
  int len = WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                                nullptr);
  if (len <= 0) return;
  std::string out(static_cast<size_t>(len), '\0');
  (void)WideCharToMultiByte(cp, 0, w.data(), static_cast<int>(w.size()), out.data(), len, nullptr,
                            nullptr);
  DWORD n = 0;
  (void)WriteFile(h, out.data(), static_cast<DWORD>(out.size()), &n, nullptr);
}

}  // namespace comm
