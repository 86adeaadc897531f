// The local console on POSIX: a sysop at a terminal running the door with
// -local (or with a door32.sys that names no socket). The terminal is put
// into raw mode so keys arrive as the caller's telnet client would send
// them (Ctrl-C as byte 3, Enter as CR, no echo), and put back as it was
// found when the stream closes. Reads honour deadlines, so a lone ESC is a
// key after 150 ms here too.
#include "comm/console_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "base/cp437.h"
#include "comm/consoletext.h"
#include "comm/deadline.h"
#include "comm/fdwait_posix.h"
#include "comm/linequeue.h"
#include "comm/link.h"
#include "sys/env.h"
#include "sys/signals.h"

namespace comm {

namespace {

// The terminal mode found before the door first changed it, and whether
// the door's raw mode is in force now.
std::optional<struct termios> g_saved;
bool g_raw = false;

base::Error sysErr(int e) { return base::SysError(std::strerror(e), e); }

bool utf8Locale() {
  for (const char* v : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    std::string s = sys::Getenv(v);
    if (!s.empty()) return localeIsUTF8(s);
  }
  return false;
}

// How writes reach standard output without ever blocking past their
// deadline. The descriptor itself is shared with the BBS, so its own mode
// must stay blocking: a terminal or a pipe is opened a second time, for the
// door alone, without blocking; a socket is sent to without waiting, call
// by call; anything else (a file) never blocks anyway.
struct outputPath {
  int fd = -1;
  bool socket = false;
  bool own = false;  // fd was opened here
};

outputPath nonBlockingOutput(int out) {
  struct stat st;
  if (::fstat(out, &st) != 0) return {out, false, false};
  if (S_ISSOCK(st.st_mode)) return {out, true, false};
  if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
    std::string self = "/proc/self/fd/" + std::to_string(out);
    int fd = ::open(self.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) return {fd, false, true};
  }
  return {out, false, false};
}

// The far end of standard output is gone: a hung-up terminal, a closed
// pipe or socket.
bool isGone(int e) {
  return e == EPIPE || e == EIO || e == ECONNRESET || e == ENOTCONN || e == ESHUTDOWN || e == ENXIO;
}

class stdioStream final : public Stream {
 public:
  // convert: the sysop's console, which gets CP437 as UTF-8 on a UTF-8
  // terminal. A remote caller's terminal speaks CP437 itself.
  stdioStream(int in, int out, bool convert)
      : in_(in),
        out_(out),
        utf8In_(convert && ::isatty(in) && utf8Locale()),
        utf8Out_(convert && ::isatty(out) && utf8Locale()),
        path_(nonBlockingOutput(out)) {}
  ~stdioStream() override {
    if (path_.own) ::close(path_.fd);
  }

  base::Status Close() override {
    RestoreConsole();
    return {};
  }

  base::Result<size_t> Read(char* buf, size_t len) override {
    if (len == 0) return size_t{0};
    const sys::Time deadline = rdeadline_;
    // The first round looks at what has come even when the deadline has
    // passed (see the socket's Read).
    for (bool looked = false;; looked = true) {
      if (sys::StopSignal() != 0) return base::Fail(base::ErrStopped());
      if (!ready_.empty()) {
        size_t n = std::min(len, ready_.size());
        std::memcpy(buf, ready_.data(), n);
        ready_.erase(0, n);
        return n;
      }
      if (looked && timedOut(deadline, sys::Now())) return base::Fail(base::ErrDeadline());
      int ev = pollUntil(in_, POLLIN, deadline);
      if (ev == 0) continue;
      if (ev < 0) return base::Fail(base::Wrap("read console", sysErr(errno)));
      if (ev & POLLNVAL) return base::Fail(base::ErrEOF());
      char tmp[256];
      size_t want = utf8In_ ? std::min(len, sizeof tmp) : len;
      ssize_t n = ::read(in_, utf8In_ ? tmp : buf, want);
      if (n > 0) {
        if (!utf8In_) return static_cast<size_t>(n);
        dec_.Feed(std::string_view(tmp, static_cast<size_t>(n)), ready_);
        continue;
      }
      if (n == 0) return base::Fail(base::ErrEOF());
      int e = errno;
      if (e == EINTR || e == EAGAIN || e == EWOULDBLOCK) continue;
      // The terminal went away (its window closed, the line hung up).
      if (e == EIO) return base::Fail(base::ErrEOF());
      return base::Fail(base::Wrap("read console", sysErr(e)));
    }
  }

  base::Status SetReadDeadline(sys::Time deadline) override {
    rdeadline_ = deadline;
    return {};
  }

  base::Status SetWriteDeadline(sys::Time deadline) override {
    wdeadline_ = deadline;
    return {};
  }

