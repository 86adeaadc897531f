// The socket stream's Windows side: what it makes of the handle it is
// handed, over a loopback connection made with Winsock in this process.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <chrono>

#include "comm/deadline.h"
#include "comm/link.h"
#include "support/sockconn.h"

using namespace std::chrono_literals;

namespace {

DWORD timeoutMs(SOCKET h, int opt) {
  DWORD v = 0;
  int l = sizeof v;
  if (getsockopt(h, SOL_SOCKET, opt, reinterpret_cast<char*>(&v), &l) != 0) return 0xFFFFFFFF;
  return v;
}

TEST(DoorSockWin32, RejectsWhatIsNotASocket) {
  HANDLE file = CreateFileW(L"NUL", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  for (uintptr_t h :
       {uintptr_t{0}, static_cast<uintptr_t>(INVALID_SOCKET), reinterpret_cast<uintptr_t>(file)}) {
    auto s = comm::FromDoorHandle(h);
    ASSERT_FALSE(s) << h;
    EXPECT_EQ(s.error().Text(), "invalid socket handle") << h;
  }
  CloseHandle(file);
}

TEST(DoorSockWin32, TakesOverTheSocketsSettings) {
  auto pair = testsupport::OpenLoopback();
  ASSERT_TRUE(pair) << pair.error().Text();
  const SOCKET door = static_cast<SOCKET>(pair->door);
  // Whatever the BBS left behind, the door works blocking with 24-hour
  // time-outs and no send coalescing.
  u_long one = 1;
  ASSERT_EQ(ioctlsocket(door, FIONBIO, &one), 0);
  auto s = comm::FromDoorHandle(static_cast<uintptr_t>(door));
  ASSERT_TRUE(s) << s.error().Text();
  EXPECT_EQ(timeoutMs(door, SO_RCVTIMEO), comm::kDoorSocketTimeoutMs);
  EXPECT_EQ(timeoutMs(door, SO_SNDTIMEO), comm::kDoorSocketTimeoutMs);
  BOOL nodelay = FALSE;
  int l = sizeof nodelay;
  ASSERT_EQ(getsockopt(door, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&nodelay), &l),
            0);
  EXPECT_TRUE(nodelay);

  // A short deadline sets a short receive time-out; clearing it puts the
  // 24 hours back. Blocking mode shows in how a receive with nothing to
  // read ends: by the time-out, not at once with "would block".
  ASSERT_TRUE((*s)->SetReadDeadline(sys::Now() + 300ms));
  EXPECT_GT(timeoutMs(door, SO_RCVTIMEO), 200u);
  EXPECT_LE(timeoutMs(door, SO_RCVTIMEO), 300u);
  char b;
  EXPECT_EQ(recv(door, &b, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
  ASSERT_TRUE((*s)->SetReadDeadline(sys::Time{}));
  EXPECT_EQ(timeoutMs(door, SO_RCVTIMEO), comm::kDoorSocketTimeoutMs);

  // Close leaves the BBS's socket open and working.
  ASSERT_TRUE((*s)->Close());
  EXPECT_EQ(send(door, "ok", 2, 0), 2);
  char buf[2];
  EXPECT_EQ(recv(static_cast<SOCKET>(pair->caller), buf, 2, MSG_WAITALL), 2);
  testsupport::CloseSocket(pair->door);
  testsupport::CloseSocket(pair->caller);
}

}  // namespace
