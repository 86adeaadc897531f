// The socket stream over a real loopback TCP connection: the door's end is
// the accepted socket the BBS would hand over, the test plays the caller.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "comm/deadline.h"
#include "comm/link.h"
#include "support/doorproc.h"

using namespace std::chrono_literals;

namespace {

// A connection with the door's end opened as a stream.
struct Conn {
  doorproc::SocketPair p;
  std::unique_ptr<comm::Stream> s;
  Conn() {
    auto pair = doorproc::LoopbackPair();
    if (!pair) {
      ADD_FAILURE() << pair.error().Text();
      return;
    }
    p = *pair;
    auto st = comm::FromDoorHandle(static_cast<uintptr_t>(p.door));
    if (!st) {
      ADD_FAILURE() << st.error().Text();
      return;
    }
    s = std::move(*st);
  }
  ~Conn() {
    if (p.door >= 0) ::close(p.door);
    if (p.caller >= 0) ::close(p.caller);
  }
  void callerSends(std::string_view b) const {
    ASSERT_EQ(::send(p.caller, b.data(), b.size(), 0), static_cast<ssize_t>(b.size()));
  }
  std::string read(size_t len = 64) const {
    std::string buf(len, '\0');
    auto n = s->Read(buf.data(), buf.size());
    if (!n) return "error: " + n.error().Text();
    buf.resize(*n);
    return buf;
  }
};

int64_t timeoutMs(int fd, int opt) {
  struct timeval tv{};
  socklen_t l = sizeof tv;
  if (::getsockopt(fd, SOL_SOCKET, opt, &tv, &l) != 0) return -1;
  return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

TEST(DoorSock, RejectsWhatIsNotAnOpenSocket) {
  int pipefd[2];
  ASSERT_EQ(::pipe(pipefd), 0);
  int closedFd = ::dup(pipefd[0]);
  ::close(closedFd);
  for (uintptr_t h : {uintptr_t{0}, UINTPTR_MAX, static_cast<uintptr_t>(pipefd[0]),
                      static_cast<uintptr_t>(closedFd), uintptr_t{1} << 40}) {
    auto s = comm::FromDoorHandle(h);
    ASSERT_FALSE(s) << h;
    EXPECT_EQ(s.error().Text(), "invalid socket handle") << h;
  }
  ::close(pipefd[0]);
  ::close(pipefd[1]);
}

TEST(DoorSock, TakesOverTheSocketsSettings) {
  auto p = doorproc::LoopbackPair();
  ASSERT_TRUE(p) << p.error().Text();
  // Whatever the BBS left behind, the door works blocking with 24-hour
  // time-outs and no send coalescing.
  ASSERT_EQ(::fcntl(p->door, F_SETFL, ::fcntl(p->door, F_GETFL) | O_NONBLOCK), 0);
  auto s = comm::FromDoorHandle(static_cast<uintptr_t>(p->door));
  ASSERT_TRUE(s) << s.error().Text();
  EXPECT_EQ(::fcntl(p->door, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(timeoutMs(p->door, SO_RCVTIMEO), comm::kDoorSocketTimeoutMs);
  EXPECT_EQ(timeoutMs(p->door, SO_SNDTIMEO), comm::kDoorSocketTimeoutMs);
  int nodelay = 0;
  socklen_t l = sizeof nodelay;
  ASSERT_EQ(::getsockopt(p->door, IPPROTO_TCP, TCP_NODELAY, &nodelay, &l), 0);
  EXPECT_NE(nodelay, 0);

  // A short deadline sets a short receive time-out; clearing it puts the
  // 24 hours back.
  ASSERT_TRUE((*s)->SetReadDeadline(sys::Now() + 3s));
  EXPECT_GT(timeoutMs(p->door, SO_RCVTIMEO), 2000);
  EXPECT_LE(timeoutMs(p->door, SO_RCVTIMEO), 3000);
  ASSERT_TRUE((*s)->SetReadDeadline(sys::Time{}));
  EXPECT_EQ(timeoutMs(p->door, SO_RCVTIMEO), comm::kDoorSocketTimeoutMs);

  // Close leaves the BBS's socket open and working.
  ASSERT_TRUE((*s)->Close());
  EXPECT_EQ(::send(p->door, "ok", 2, MSG_NOSIGNAL), 2);
  char buf[2];
  EXPECT_EQ(::recv(p->caller, buf, 2, MSG_WAITALL), 2);
  ::close(p->door);
  ::close(p->caller);
}

TEST(DoorSock, ReceiveTimeoutForADeadline) {
  sys::Time now = sys::Now();
  struct {
    sys::Time deadline;
    int64_t want;
  } cases[] = {
      {sys::Time{}, 86'400'000},
      {now + 400us, 1},
      {now - 5s, 1},
      {now + 1500ms + 700us, 1500},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(comm::receiveTimeoutMs(c.deadline, now), c.want)
        << (c.deadline - now).count() << " ns ahead";
  }
  EXPECT_FALSE(comm::timedOut(sys::Time{}, now));
  EXPECT_TRUE(comm::timedOut(now, now));
  EXPECT_FALSE(comm::timedOut(now + 1us, now));
}

TEST(DoorSock, ReadDeadlines) {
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
  EXPECT_EQ(r.error().Text(), "i/o timeout");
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

  // An empty buffer reads nothing and does not wait.
  EXPECT_EQ(c.s->Read(b, 0), size_t{0});
}

TEST(DoorSock, BytesArrivingMidWait) {
  Conn c;
  ASSERT_TRUE(c.s);
  std::thread later([&] {
    std::this_thread::sleep_for(30ms);
    c.callerSends("hello");
  });
  // No deadline: the read waits, then hands over all the bytes at once.
  EXPECT_EQ(c.read(), "hello");
  later.join();

  // A deadline that has not passed yet does not stop bytes from arriving;
  // a small buffer takes what fits and leaves the rest.
  later = std::thread([&] {
    std::this_thread::sleep_for(20ms);
    c.callerSends("abcdef");
  });
  ASSERT_TRUE(c.s->SetReadDeadline(sys::Now() + 10s));
  EXPECT_EQ(c.read(4), "abcd");
  EXPECT_EQ(c.read(), "ef");
  later.join();
}

TEST(DoorSock, CallerGoneIsEndOfStream) {
  struct {
    const char* name;
    bool reset;
    std::string before;  // sent just before the hang-up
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
      struct linger l = {1, 0};
      ASSERT_EQ(::setsockopt(c.p.caller, SOL_SOCKET, SO_LINGER, &l, sizeof l), 0);
    }
    ::close(c.p.caller);
    c.p.caller = -1;
    if (!tc.before.empty()) {
      EXPECT_EQ(c.read(), tc.before) << tc.name;
    }
    // Without a deadline too: the door must not wait for a caller who left.
    EXPECT_EQ(c.read(), "error: EOF") << tc.name;
    EXPECT_EQ(c.read(), "error: EOF") << tc.name;
  }
}

TEST(DoorSock, LargeWriteIsCompleted) {
  Conn c;
  ASSERT_TRUE(c.s);
  std::string big(8 << 20, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
  std::string got;
  std::thread reader([&] {
    char buf[65536];
    while (got.size() < big.size()) {
      ssize_t n = ::recv(c.p.caller, buf, sizeof buf, 0);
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

TEST(DoorSock, WriteDeadlineStopsAStalledWrite) {
  Conn c;
  ASSERT_TRUE(c.s);
  // The caller reads nothing: the buffers fill and the write waits until
  // its deadline, then reports what did go out.
  std::string big(32 << 20, 'x');
  ASSERT_TRUE(c.s->SetWriteDeadline(sys::Now() + 500ms));
  size_t written = 0;
  auto st = c.s->Write(big, &written);
  ASSERT_FALSE(st);
  EXPECT_TRUE(Is(st.error(), ErrDeadline()));
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, big.size());
}

TEST(DoorSock, WriteAfterHangUpFailsWithoutKillingTheDoor) {
  Conn c;
  ASSERT_TRUE(c.s);
  struct linger l = {1, 0};
  ASSERT_EQ(::setsockopt(c.p.caller, SOL_SOCKET, SO_LINGER, &l, sizeof l), 0);
  ::close(c.p.caller);
  c.p.caller = -1;
  // The reset may take a write to be noticed; SIGPIPE would end this test
  // process here.
  Status st;
  for (int i = 0; i < 50 && st; ++i) st = c.s->Write(std::string(4096, 'x'));
  ASSERT_FALSE(st);
  EXPECT_NE(SysCode(st.error()), 0) << st.error().Text();
}

}  // namespace

namespace {

TEST(DoorSock, DoublesEveryByte255) {
  Conn c;
  ASSERT_TRUE(c.s);
  size_t written = 0;
  ASSERT_TRUE(c.s->Write("a\xff" "b\xff\xff", &written));
  EXPECT_EQ(written, 5u);
  std::string got(16, '\0');
  std::string all;
  while (all.size() < 8) {
    ssize_t n = ::recv(c.p.caller, got.data(), got.size(), 0);
    ASSERT_GT(n, 0);
    all.append(got.data(), static_cast<size_t>(n));
  }
  EXPECT_EQ(all, "a\xff\xff" "b\xff\xff\xff\xff");
}

}  // namespace
