// The door started the way the real host starts it. On Linux the host runs
// under a telnet daemon: door32.sys says comm type 2 with handle -1, and
// the caller's connection is the door's standard input and output. The
// door must then pass its CP437 bytes through untouched whatever locale the
// environment names, take keys in raw mode where that is a terminal, and
// end with 0 when the caller hangs up. On its own socket it doubles every
// byte 255, as telnet requires.
#include <gtest/gtest.h>

#include <chrono>

#include "support/doorscreen.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DoorScreen;

// "a", a no-break space, "b": as the screen shows it, as CP437, and as
// telnet sends it.
const std::string kShown = "a\u00a0b";
const std::string kByte = std::string("a\xff") + "b";
const std::string kDoubled = std::string("a\xff\xff") + "b";

void install(DoorScreen& d) {
  d.bbs.AddGroup({.num = 1, .name = "DOS"});
  d.bbs.AddArea({.num = 3, .name = "Utilities", .group = 1});
  d.bbs.AddFile(3, {.name = "CAFE.ZIP", .size = 100, .description = "Caf\u00e9 au lait"});
  d.bbs.AddFile(3, {.name = "NBSP.ZIP", .size = 200, .description = "a\u00a0b"});  // 0xFF
  d.CallerIn(3);
}

// The caller's connection on stdin/stdout, in a UTF-8 locale: the frame's
// box characters and the description's CP437 letters arrive as single
// CP437 bytes, never as UTF-8, and a hang-up ends the door with 0.
TEST(HostLink, CallerOnStandardIOGetsCP437Unchanged) {
  DoorScreen d;
  install(d);
  d.opt.link = doorproc::Link::Stdio;
  d.opt.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8", "LC_CTYPE=C.UTF-8"};
  ASSERT_TRUE(d.Start());
  EXPECT_TRUE(d.WaitText("Caf\xC3\xA9 au lait")) << d.screen.Dump();
  const std::string& raw = d.door->Received();
  EXPECT_NE(raw.find("Caf\x82 au lait"), std::string::npos);
  EXPECT_NE(raw.find('\xc4'), std::string::npos) << "no CP437 box line";
  // Box lines in UTF-8 (U+2500 on) would start E2 94 or E2 95.
  EXPECT_EQ(raw.find("\xe2\x94"), std::string::npos) << "UTF-8 reached the caller";
  // No telnet doubling here: the daemon does that.
  d.Send("\x1b[B");
  EXPECT_TRUE(d.WaitText(kShown));
  EXPECT_EQ(d.door->Received().find("\xff\xff"), std::string::npos);
  d.door->HangUp(false);
  EXPECT_EQ(d.door->Wait(5s), 0) << d.door->Stderr();
}

// The same from a pseudo-terminal, as a telnet daemon gives it: raw mode,
// so a single key acts without Enter, and Q ends the door with 0.
TEST(HostLink, CallerOnATerminalInRawMode) {
  DoorScreen d;
  install(d);
  d.opt.link = doorproc::Link::Terminal;
  d.opt.drop.handle = -1;
  d.opt.env = {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
  ASSERT_TRUE(d.Start());
  EXPECT_NE(d.door->Received().find("Caf\x82 au lait"), std::string::npos);
  d.Send("\x1b[B");  // no Enter follows
  EXPECT_TRUE(d.WaitText(kShown)) << d.screen.Dump();
  // The daemon's pseudo-terminal goes away with the caller.
  d.door->HangUp(false);
  EXPECT_EQ(d.door->Wait(5s), 0) << d.door->Stderr();
}

// A description holding 0xFF: on the socket it goes out as 255 255, and the
// caller's telnet client shows one character.
TEST(HostLink, SocketDoublesByte255) {
  DoorScreen d;
  install(d);
  ASSERT_TRUE(d.Start());
  d.Send("\x1b[B");
  EXPECT_TRUE(d.WaitText(kShown)) << d.screen.Dump();
  EXPECT_NE(d.door->Received().find(kDoubled), std::string::npos);
  EXPECT_EQ(d.door->Received().find(kByte), std::string::npos);
  EXPECT_FALSE(d.screen.Contains(kShown.substr(0, 3) + kShown.substr(1)));
}

}  // namespace
