// The caller's socket on POSIX: the descriptor the BBS left open for the
// door, named by number in door32.sys. The socket stays the BBS's: the door
// never closes it and never leaves it in a mode the BBS did not expect.
//
// Reads wait with poll() up to the deadline and then receive without
// blocking, so a keyboard wait of 80 ms ends after 80 ms whatever the
// socket's own time-outs say. Every byte 255 written is doubled, as telnet
// requires (telnetout.h). Sends never raise SIGPIPE: a caller hanging
// up must end the session, not kill the door.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "comm/deadline.h"
#include "comm/fdwait_posix.h"
#include "comm/linequeue.h"
#include "comm/link.h"
#include "comm/sockopt_posix.h"
#include "comm/telnetout.h"

namespace comm {

namespace {

// Interrupted or would block: try again.
bool isWait(int e) { return e == EAGAIN || e == EWOULDBLOCK || e == EINTR; }

// The connection is gone. Unlike Winsock's receive time-out, ETIMEDOUT
// here means the kernel gave up on the peer (retransmissions or
// keep-alives), so it belongs with the resets.
bool isReset(int e) {
  switch (e) {
    case ENETDOWN:
    case ENETUNREACH:
    case ENETRESET:
    case ECONNABORTED:
    case ECONNRESET:
    case ENOTCONN:
    case ESHUTDOWN:
    case ECONNREFUSED:
    case EPIPE:
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
      return true;
    default:
      return false;
  }
}

base::Error sysErr(int e) { return base::SysError(std::strerror(e), e); }

// Sleeps step, or only until the deadline when that comes first.
void sleepUntil(sys::Time deadline, sys::Duration step) {
  if (deadline != sys::Time{}) {
    auto left = deadline - sys::Now();
    if (left <= sys::Duration::zero()) return;
    if (left < step) step = std::chrono::duration_cast<sys::Duration>(left);
  }
  sys::Sleep(step);
}

class doorSock final : public Stream {
 public:
  explicit doorSock(int fd) : h_(fd) {}

  // The socket belongs to the BBS.
  base::Status Close() override { return {}; }

  base::Result<size_t> Read(char* buf, size_t len) override {
    if (len == 0) return size_t{0};
    const sys::Time deadline = rdeadline_;
    // The first round looks at what has come even when the deadline has
    // passed: a door that did not have the processor for a while must not
    // take bytes already there for silence.
    for (bool looked = false;; looked = true) {
      if (sys::StopSignal() != 0) return base::Fail(base::ErrStopped());
      if (looked && timedOut(deadline, sys::Now())) return base::Fail(base::ErrDeadline());
      int ev = pollUntil(h_, POLLIN, deadline);
      if (ev == 0) continue;
      if (ev < 0) {
        sleepUntil(deadline, std::chrono::milliseconds(15));
        continue;
      }
      // A descriptor that is no longer open will never deliver a byte.
      if (ev & POLLNVAL) return base::Fail(base::ErrEOF());
      ssize_t n = ::recv(h_, buf, len, MSG_DONTWAIT);
      if (n > 0) return static_cast<size_t>(n);
      // Readable with nothing to read: the caller closed the connection.
      if (n == 0) return base::Fail(base::ErrEOF());
      int e = errno;
      if (isWait(e)) continue;
      if (isReset(e)) return base::Fail(base::ErrEOF());
      sleepUntil(deadline, std::chrono::milliseconds(15));
    }
  }

  base::Status SetReadDeadline(sys::Time deadline) override {
    rdeadline_ = deadline;
    // Reads wait with poll, but a child handed the socket later, or a
    // blocking receive anywhere, sees the same limit.
    if (setRecvTimeout(h_, receiveTimeoutMs(deadline, sys::Now())) != 0) {
      return base::Fail(base::Wrap("setsockopt", sysErr(errno)));
    }
    return {};
  }

  base::Status SetWriteDeadline(sys::Time deadline) override {
    wdeadline_ = deadline;
    return {};
  }

  base::Status Write(std::string_view data, size_t* written = nullptr) override {
    return WriteTelnet(data, written, owed_,
                       [this](std::string_view d, size_t* n) { return sendAll(d, n); });
  }

 private:
  base::Status sendAll(std::string_view data, size_t* written) {
    const sys::Time deadline = wdeadline_;
    size_t sent = 0;
    auto done = [&](base::Status s) {
      if (written) *written = sent;
      return s;
    };
    while (sent < data.size()) {
      if (timedOut(deadline, sys::Now())) return done(base::Fail(base::ErrDeadline()));
      ssize_t n = ::send(h_, data.data() + sent, data.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n > 0) {
        sent += static_cast<size_t>(n);
        continue;
      }
      int e = n < 0 ? errno : 0;
      if (n == 0 || isWait(e)) {
        // The send buffer is full: wait for room rather than spin, but not
        // past the deadline: a caller who stops reading must not hold the
        // door, and with it the node.
        if (sys::StopSignal() != 0) return done(base::Fail(base::ErrStopped()));
        if (pollUntil(h_, POLLOUT, deadline) < 0) {
          sleepUntil(deadline, std::chrono::milliseconds(15));
        }
        continue;
      }
      return done(base::Fail(sysErr(e)));
    }
    return done({});
  }

  size_t Unsent() override { return OutputQueued(h_); }
  size_t Unread() override { return InputQueued(h_); }

 private:
  int h_;
  bool owed_ = false;  // the second half of a doubled 255
  sys::Time rdeadline_{};
  sys::Time wdeadline_{};
};

}  // namespace

bool IsOpenSocket(uintptr_t handle) {
  struct stat st;
  return handle != 0 && handle <= static_cast<uintptr_t>(INT_MAX) &&
         ::fstat(static_cast<int>(handle), &st) == 0 && S_ISSOCK(st.st_mode);
}

base::Result<std::unique_ptr<Stream>> FromDoorHandle(uintptr_t handle) {
  // 0 is the local console's marker and all ones the invalid-socket value;
  // anything that is not an open socket would fail on the first read.
  if (!IsOpenSocket(handle)) return base::Fail("invalid socket handle");
  int fd = static_cast<int>(handle);
  // Each screen update is one write; let it leave at once. Fails harmlessly
  // on a socket that is not TCP.
  int one = 1;
  (void)::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  setBlocking(fd);
  setSocketTimeouts(fd, kDoorSocketTimeoutMs);
  return std::unique_ptr<Stream>(new doorSock(fd));
}

}  // namespace comm
