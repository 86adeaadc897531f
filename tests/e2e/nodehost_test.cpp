// The telnet demo: nodehost on the demo installation, callers connecting over
// loopback TCP as a telnet client would, the screen read back through the
// terminal emulator.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/demohost.h"
#include "support/doorproc.h"
#include "support/tempdir.h"
#include "support/vtscreen.h"

namespace {

using namespace std::chrono_literals;

// A telnet client's end of one connection.
class Client {
 public:
  explicit Client(int port) : fd_(doorproc::ConnectLoopback(port)) {}
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool Connected() const { return fd_ >= 0; }
  void Send(std::string_view s) { (void)::send(fd_, s.data(), s.size(), MSG_NOSIGNAL); }
  // Reads until pred holds for what arrived, the server closes, or timeout.
  bool ReadUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    while (!pred()) {
      if (closed_ || std::chrono::steady_clock::now() > end) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char buf[4096];
      ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
      if (n <= 0) {
        closed_ = true;
      } else {
        got_.append(buf, static_cast<size_t>(n));
        // The greeting's telnet options go to the client, not the screen.
        std::string_view fresh(buf, static_cast<size_t>(n));
        if (screenFed_ == 0 && fresh.starts_with("\xff\xfb\x01\xff\xfb\x03")) {
          fresh.remove_prefix(6);
        }
        screen.Feed(fresh);
        screenFed_ += static_cast<size_t>(n);
      }
    }
    return true;
  }
  bool WaitText(const std::string& utf8, std::chrono::milliseconds timeout = 5s) {
    return ReadUntil([&] { return screen.Contains(utf8); }, timeout);
  }
  bool WaitClosed(std::chrono::milliseconds timeout = 5s) {
    ReadUntil([] { return false; }, timeout);
    return closed_;
  }
  const std::string& Got() const { return got_; }
  testsupport::VtScreen screen;

 private:
  int fd_ = -1;
  bool closed_ = false;
  size_t screenFed_ = 0;
  std::string got_;
};

TEST(NodeHost, CallersOverTelnetGetANodeEach) {
  testsupport::TempDir t;
  auto started = testsupport::StartDemoHost(t);
  ASSERT_TRUE(started) << started.error().Text();
  const std::string& demo = started->demo;
  const int port = started->port;
  auto& h = *started->host;

  Client first(port);
  ASSERT_TRUE(first.Connected());
  // Character mode is asked for before the door draws anything.
  ASSERT_TRUE(first.ReadUntil([&] { return first.Got().size() >= 6; }, 5s));
  EXPECT_EQ(first.Got().substr(0, 6), "\xff\xfb\x01\xff\xfb\x03");
  ASSERT_TRUE(first.WaitText("Description")) << first.screen.Dump() << h.Out() << h.Err();
  // The caller's area from the demo's user file: Jane Caller is in area 1.
  EXPECT_TRUE(first.screen.Contains("MS-DOS Utilities")) << first.screen.Dump();

  // A second caller while the first is on gets the next node.
  Client second(port);
  ASSERT_TRUE(second.Connected());
  ASSERT_TRUE(second.WaitText("Description")) << second.screen.Dump() << h.Out() << h.Err();
  EXPECT_TRUE(h.WaitOut("node 2: caller 127.0.0.1:", 5s)) << h.Out();
  std::string drop2 = testsupport::ReadAll(demo + "/node2/door32.sys");
  EXPECT_TRUE(drop2.starts_with("2\r\n")) << drop2;
  EXPECT_NE(drop2.find("\r\nJane Caller\r\nJane\r\n"), std::string::npos) << drop2;
  EXPECT_TRUE(drop2.ends_with("\r\n2\r\n")) << drop2;

  // Quitting ends the door and, since the host kept no copy of the socket,
  // the connection.
  first.Send("q");
  EXPECT_TRUE(first.WaitClosed()) << first.screen.Dump();
  EXPECT_TRUE(h.WaitOut("node 1: door ended, exit 0", 5s)) << h.Out();

  // Node 1 is free again for the next caller.
  Client third(port);
  ASSERT_TRUE(third.WaitText("Description")) << h.Out() << h.Err();
  EXPECT_TRUE(h.WaitOut("node 1: caller 127.0.0.1:", 5s)) << h.Out();

  // Stopping the host ends the doors still running.
  EXPECT_EQ(h.Stop(SIGTERM, 10s), 0) << h.Out() << h.Err();
  EXPECT_TRUE(second.WaitClosed());
  EXPECT_TRUE(third.WaitClosed());
}

// -stdio starts the door as the Linux host does: handle -1 in door32.sys,
// the connection on the door's standard input and output.
TEST(NodeHost, TheLinuxHostsWay) {
  testsupport::TempDir t;
  auto started = testsupport::StartDemoHost(t, {"-stdio"});
  ASSERT_TRUE(started) << started.error().Text();
  auto& h = *started->host;
  Client c(started->port);
  ASSERT_TRUE(c.Connected());
  ASSERT_TRUE(c.WaitText("Description")) << c.screen.Dump() << h.Out() << h.Err();
  std::string drop = testsupport::ReadAll(started->demo + "/node1/door32.sys");
  EXPECT_TRUE(drop.starts_with("2\r\n-1\r\n")) << drop;
  c.Send("q");
  EXPECT_TRUE(c.WaitClosed()) << c.screen.Dump();
  EXPECT_TRUE(h.WaitOut("node 1: door ended, exit 0", 5s)) << h.Out();
  EXPECT_EQ(h.Stop(SIGTERM, 10s), 0) << h.Out() << h.Err();
}

}  // namespace
