// A caller whose terminal stops reading (a frozen client, a suspended
// telnet) while the door still has screens to send: the door must not sit
// in a write for ever, holding the node. The caller's time and the idle
// limit hold whatever the door is doing. The door runs under libfaketime
// at a thousand times the speed of the clock, so its minutes pass in
// milliseconds and the test waits for nothing real.
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/doorscreen.h"
#include "support/fastclock.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DoorScreen;

std::string lastLogEvent(const DoorScreen& d) {
  return testsupport::LastLogEvent(d.node + "/door.log");
}

TEST(StalledCaller, TheDoorEndsAtTheNearerLimit) {
  ASSERT_TRUE(testsupport::FastClockAvailable()) << "scripts/install-deps.sh installs faketime";
  struct Case {
    const char* name;
    doorproc::Link link;
    int timeLeft;        // minutes
    const char* logged;  // the end line
  } cases[] = {
      {"socket, the caller's time first", doorproc::Link::Socket, 20, "end: time limit"},
      {"socket, the idle limit first", doorproc::Link::Socket, 0, "end: hang-up"},
      {"standard input/output, the caller's time first", doorproc::Link::Stdio, 20,
       "end: time limit"},
      {"standard input/output, the idle limit first", doorproc::Link::Stdio, 0, "end: hang-up"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorScreen d;
    d.bbs.AddArea({.num = 1, .name = "Docs"});
    for (int i = 0; i < 40; ++i) {
      d.bbs.AddFile(1, {.name = "FILE" + std::to_string(i) + ".ZIP",
                        .size = 100,
                        .description = std::string(400, 'a' + static_cast<char>(i % 26))});
    }
    d.CallerIn(1);
    (void)fixture::WriteBytes(d.node + "/brovex.ini", "view @\nlog = door.log\n");
    d.opt.link = c.link;
    d.opt.drop.timeLeft = c.timeLeft;
    d.opt.callerRcvBuf = 2048;
    d.opt.doorSndBuf = 4096;
    d.opt.env = testsupport::FastClockEnv(1000);
    ASSERT_TRUE(d.Start());
    // Whole screens asked for again and again, a fake second or two apart
    // so that each is sent, and none of them read: the caller's buffers and
    // then the door's fill up, and a write waits for room.
    for (int i = 0; i < 500 && d.door->Running(); ++i) {
      (void)d.door->Send("\x0c");
      std::this_thread::sleep_for(2ms);
    }
    auto end = std::chrono::steady_clock::now() + 30s;
    while (d.door->Running() && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_FALSE(d.door->Running()) << "the door still waits for a caller who does not read";
    // The door was writing, not waiting for keys: its output fills what
    // the caller never read.
    int unread = 0;
    ASSERT_EQ(::ioctl(d.door->CallerFd(), FIONREAD, &unread), 0);
    EXPECT_GE(unread, 2000);
    EXPECT_EQ(d.door->Wait(5s), 0) << d.door->Stderr();
    EXPECT_EQ(lastLogEvent(d), c.logged);
  }
}

}  // namespace