  base::Status Write(std::string_view data, size_t* written = nullptr) override {
    std::string conv;
    std::string_view out = data;
    if (utf8Out_) {
      conv = base::cp437ToString(data);
      out = conv;
    }
    const sys::Time deadline = wdeadline_;
    size_t done = 0;
    auto fail = [&](base::Error err) -> base::Status {
      if (written) *written = utf8Out_ ? cp437PrefixFor(data, done) : done;
      return base::Fail(std::move(err));
    };
    while (done < out.size()) {
      const char* p = out.data() + done;
      const size_t len = out.size() - done;
      ssize_t n = path_.socket ? ::send(path_.fd, p, len, MSG_NOSIGNAL | MSG_DONTWAIT)
                               : ::write(path_.fd, p, len);
      if (n > 0) {
        done += static_cast<size_t>(n);
        continue;
      }
      int e = n < 0 ? errno : EIO;
      if (e == EINTR) continue;
      if (e == EAGAIN || e == EWOULDBLOCK) {
        // The caller is not reading: wait for room, but not past the
        // deadline, so a stalled caller cannot hold the node.
        if (sys::StopSignal() != 0) return fail(base::ErrStopped());
        if (timedOut(deadline, sys::Now())) return fail(base::ErrDeadline());
        (void)pollUntil(path_.fd, POLLOUT, deadline);
        continue;
      }
      if (isGone(e)) return fail(base::ErrEOF());
      return fail(base::Wrap("write console", sysErr(e)));
    }
    if (written) *written = data.size();
    return {};
  }

  size_t Unsent() override { return OutputQueued(out_); }
  size_t Unread() override { return ready_.size() + InputQueued(in_); }

 private:
  int in_;
  int out_;
  bool utf8In_;
  bool utf8Out_;
  sys::Time rdeadline_{};
  sys::Time wdeadline_{};
  outputPath path_;
  std::string ready_;  // converted input not yet handed out
  UTF8Input dec_;
};

// The caller hanging up takes the daemon's pseudo-terminal with it, and
// the kernel says so with SIGHUP before the next read fails. Left to its
// default the signal would kill the door with the caller's terminal state
// unrestored; caught, it only interrupts the wait, and the failed read
// ends the session as a hang-up on a socket does. A handler, unlike
// ignoring the signal, does not pass on to the viewer's children.
void onHangUp(int) {}

}  // namespace

std::unique_ptr<Stream> LocalStdio() {
  // Standard output may be a pipe that the other end closes (a BBS running
  // a local node through pipes): that must end the session through a failed
  // write, as a caller hanging up does, not kill the door with its terminal
  // left raw. Children get SIGPIPE's default back when they start.
  ::signal(SIGPIPE, SIG_IGN);
  EnableVT();
  return std::unique_ptr<Stream>(new stdioStream(STDIN_FILENO, STDOUT_FILENO, true));
}

base::Result<std::unique_ptr<Stream>> CallerStdio() {
  // The caller's connection (a telnet daemon's pseudo-terminal or socket)
  // closing under a write must end the session, not kill the door.
  ::signal(SIGPIPE, SIG_IGN);
  struct sigaction sa {};
  sa.sa_handler = onHangUp;
  ::sigemptyset(&sa.sa_mask);
  (void)::sigaction(SIGHUP, &sa, nullptr);
  EnableVT();
  return std::unique_ptr<Stream>(new stdioStream(STDIN_FILENO, STDOUT_FILENO, false));
}

bool HasCallerStdio() { return true; }

void SysopText(std::string_view utf8, bool toStdout) {
  std::FILE* f = toStdout ? stdout : stderr;
  (void)std::fwrite(utf8.data(), 1, utf8.size(), f);
  std::fflush(f);
}

void EnableVT() {
  struct termios t;
  if (!::isatty(STDIN_FILENO) || ::tcgetattr(STDIN_FILENO, &t) != 0) return;
  // Remember the sysop's own mode only once: a second call must not take
  // the door's raw mode for it.
  if (!g_saved) g_saved = t;
  t = *g_saved;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF);
  // The door writes its own CR LF and cursor moves, as it does to a caller.
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSADRAIN, &t) == 0) g_raw = true;
}

void RestoreConsole() {
  if (!g_saved || !::isatty(STDIN_FILENO)) return;
  (void)::tcsetattr(STDIN_FILENO, TCSADRAIN, &*g_saved);
  g_raw = false;
}

// A terminal has no window of its own for the door to hide.
void HideConsole() {}

ScreenSize ConsoleScreenSize() {
  for (int fd : {STDOUT_FILENO, STDIN_FILENO}) {
    struct winsize ws {};
    if (::ioctl(fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      return {ws.ws_row, ws.ws_col};
    }
  }
  return {};
}

bool suspendConsole() {
  if (!g_raw) return false;
  RestoreConsole();
  return true;
}

}  // namespace comm
