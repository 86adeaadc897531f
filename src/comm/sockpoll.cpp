#include "comm/sockpoll.h"

#include "comm/deadline.h"

namespace comm {

bool isWait(int code) {
  // ERROR_IO_PENDING, WSAEINTR, WSAEWOULDBLOCK
  return code == 997 || code == 10004 || code == 10035;
}

bool isTimeout(int code) { return code == 10060; }  // WSAETIMEDOUT

bool isReset(int code) {
  switch (code) {
    case 10050:  // WSAENETDOWN
    case 10051:  // WSAENETUNREACH
    case 10052:  // WSAENETRESET
    case 10053:  // WSAECONNABORTED
    case 10054:  // WSAECONNRESET
    case 10057:  // WSAENOTCONN
    case 10058:  // WSAESHUTDOWN
    case 10061:  // WSAECONNREFUSED
      return true;
    default:
      return false;
  }
}

void sleepUntil(SocketCalls& s, sys::Time deadline, sys::Duration step) {
  if (deadline != sys::Time{}) {
    auto left = deadline - s.now();
    if (left <= sys::Duration::zero()) return;
    if (left < step) step = std::chrono::duration_cast<sys::Duration>(left);
  }
  s.sleep(step);
}

base::Result<size_t> pollRead(SocketCalls& s, sys::Time deadline, char* buf, size_t len) {
  // The first round looks at what has come even when the deadline has
  // passed: a door that did not have the processor for a while must not
  // take bytes already there for silence.
  for (bool looked = false;; looked = true) {
    if (looked && timedOut(deadline, s.now())) return base::Fail(base::ErrDeadline());
    if (isReset(s.pendingError())) return base::Fail(base::ErrEOF());
    int code = 0;
    long avail = s.available(code);
    // A handle that stopped being a socket will never deliver a byte.
    if (avail < 0 && (code == kNotSocket || isReset(code))) return base::Fail(base::ErrEOF());
    // Without this check a caller who hangs up in an orderly way (no reset,
    // nothing pending) would leave the door polling an empty socket forever.
    if (avail <= 0 && !s.readable()) {
      sleepUntil(s, deadline, kIdleStep);
      continue;
    }
    code = 0;
    long n = s.recv(buf, len, code);
    if (n > 0) return static_cast<size_t>(n);
    // Readable, and the receive found the end of the caller's data.
    if (n == 0) return base::Fail(base::ErrEOF());
    if (isWait(code) || isTimeout(code)) {
      sleepUntil(s, deadline, kRetryStep);
    } else if (isReset(code) || code == kNotSocket) {
      return base::Fail(base::ErrEOF());
    } else {
      sleepUntil(s, deadline, kErrorStep);
    }
  }
}

base::Status pollWrite(SocketCalls& s, sys::Time deadline, std::string_view data, size_t* written) {
  size_t sent = 0;
  auto done = [&](base::Status st) {
    if (written) *written = sent;
    return st;
  };
  while (sent < data.size()) {
    if (timedOut(deadline, s.now())) return done(base::Fail(base::ErrDeadline()));
    int code = 0;
    long n = s.send(data.data() + sent, data.size() - sent, code);
    if (n > 0) {
      sent += static_cast<size_t>(n);
      continue;
    }
    if (n == 0 || isWait(code) || isTimeout(code)) {
      sleepUntil(s, deadline, kErrorStep);
      continue;
    }
    return done(base::Fail(s.errorFor(code)));
  }
  return done({});
}

}  // namespace comm
