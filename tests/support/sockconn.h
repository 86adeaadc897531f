// A loopback TCP connection made in this process, for the socket stream's
// tests on either platform: the door's end opened as the door opens the
// socket the BBS hands over, the test at the caller's end.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.h"
#include "comm/link.h"

namespace testsupport {

// Socket handles as the door gets them: a descriptor, or a Winsock SOCKET.
inline constexpr uintptr_t kNoSocket = UINTPTR_MAX;

struct Loopback {
  uintptr_t door = kNoSocket;
  uintptr_t caller = kNoSocket;
};
base::Result<Loopback> OpenLoopback();
// reset: an abortive close (RST), as a dropped line looks; else an
// orderly one (FIN).
void CloseSocket(uintptr_t h, bool reset = false);
bool SendAll(uintptr_t h, std::string_view bytes);
// What one receive gives: bytes read, 0 at the end, below 0 on an error.
long Receive(uintptr_t h, char* buf, size_t len);

struct SocketConn {
  Loopback p;
  std::unique_ptr<comm::Stream> s;

  // Failures are the test's; s stays empty then.
  SocketConn() {
    auto pair = OpenLoopback();
    if (!pair) {
      ADD_FAILURE() << pair.error().Text();
      return;
    }
    p = *pair;
    auto st = comm::FromDoorHandle(p.door);
    if (!st) {
      ADD_FAILURE() << st.error().Text();
      return;
    }
    s = std::move(*st);
  }
  ~SocketConn() {
    s.reset();
    CloseSocket(p.door);
    CloseSocket(p.caller);
  }
  SocketConn(const SocketConn&) = delete;
  SocketConn& operator=(const SocketConn&) = delete;

  void callerSends(std::string_view b) const { ASSERT_TRUE(SendAll(p.caller, b)); }
  // The caller hangs up.
  void hangUp(bool reset) {
    CloseSocket(p.caller, reset);
    p.caller = kNoSocket;
  }
  // One read of the door's stream, or its error as "error: ...".
  std::string read(size_t len = 64) const {
    std::string buf(len, '\0');
    auto n = s->Read(buf.data(), buf.size());
    if (!n) return "error: " + n.error().Text();
    buf.resize(*n);
    return buf;
  }
};

}  // namespace testsupport
