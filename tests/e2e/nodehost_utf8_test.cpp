// The telnet demo for a plain telnet in a UTF-8 terminal: nodehost -utf8
// relays the door's CP437 as UTF-8, and the caller's keys and hang-up reach
// the door through the relay.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "base/cp437.h"
#include "support/demohost.h"
#include "support/doorproc.h"
#include "support/tempdir.h"
#include "support/vtscreen.h"

namespace {

using namespace std::chrono_literals;

constexpr std::string_view kCharacterMode = "\xff\xfb\x01\xff\xfb\x03";

// Reads into got until it holds text or the other end closes; false on
// timeout or close without text.
bool ReadUntil(int fd, std::string& got, std::string_view text, std::chrono::milliseconds t) {
  auto end = std::chrono::steady_clock::now() + t;
  while (got.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() > end) return false;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 20) <= 0) continue;
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return false;
    got.append(buf, static_cast<size_t>(n));
  }
  return true;
}

bool ValidUTF8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    if (base::DecodeUTF8(s, i) == U'\uFFFD') return false;
  }
  return true;
}

TEST(NodeHostUtf8, PlainTelnetInAUtf8Terminal) {
  testsupport::TempDir t;
  auto started = testsupport::StartDemoHost(t, {"-utf8"});
  ASSERT_TRUE(started) << started.error().Text();
  const int port = started->port;
  auto& h = *started->host;

  int fd = doorproc::ConnectLoopback(port);
  ASSERT_GE(fd, 0);
  std::string got;
  ASSERT_TRUE(ReadUntil(fd, got, "Description", 10s)) << got << h.Out() << h.Err();
  // The telnet greeting comes first and unchanged; everything after it is
  // UTF-8, the frame's corner as U+250C.
  ASSERT_TRUE(got.starts_with(kCharacterMode));
  std::string screenBytes = got.substr(kCharacterMode.size());
  ReadUntil(fd, screenBytes, "\x01never", 300ms);  // the rest of the frame
  EXPECT_TRUE(ValidUTF8(screenBytes));
  EXPECT_NE(screenBytes.find("\u250C"), std::string::npos);
  // Read back as the caller's terminal shows it: the whole frame as drawn.
  testsupport::VtScreen screen;
  screen.Feed(base::stringToCP437(screenBytes));
  EXPECT_EQ(screen.At(1, 1).ch, "\u250C");
  EXPECT_EQ(screen.At(23, 78).ch, "\u2518");
  EXPECT_TRUE(screen.Contains("MS-DOS Utilities")) << screen.Dump();

  // Keys reach the door through the relay; quitting ends the connection.
  (void)::send(fd, "q", 1, MSG_NOSIGNAL);
  char c;
  pollfd p{fd, POLLIN, 0};
  bool closed = false;
  while (!closed && ::poll(&p, 1, 5000) > 0) closed = ::recv(fd, &c, 1, 0) <= 0;
  EXPECT_TRUE(closed);
  EXPECT_TRUE(h.WaitOut("node 1: door ended, exit 0", 5s)) << h.Out();
  ::close(fd);

  // A caller hanging up ends the door behind the relay.
  fd = doorproc::ConnectLoopback(port);
  got.clear();
  ASSERT_TRUE(ReadUntil(fd, got, "Description", 10s)) << h.Out() << h.Err();
  ::close(fd);
  auto ended = [&] {
    size_t n = 0;
    for (size_t at = 0; (at = h.Out().find("door ended, exit 0", at)) != std::string::npos; ++at) {
      ++n;
    }
    return n;
  };
  for (int i = 0; i < 250 && ended() < 2; ++i) h.WaitOut("\x01never", 20ms);
  EXPECT_EQ(ended(), 2u) << h.Out();
  EXPECT_EQ(h.Stop(SIGTERM, 10s), 0) << h.Out() << h.Err();
}

}  // namespace
