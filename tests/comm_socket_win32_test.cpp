// The socket stream over a real loopback TCP connection made with Winsock
// in this process: the door's end is the accepted socket the BBS would hand
// over, the test plays the caller.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "comm/deadline.h"
#include "comm/link.h"

using namespace std::chrono_literals;

namespace {

struct Pair {
  SOCKET door = INVALID_SOCKET;
  SOCKET caller = INVALID_SOCKET;
  ~Pair() {
    if (door != INVALID_SOCKET) closesocket(door);
    if (caller != INVALID_SOCKET) closesocket(caller);
  }
};

// A connected loopback pair; fails the test when one cannot be made.
void loopback(Pair& p) {
  WSADATA wsa;
  ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &wsa), 0);
  SOCKET l = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_NE(l, INVALID_SOCKET);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int len = sizeof a;
  ASSERT_EQ(bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(l, 1), 0);
  ASSERT_EQ(getsockname(l, reinterpret_cast<sockaddr*>(&a), &len), 0);
  p.caller = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  ASSERT_EQ(connect(p.caller, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  p.door = accept(l, nullptr, nullptr);
  closesocket(l);
  ASSERT_NE(p.door, INVALID_SOCKET);
}

struct Conn {
  Pair p;
  std::unique_ptr<comm::Stream> s;
  Conn() {
    loopback(p);
    if (p.door == INVALID_SOCKET) return;
    auto st = comm::FromDoorHandle(static_cast<uintptr_t>(p.door));
    if (!st) {
      ADD_FAILURE() << st.error().Text();
      return;
    }
    s = std::move(*st);
  }
  void callerSends(std::string_view b) const {
    ASSERT_EQ(send(p.caller, b.data(), static_cast<int>(b.size()), 0), static_cast<int>(b.size()));
  }
  std::string read(size_t len = 64) const {
    std::string buf(len, '\0');
    auto n = s->Read(buf.data(), buf.size());
    if (!n) return "error: " + n.error().Text();
    buf.resize(*n);
    return buf;
  }
};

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
  Pair p;
  loopback(p);
  // Whatever the BBS left behind, the door works blocking with 24-hour
  // time-outs and no send coalescing.
  u_long one = 1;
  ASSERT_EQ(ioctlsocket(p.door, FIONBIO, &one), 0);
  auto s = comm::FromDoorHandle(static_cast<uintptr_t>(p.door));
  ASSERT_TRUE(s) << s.error().Text();
  EXPECT_EQ(timeoutMs(p.door, SO_RCVTIMEO), comm::kDoorSocketTimeoutMs);
  EXPECT_EQ(timeoutMs(p.door, SO_SNDTIMEO), comm::kDoorSocketTimeoutMs);
  BOOL nodelay = FALSE;
  int l = sizeof nodelay;
  ASSERT_EQ(getsockopt(p.door, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&nodelay), &l),
            0);
  EXPECT_TRUE(nodelay);

  // A short deadline sets a short receive time-out; clearing it puts the
  // 24 hours back. Blocking mode shows in how a receive with nothing to
  // read ends: by the time-out, not at once with "would block".
  ASSERT_TRUE((*s)->SetReadDeadline(sys::Now() + 300ms));
  EXPECT_GT(timeoutMs(p.door, SO_RCVTIMEO), 200u);
  EXPECT_LE(timeoutMs(p.door, SO_RCVTIMEO), 300u);
  char b;
  EXPECT_EQ(recv(p.door, &b, 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
  ASSERT_TRUE((*s)->SetReadDeadline(sys::Time{}));
  EXPECT_EQ(timeoutMs(p.door, SO_RCVTIMEO), comm::kDoorSocketTimeoutMs);

  // Close leaves the BBS's socket open and working.
  ASSERT_TRUE((*s)->Close());
  EXPECT_EQ(send(p.door, "ok", 2, 0), 2);
  char buf[2];
  EXPECT_EQ(recv(p.caller, buf, 2, MSG_WAITALL), 2);
}

TEST(DoorSockWin32, ReadDeadlines) {
  Conn c;
  ASSERT_TRUE(c.s);
  // A deadline already past fails before the socket is looked at: the
  // bytes waiting there stay for the next read.
  c.callerSends("queued");
  ASSERT_TRUE(c.s->SetReadDeadline(sys::Now() - 1ms));
  char b[8];
  auto r = c.s->Read(b, sizeof b);
  ASSERT_FALSE(r);
  EXPECT_TRUE(Is(r.error(), ErrDeadline()));
  ASSERT_TRUE(c.s->SetReadDeadline(sys::Time{}));
  EXPECT_EQ(c.read(), "queued");

  // A deadline ahead with nothing coming: the deadline error, not before
  // the deadline.
  auto start = sys::Now();
  ASSERT_TRUE(c.s->SetReadDeadline(start + 50ms));
  r = c.s->Read(b, sizeof b);
  ASSERT_FALSE(r);
  EXPECT_TRUE(Is(r.error(), ErrDeadline()));
  EXPECT_GE(sys::Now() - start, 50ms);
  EXPECT_EQ(c.s->Read(b, 0), size_t{0});
}

TEST(DoorSockWin32, BytesArrivingMidWait) {
  Conn c;
  ASSERT_TRUE(c.s);
  std::thread later([&] {
    std::this_thread::sleep_for(30ms);
    c.callerSends("hello");
  });
  EXPECT_EQ(c.read(), "hello");
  later.join();

  later = std::thread([&] {
    std::this_thread::sleep_for(20ms);
    c.callerSends("abcdef");
  });
  ASSERT_TRUE(c.s->SetReadDeadline(sys::Now() + 10s));
  EXPECT_EQ(c.read(4), "abcd");
  EXPECT_EQ(c.read(), "ef");
  later.join();
}

TEST(DoorSockWin32, CallerGoneIsEndOfStream) {
  struct {
    const char* name;
    bool reset;
    std::string before;
  } cases[] = {
      {"orderly close", false, ""},
      {"orderly close after data", false, "bye"},
      {"reset", true, ""},
  };
  for (const auto& tc : cases) {
    Conn c;
    ASSERT_TRUE(c.s);
    if (!tc.before.empty()) c.callerSends(tc.before);
    if (tc.reset) {
      linger l = {1, 0};
      ASSERT_EQ(setsockopt(c.p.caller, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l),
                           sizeof l),
                0);
    }
    closesocket(c.p.caller);
    c.p.caller = INVALID_SOCKET;
    if (!tc.before.empty()) {
      EXPECT_EQ(c.read(), tc.before) << tc.name;
    }
    // Without a deadline too: the door must not wait for a caller who left.
    EXPECT_EQ(c.read(), "error: EOF") << tc.name;
    EXPECT_EQ(c.read(), "error: EOF") << tc.name;
  }
}

TEST(DoorSockWin32, LargeWriteIsCompleted) {
  Conn c;
  ASSERT_TRUE(c.s);
  std::string big(8 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
  std::string got;
  std::thread reader([&] {
    char buf[65536];
    while (got.size() < big.size()) {
      int n = recv(c.p.caller, buf, sizeof buf, 0);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
  });
  size_t written = 0;
  auto st = c.s->Write(big, &written);
  reader.join();
  ASSERT_TRUE(st) << st.error().Text();
  EXPECT_EQ(written, big.size());
  EXPECT_TRUE(got == big);
}

TEST(DoorSockWin32, WriteAfterHangUpFails) {
  Conn c;
  ASSERT_TRUE(c.s);
  linger l = {1, 0};
  ASSERT_EQ(
      setsockopt(c.p.caller, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l),
      0);
  closesocket(c.p.caller);
  c.p.caller = INVALID_SOCKET;
  Status st;
  for (int i = 0; i < 50 && st; ++i) st = c.s->Write(std::string(4096, 'x'));
  ASSERT_FALSE(st);
  EXPECT_NE(SysCode(st.error()), 0) << st.error().Text();
}

}  // namespace
