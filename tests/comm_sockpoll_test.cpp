// The polling read and write loops of the Windows socket stream, over a
// scripted socket and a clock that moves only when the loop sleeps: the
// steps, the deadlines and the error classes, without a socket or waiting.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "comm/sockpoll.h"

namespace {

using namespace std::chrono_literals;
using comm::pollRead;
using comm::pollWrite;

constexpr int kWouldBlock = 10035, kTimedOut = 10060, kReset = 10054, kNoBufs = 10055;

class FakeSocket : public comm::SocketCalls {
 public:
  // What the next recv (or send) does: a count >= 0, or -1 with a code.
  struct Step {
    long n;
    int code = 0;
  };
  sys::Time clock = sys::Time{} + 1000h;
  std::deque<long> avail;      // FIONREAD answers; 0 once used up
  std::deque<Step> recvs;      // recv results
  std::deque<Step> sends;      // send results; a count is capped by the request
  int pending = 0;             // SO_ERROR
  bool readableEmpty = false;  // select says readable with nothing to read
  std::vector<sys::Duration> sleeps;
  int calls = 0;
  std::string received;  // what sends took, in order

  int pendingError() override {
    ++calls;
    return pending;
  }
  long available(int&) override {
    ++calls;
    if (avail.empty()) return 0;
    long n = avail.front();
    avail.pop_front();
    return n;
  }
  bool readable() override { return readableEmpty; }
  long recv(char* buf, size_t len, int& code) override {
    ++calls;
    Step s = recvs.empty() ? Step{-1, kWouldBlock} : recvs.front();
    if (!recvs.empty()) recvs.pop_front();
    if (s.n < 0) code = s.code;
    for (long i = 0; i < s.n && static_cast<size_t>(i) < len; ++i) buf[i] = 'x';
    return s.n < 0 ? -1 : std::min<long>(s.n, static_cast<long>(len));
  }
  long send(const char* buf, size_t len, int& code) override {
    ++calls;
    Step s = sends.empty() ? Step{static_cast<long>(len)} : sends.front();
    if (!sends.empty()) sends.pop_front();
    if (s.n < 0) {
      code = s.code;
      return -1;
    }
    long n = std::min<long>(s.n, static_cast<long>(len));
    received.append(buf, static_cast<size_t>(n));
    return n;
  }
  base::Error errorFor(int code) override {
    return base::SysError("socket error " + std::to_string(code), code);
  }
  sys::Time now() override { return clock; }
  void sleep(sys::Duration d) override {
    sleeps.push_back(d);
    clock += d;
  }
};

TEST(SockPoll, ReadWaitsInIdleStepsUntilBytesArrive) {
  FakeSocket s;
  s.avail = {0, 0, 0, 5};
  s.recvs = {{5}};
  char buf[3];
  auto n = pollRead(s, sys::Time{}, buf, sizeof buf);
  ASSERT_TRUE(n) << n.error().Text();
  EXPECT_EQ(*n, 3u);  // no more than the buffer holds
  EXPECT_EQ(s.sleeps, (std::vector<sys::Duration>{20ms, 20ms, 20ms}));
}

TEST(SockPoll, DeadlineEndsTheWaitWithoutOverrun) {
  FakeSocket s;
  sys::Time start = s.clock;
  char buf[8];
  auto n = pollRead(s, start + 50ms, buf, sizeof buf);
  ASSERT_FALSE(n);
  EXPECT_TRUE(base::Is(n.error(), base::ErrDeadline()));
  EXPECT_EQ(n.error().Text(), "i/o timeout");
  EXPECT_EQ(s.sleeps, (std::vector<sys::Duration>{20ms, 20ms, 10ms}));
  EXPECT_EQ(s.clock, start + 50ms);

  // A deadline already past: one look, without waiting. What has come is
  // read (a door that did not have the processor for a while must not take
  // it for silence); with nothing there, the deadline error.
  FakeSocket past;
  auto p = pollRead(past, past.clock - 1ms, buf, sizeof buf);
  ASSERT_FALSE(p);
  EXPECT_TRUE(base::Is(p.error(), base::ErrDeadline()));
  EXPECT_TRUE(past.sleeps.empty());
  FakeSocket waiting;
  waiting.avail = {4};
  waiting.recvs = {{4}};
  auto w = pollRead(waiting, waiting.clock - 1ms, buf, sizeof buf);
  ASSERT_TRUE(w) << w.error().Text();
  EXPECT_EQ(*w, 4u);
  EXPECT_TRUE(waiting.sleeps.empty());
}

TEST(SockPoll, ReceiveErrorClasses) {
  struct Case {
    const char* what;
    FakeSocket::Step first;
    sys::Duration step;  // the sleep before the retry; zero: the read ends
    bool eof;
  } cases[] = {
      {"would block", {-1, kWouldBlock}, 10ms, false},
      {"interrupted", {-1, 10004}, 10ms, false},
      {"io pending", {-1, 997}, 10ms, false},
      {"socket time-out", {-1, kTimedOut}, 10ms, false},
      {"other error", {-1, kNoBufs}, 15ms, false},
      {"connection reset", {-1, kReset}, {}, true},
      {"aborted", {-1, 10053}, {}, true},
      {"not connected", {-1, 10057}, {}, true},
      {"not a socket", {-1, 10038}, {}, true},
      {"orderly close", {0}, {}, true},
  };
  for (const Case& c : cases) {
    FakeSocket s;
    s.avail = {4, 4};
    s.recvs = {c.first, {4}};
    char buf[8];
    auto n = pollRead(s, sys::Time{}, buf, sizeof buf);
    if (c.eof) {
      ASSERT_FALSE(n) << c.what;
      EXPECT_TRUE(base::Is(n.error(), base::ErrEOF())) << c.what << ": " << n.error().Text();
      EXPECT_TRUE(s.sleeps.empty()) << c.what;
    } else {
      ASSERT_TRUE(n) << c.what;
      EXPECT_EQ(*n, 4u) << c.what;
      EXPECT_EQ(s.sleeps, (std::vector<sys::Duration>{c.step})) << c.what;
    }
  }
}

TEST(SockPoll, GoneConnectionIsEndOfStream) {
  char buf[8];
  // A reset the socket reports as its pending error, before any receive.
  FakeSocket reset;
  reset.pending = kReset;
  auto n = pollRead(reset, sys::Time{}, buf, sizeof buf);
  ASSERT_FALSE(n);
  EXPECT_TRUE(base::Is(n.error(), base::ErrEOF()));

  // The caller closed in an orderly way: nothing to read, yet readable.
  FakeSocket closed;
  closed.readableEmpty = true;
  closed.recvs = {{0}};
  n = pollRead(closed, sys::Time{}, buf, sizeof buf);
  ASSERT_FALSE(n);
  EXPECT_TRUE(base::Is(n.error(), base::ErrEOF()));
  EXPECT_TRUE(closed.sleeps.empty());
}

TEST(SockPoll, WriteCompletesShortSends) {
  FakeSocket s;
  s.sends = {{3}, {-1, kWouldBlock}, {0}, {2}, {100}};
  size_t written = 0;
  auto st = pollWrite(s, sys::Time{}, "0123456789", &written);
  ASSERT_TRUE(st) << st.error().Text();
  EXPECT_EQ(written, 10u);
  EXPECT_EQ(s.received, "0123456789");
  EXPECT_EQ(s.sleeps, (std::vector<sys::Duration>{15ms, 15ms}));
}

TEST(SockPoll, WriteFailureReportsCountAndError) {
  FakeSocket s;
  s.sends = {{4}, {-1, kReset}};
  size_t written = 0;
  auto st = pollWrite(s, sys::Time{}, "0123456789", &written);
  ASSERT_FALSE(st);
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(st.error().Code(), kReset);
  EXPECT_EQ(st.error().Text(), "socket error 10054");

  // A write deadline that passes while the send buffer stays full.
  FakeSocket full;
  full.sends = {{2}, {-1, kWouldBlock}, {-1, kWouldBlock}, {-1, kWouldBlock}};
  st = pollWrite(full, full.clock + 20ms, "0123456789", &written);
  ASSERT_FALSE(st);
  EXPECT_TRUE(base::Is(st.error(), base::ErrDeadline()));
  EXPECT_EQ(written, 2u);
  EXPECT_EQ(full.sleeps, (std::vector<sys::Duration>{15ms, 5ms}));
}

}  // namespace
