// The caller's socket on Windows: the Winsock handle the BBS created and
// let the door inherit, named in door32.sys. The socket stays the BBS's:
// the door never closes it, and keeps it blocking with long time-outs so
// that a child handed the socket later, or the BBS taking the caller back,
// finds it in a state it expects. Reads never block in the receive call:
// the loops of sockpoll.h ask for waiting bytes first.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>

#include "comm/deadline.h"
#include "comm/link.h"
#include "comm/sockopt_win32.h"
#include "comm/sockpoll.h"
#include "comm/telnetout.h"
#include "sys/wide_win32.h"

namespace comm {

namespace {

// The Winsock calls on one socket, for the loops of sockpoll.h.
class winsockCalls final : public SocketCalls {
 public:
  explicit winsockCalls(SOCKET h) : h_(h) {}

  int pendingError() override {
    int err = 0;
    int l = sizeof err;
    if (::getsockopt(h_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &l) != 0) return 0;
    return err;
  }

  long available(int& code) override {
    u_long n = 0;
    if (::ioctlsocket(h_, FIONREAD, &n) != 0) {
      code = lastCode();
      return -1;
    }
    return n > static_cast<u_long>(LONG_MAX) ? LONG_MAX : static_cast<long>(n);
  }

  bool readable() override {
    fd_set rd;
    FD_ZERO(&rd);
    FD_SET(h_, &rd);
    timeval zero = {0, 0};
    return ::select(0, &rd, nullptr, nullptr, &zero) == 1;
  }

  long recv(char* buf, size_t len, int& code) override {
    if (len == 0) return 0;
    int n = ::recv(h_, buf, clampLen(len), 0);
    if (n == SOCKET_ERROR) {
      code = lastCode();
      return -1;
    }
    return n;
  }

  long send(const char* buf, size_t len, int& code) override {
    if (len == 0) return 0;
    int n = ::send(h_, buf, clampLen(len), 0);
    if (n == SOCKET_ERROR) {
      code = lastCode();
      return -1;
    }
    return n;
  }

  base::Error errorFor(int code) override { return sys::win::CodeError(static_cast<DWORD>(code)); }
  sys::Time now() override { return sys::Now(); }
  void sleep(sys::Duration d) override { sys::Sleep(d); }

 private:
  // A failed call always reports some error; one without a code counts as
  // an invalid argument.
  static int lastCode() {
    int e = WSAGetLastError();
    return e != 0 ? e : WSAEINVAL;
  }
  static int clampLen(size_t len) { return len > INT_MAX ? INT_MAX : static_cast<int>(len); }

  SOCKET h_;
};

class doorSock final : public Stream {
 public:
  explicit doorSock(SOCKET h) : h_(h), calls_(h) {}

  // The socket belongs to the BBS.
  base::Status Close() override { return {}; }

  base::Result<size_t> Read(char* buf, size_t len) override {
    if (len == 0) return size_t{0};
    return pollRead(calls_, rdeadline_, buf, len);
  }

  base::Status SetReadDeadline(sys::Time d) override {
    rdeadline_ = d;
    // Reads poll, but a blocking receive anywhere (a child handed the
    // socket, say) sees the same limit.
    if (!setRecvTimeout(h_, receiveTimeoutMs(d, sys::Now()))) {
      return base::Fail(base::Wrap("setsockopt", sys::win::CodeError(static_cast<DWORD>(WSAGetLastError()))));
    }
    return {};
  }

  base::Status SetWriteDeadline(sys::Time d) override {
    wdeadline_ = d;
    return {};
  }

  base::Status Write(std::string_view data, size_t* written = nullptr) override {
    const sys::Time d = wdeadline_;
    return WriteTelnet(data, written, owed_, [this, d](std::string_view b, size_t* n) {
      return pollWrite(calls_, d, b, n);
    });
  }

 private:
  SOCKET h_;
  winsockCalls calls_;
  bool owed_ = false;  // the second half of a doubled 255
  sys::Time rdeadline_{};
  sys::Time wdeadline_{};
};

}  // namespace

bool IsOpenSocket(uintptr_t handle) {
  if (handle == 0 || handle == static_cast<uintptr_t>(INVALID_SOCKET)) return false;
  WSADATA wsa;
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
  int type = 0;
  int l = sizeof type;
  bool ok = ::getsockopt(static_cast<SOCKET>(handle), SOL_SOCKET, SO_TYPE,
                         reinterpret_cast<char*>(&type), &l) == 0;
  WSACleanup();
  return ok;
}

base::Result<std::unique_ptr<Stream>> FromDoorHandle(uintptr_t handle) {
  // 0 is the local console's marker and all ones the invalid-socket value.
  if (handle == 0 || handle == static_cast<uintptr_t>(INVALID_SOCKET)) {
    return base::Fail("invalid socket handle");
  }
  WSADATA wsa;
  if (int rc = WSAStartup(MAKEWORD(2, 2), &wsa); rc != 0) {
    return base::Fail(base::Wrap("WSAStartup", sys::win::CodeError(static_cast<DWORD>(rc))));
  }
  SOCKET h = static_cast<SOCKET>(handle);
  // A handle that is not a socket would fail every read, and the read loop
  // would wait on it for ever.
  int type = 0;
  int l = sizeof type;
  if (::getsockopt(h, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &l) != 0 &&
      WSAGetLastError() == WSAENOTSOCK) {
    return base::Fail("invalid socket handle");
  }
  // Each screen update is one write; let it leave at once.
  BOOL one = TRUE;
  (void)::setsockopt(h, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&one), sizeof one);
  setBlocking(h);
  setSocketTimeouts(h, kDoorSocketTimeoutMs);
  return std::unique_ptr<Stream>(new doorSock(h));
}

}  // namespace comm
