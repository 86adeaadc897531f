// The real door started as EleBBS starts it, failing after the caller's
// link is open: the caller sees the failure screen and the door waits for
// a key before it ends with exit code 1.
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/doorproc.h"
#include "support/tempdir.h"

using namespace std::chrono_literals;
using doorproc::Door;
using doorproc::Link;

namespace {

const std::string kScreen =
    "\r\ncould not read current file area from EXITINFO.BBS or USERS.BBS\r\n"
    "Press a key to return...\r\n";

// A node directory and an empty BBS directory: no file area can be found.
struct Install {
  testsupport::TempDir dir;
  std::string node = dir.Mkdir("node1"), bbs = dir.Mkdir("bbs");
  doorproc::Options options(Link link) const {
    doorproc::Options o;
    o.nodeDir = node;
    o.args = {"-sys=" + bbs};
    o.link = link;
    o.env = {"LANG=C"};
    if (link == Link::Terminal) o.drop.commType = 0;
    return o;
  }
};

// The screen is up and the door still waits a while later: it waits for
// the caller, however long that takes.
void expectWaitingScreen(Door& door) {
  ASSERT_TRUE(door.WaitFor(kScreen, 10s)) << door.Received() << door.Stderr();
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(door.Running());
}

TEST(StartupFailure, OnTheCallersSocketAKeyEndsIt) {
  for (bool ws : {false, true}) {
    Install inst;
    auto opt = inst.options(Link::Socket);
    if (ws) opt.args.push_back("-ws");
    auto d = Door::Start(opt);
    ASSERT_TRUE(d) << d.error().Text();
    Door& door = **d;
    expectWaitingScreen(door);
    ASSERT_TRUE(door.Send("x"));
    EXPECT_EQ(door.Wait(10s), 1) << "ws=" << ws;
    EXPECT_EQ(door.Received(), kScreen) << "ws=" << ws;
    EXPECT_EQ(door.Stderr(), "") << "ws=" << ws;
  }
}

TEST(StartupFailure, OnTheCallersSocketAHangUpEndsIt) {
  for (bool reset : {false, true}) {
    Install inst;
    auto d = Door::Start(inst.options(Link::Socket));
    ASSERT_TRUE(d) << d.error().Text();
    Door& door = **d;
    expectWaitingScreen(door);
    door.HangUp(reset);
    EXPECT_EQ(door.Wait(10s), 1) << "reset=" << reset;
  }
}

TEST(StartupFailure, OnTheLocalConsole) {
  // door32.sys with comm type 0: the failure goes to the console, which is
  // in raw mode while the door waits and as it was once the door has gone.
  Install inst;
  auto d = Door::Start(inst.options(Link::Terminal));
  ASSERT_TRUE(d) << d.error().Text();
  Door& door = **d;
  struct termios before;
  ASSERT_EQ(::tcgetattr(door.CallerFd(), &before), 0);
  expectWaitingScreen(door);
  struct termios during;
  ASSERT_EQ(::tcgetattr(door.CallerFd(), &during), 0);
  EXPECT_EQ(during.c_lflag & (ECHO | ICANON | ISIG), 0u);
  // Ctrl-C is a key here, not a signal that kills the door.
  ASSERT_TRUE(door.Send("\x03"));
  EXPECT_EQ(door.Wait(10s), 1);
  EXPECT_EQ(door.Received(), kScreen);
  struct termios after;
  ASSERT_EQ(::tcgetattr(door.CallerFd(), &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST(StartupFailure, NoDropFileGoesToStandardError) {
  Install inst;
  auto opt = inst.options(Link::Socket);
  opt.writeDrop = false;
  auto d = Door::Start(opt);
  ASSERT_TRUE(d) << d.error().Text();
  Door& door = **d;
  EXPECT_EQ(door.Wait(10s), 1);
  EXPECT_EQ(door.Stderr(), "door32.sys: door32.sys not found in current directory\n");
  EXPECT_EQ(door.Received(), "");
}

}  // namespace
