// The socket stream over a real loopback TCP connection, on either
// platform: the door's end is the accepted socket the BBS would hand over,
// the test plays the caller.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "comm/link.h"
#include "support/sockconn.h"
#include "sys/clock.h"

using namespace std::chrono_literals;

namespace {

using Conn = testsupport::SocketConn;

TEST(DoorSock, ReadDeadlines) {
  Conn c;
  ASSERT_TRUE(c.s);
  // A deadline already past still gives what has come, without waiting:
  // a door that did not have the processor for a while must not take the
  // rest of a key, already there, for silence. With nothing there it
  // fails at once.
  c.callerSends("queued");
  char b[8];
  // Its first byte read as it comes: the rest has come with it.
  ASSERT_TRUE(c.s->SetReadDeadline(sys::Now() + 10s));
  auto r = c.s->Read(b, 1);
  ASSERT_TRUE(r) << r.error().Text();
  ASSERT_TRUE(c.s->SetReadDeadline(sys::Now() - 1s));
  r = c.s->Read(b, sizeof b);
  ASSERT_TRUE(r) << r.error().Text();
  EXPECT_EQ(std::string(b, *r), "ueued");
  auto looked = sys::Now();
  r = c.s->Read(b, sizeof b);
  ASSERT_FALSE(r);
  EXPECT_TRUE(base::Is(r.error(), base::ErrDeadline()));
  EXPECT_EQ(r.error().Text(), "i/o timeout");
  EXPECT_LT(sys::Now() - looked, 1s);
  ASSERT_TRUE(c.s->SetReadDeadline(sys::Time{}));

  // A deadline ahead with nothing coming: the deadline error, not before
  // the deadline.
  auto start = sys::Now();
  ASSERT_TRUE(c.s->SetReadDeadline(start + 50ms));
  r = c.s->Read(b, sizeof b);
  ASSERT_FALSE(r);
  EXPECT_TRUE(base::Is(r.error(), base::ErrDeadline()));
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
    c.hangUp(tc.reset);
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
      long n = testsupport::Receive(c.p.caller, buf, sizeof buf);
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

TEST(DoorSock, WriteAfterHangUpFailsWithoutKillingTheDoor) {
  Conn c;
  ASSERT_TRUE(c.s);
  c.hangUp(true);
  // The reset may take a write to be noticed; on POSIX a SIGPIPE would end
  // this test process here.
  base::Status st;
  for (int i = 0; i < 50 && st; ++i) st = c.s->Write(std::string(4096, 'x'));
  ASSERT_FALSE(st);
  EXPECT_NE(base::SysCode(st.error()), 0) << st.error().Text();
}

}  // namespace
