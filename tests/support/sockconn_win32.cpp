/*
 * Implements the loopback helpers on Winsock. OpenLoopback listens on a loopback port, connects to
 * it and accepts, all in one thread, then drops the listener and returns the two connected ends.
 * The other helpers take those handles back as uintptr_t.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>

#include "support/sockconn.h"

namespace testsupport {

namespace {

base::Error wsaErr(const std::string& what) {
  int e = WSAGetLastError();
  return base::Wrap(what, base::SysError("Winsock error " + std::to_string(e), e));
}

}  // namespace

base::Result<Loopback> OpenLoopback() {
  // Once per process; the door does its own.
  static const int started = [] {
    // The static's initialiser runs once, and later calls see the same stored result.
    WSADATA wsa;
    return WSAStartup(MAKEWORD(2, 2), &wsa);
  }();
  if (started != 0) return base::Fail("WSAStartup failed");
  SOCKET l = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (l == INVALID_SOCKET) return base::Fail(wsaErr("socket"));
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof a;
  // The port in a is zero, so bind picks a free one; getsockname writes it back into a for the
  // connect below.
  if (bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(l, 1) != 0 ||
      getsockname(l, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    base::Error e = wsaErr("listen");
    closesocket(l);
    return base::Fail(e);
  }
  SOCKET caller = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // The listen backlog completes the connection before accept is called, so one thread can do both
  // in turn.
  if (caller == INVALID_SOCKET || connect(caller, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    base::Error e = wsaErr("connect");
    if (caller != INVALID_SOCKET) closesocket(caller);
    closesocket(l);
    return base::Fail(e);
  }
  SOCKET door = accept(l, nullptr, nullptr);
  // Built before closesocket can change the last error, and used only if accept failed.
  base::Error e = wsaErr("accept");
  closesocket(l);
  if (door == INVALID_SOCKET) {
    closesocket(caller);
    return base::Fail(e);
  }
  return Loopback{static_cast<uintptr_t>(door), static_cast<uintptr_t>(caller)};
}

void CloseSocket(uintptr_t h, bool reset) {
  if (h == kNoSocket) return;
  SOCKET s = static_cast<SOCKET>(h);
  if (reset) {
    linger l = {1, 0};
    (void)setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
  }
  closesocket(s);
}

bool SendAll(uintptr_t h, std::string_view bytes) {
  while (!bytes.empty()) {
    // send takes an int length, so larger data is cut to INT_MAX and the loop sends the rest.
    int n = send(static_cast<SOCKET>(h), bytes.data(),
                 static_cast<int>(std::min<size_t>(bytes.size(), INT_MAX)), 0);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

long Receive(uintptr_t h, char* buf, size_t len) {
  return recv(static_cast<SOCKET>(h), buf, static_cast<int>(std::min<size_t>(len, INT_MAX)), 0);
}

}  // namespace testsupport
