// The socket stream's POSIX side: what it makes of the descriptor it is
// handed, and how it meets a caller who stops reading.
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "comm/deadline.h"
#include "comm/link.h"
#include "support/doorproc.h"
#include "support/sockconn.h"

using namespace std::chrono_literals;

namespace {

using Conn = testsupport::SocketConn;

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
  EXPECT_TRUE(base::Is(st.error(), base::ErrDeadline()));
  EXPECT_GT(written, 0u);
  EXPECT_LT(written, big.size());
}

TEST(DoorSock, DoublesEveryByte255) {
  Conn c;
  ASSERT_TRUE(c.s);
  size_t written = 0;
  ASSERT_TRUE(c.s->Write("a\xff" "b\xff\xff", &written));
  EXPECT_EQ(written, 5u);
  std::string got(16, '\0');
  std::string all;
  while (all.size() < 8) {
    long n = testsupport::Receive(c.p.caller, got.data(), got.size());
    ASSERT_GT(n, 0);
    all.append(got.data(), static_cast<size_t>(n));
  }
  EXPECT_EQ(all, "a\xff\xff" "b\xff\xff\xff\xff");
}

}  // namespace
