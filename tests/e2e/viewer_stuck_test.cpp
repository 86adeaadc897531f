// A viewer that does not end, through the real door: a script that sleeps
// stands in for it, and writes its own and its background child's process
// ids so the test can see that the door ended the whole group. The caller
// cancels it, hangs up on it, or waits out brovex.ini's viewtime; the BBS
// tells the door itself to stop.
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "support/doorscreen.h"
#include "support/fastclock.h"
#include "support/proc.h"
#include "support/tempdir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DoorScreen;

// The viewer's shell and its background sleep, each noting its process id;
// the "#" keeps the file's path out of the script.
const std::string kStuck =
    "echo started; echo $$ > viewer.pid; sleep 600 & echo $! > sleep.pid; wait #@";

void setup(DoorScreen& d, const std::string& ini) {
  d.bbs.AddArea({.num = 1, .name = "Docs"});
  d.bbs.AddFile(1, {.name = "README.TXT", .size = 5, .description = "Read me"});
  d.CallerIn(1);
  (void)fixture::WriteBytes(d.node + "/brovex.ini", ini);
}

int readPid(const std::string& path) {
  for (int i = 0; i < 500; ++i) {
    std::ifstream f(path);
    int pid = 0;
    if (f >> pid && pid > 0) return pid;
    std::this_thread::sleep_for(10ms);
  }
  return -1;
}

// The viewer's two processes, once the door shows it is waiting for them.
std::vector<int> startStuck(DoorScreen& d) {
  d.Send("v");
  EXPECT_TRUE(d.WaitText("Viewing... Esc cancels")) << d.screen.Dump();
  std::vector<int> pids = {readPid(d.node + "/viewer.pid"), readPid(d.node + "/sleep.pid")};
  for (int p : pids) EXPECT_GT(p, 0);
  return pids;
}

// The log's last line without its date, time and node.
std::string lastLogEvent(const DoorScreen& d) {
  return testsupport::LastLogEvent(d.node + "/door.log");
}

::testing::AssertionResult allGone(const std::vector<int>& pids) {
  auto end = std::chrono::steady_clock::now() + 5s;
  for (int p : pids) {
    while (!testsupport::ProcessGone(p)) {
      if (std::chrono::steady_clock::now() > end) {
        ::kill(p, SIGKILL);
        return ::testing::AssertionFailure() << "process " << p << " still runs";
      }
      std::this_thread::sleep_for(10ms);
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(StuckViewer, EscOrCtrlCCancelsIt) {
  for (const char* key : {"\x1b", "\x03"}) {
    SCOPED_TRACE(key[0] == 3 ? "Ctrl-C" : "Esc");
    DoorScreen d;
    setup(d, kStuck + "\n");
    ASSERT_TRUE(d.Start());
    std::vector<int> pids = startStuck(d);
    d.Send(key);
    ASSERT_TRUE(d.WaitText("View cancelled")) << d.screen.Dump();
    EXPECT_TRUE(allGone(pids));
    // The browser answers keys again.
    ASSERT_TRUE(d.WaitText("Description"));
    d.Send("q");
    EXPECT_EQ(d.door->Wait(10s), 0);
  }
}

TEST(StuckViewer, HangUpEndsItAndTheDoor) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "orderly close");
    DoorScreen d;
    setup(d, kStuck + "\nlog = door.log\n");
    ASSERT_TRUE(d.Start());
    std::vector<int> pids = startStuck(d);
    d.door->HangUp(reset);
    EXPECT_EQ(d.door->Wait(10s), 0) << d.door->Stderr();
    EXPECT_TRUE(allGone(pids));
    EXPECT_EQ(lastLogEvent(d), "end: hang-up");
  }
}

TEST(StuckViewer, ViewTimeStopsItAndPagesWhatCame) {
  DoorScreen d;
  setup(d, kStuck + "\nviewtime = 1\n");
  ASSERT_TRUE(d.Start());
  std::vector<int> pids = startStuck(d);
  ASSERT_TRUE(d.WaitText("(stopped after 1 s)")) << d.screen.Dump();
  EXPECT_TRUE(allGone(pids));
  EXPECT_EQ(d.screen.Text(2, 1, 7), "started");
  EXPECT_EQ(d.screen.Text(3, 1, 19), "(stopped after 1 s)");
  EXPECT_TRUE(d.screen.Contains(" Pg 1/1 "));
  EXPECT_FALSE(d.screen.Contains("View failed"));
  d.Send("q");
  ASSERT_TRUE(d.WaitText("Description"));
}

// viewtime = 0 lets a viewer run as long as it likes, but not past the
// caller's time. The door runs on a clock 300 times as fast, so the
// caller's ten minutes pass in two seconds: time enough to start the
// viewer on a loaded machine.
TEST(StuckViewer, TheCallersTimeEndsIt) {
  ASSERT_TRUE(testsupport::FastClockAvailable()) << "scripts/install-deps.sh installs faketime";
  DoorScreen d;
  setup(d, kStuck + "\nviewtime = 0\nlog = door.log\n");
  d.opt.drop.timeLeft = 10;
  d.opt.env = testsupport::FastClockEnv(300);
  ASSERT_TRUE(d.Start());
  std::vector<int> pids = startStuck(d);
  EXPECT_EQ(d.door->Wait(20s), 0) << d.door->Stderr();
  EXPECT_TRUE(allGone(pids));
  EXPECT_EQ(lastLogEvent(d), "end: time limit");
}

TEST(StuckViewer, StopSignalEndsItFirst) {
  struct Case {
    int sig;
    int exitCode;
    const char* logged;
  } cases[] = {{SIGTERM, 128 + SIGTERM, "end: signal TERM"},
               {SIGINT, 128 + SIGINT, "end: signal INT"},
               {SIGHUP, 0, "end: hang-up"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(strsignal(c.sig));
    DoorScreen d;
    setup(d, kStuck + "\nlog = door.log\n");
    ASSERT_TRUE(d.Start());
    std::vector<int> pids = startStuck(d);
    d.TakeNew();
    ASSERT_EQ(::kill(d.door->Pid(), c.sig), 0);
    EXPECT_EQ(d.door->Wait(10s), c.exitCode) << d.door->Stderr();
    EXPECT_TRUE(allGone(pids));
    EXPECT_EQ(lastLogEvent(d), c.logged);
    if (c.sig != SIGHUP) {
      d.Settle(50ms);
      EXPECT_NE(d.TakeNew().find("\x1b[?25h"), std::string::npos) << "cursor not given back";
    }
  }
}

TEST(StuckViewer, StopSignalGivesTheConsoleItsModeBack) {
  DoorScreen d;
  setup(d, kStuck + "\n");
  d.opt.link = doorproc::Link::Terminal;
  d.opt.args = {"-local"};
  d.opt.env = {"LC_ALL=C"};  // the frame as CP437, as the screen reader takes it
  ASSERT_TRUE(d.Start());
  struct termios t;
  ASSERT_EQ(::tcgetattr(d.door->CallerFd(), &t), 0);
  EXPECT_EQ(t.c_lflag & ICANON, 0u) << "not in raw mode while browsing";
  std::vector<int> pids = startStuck(d);
  ASSERT_EQ(::kill(d.door->Pid(), SIGTERM), 0);
  EXPECT_EQ(d.door->Wait(10s), 128 + SIGTERM);
  EXPECT_TRUE(allGone(pids));
  ASSERT_EQ(::tcgetattr(d.door->CallerFd(), &t), 0);
  EXPECT_NE(t.c_lflag & ICANON, 0u);
  EXPECT_NE(t.c_lflag & ECHO, 0u);
}

// A viewer that cuts a child loose from its group (setsid) still takes it
// along when it ends, is cancelled, or is ended by a stop signal.
TEST(StuckViewer, DetachedChildrenEndWithTheViewer) {
  const std::string detach = "setsid sleep 600 >/dev/null 2>&1 & echo $! > loose.pid; ";
  struct Case {
    const char* name;
    std::string viewer;
    std::function<void(DoorScreen&)> end;
  } cases[] = {
      {"the viewer ends", detach + "echo started #@",
       [](DoorScreen& d) { EXPECT_TRUE(d.WaitText("started")) << d.screen.Dump(); }},
      {"the caller cancels", detach + "echo started; sleep 600 #@",
       [](DoorScreen& d) {
         EXPECT_TRUE(d.WaitText("Viewing... Esc cancels")) << d.screen.Dump();
         d.Send("\x1b");
         EXPECT_TRUE(d.WaitText("View cancelled")) << d.screen.Dump();
       }},
      {"the BBS stops the door", detach + "echo started; sleep 600 #@",
       [](DoorScreen& d) {
         EXPECT_TRUE(d.WaitText("Viewing... Esc cancels")) << d.screen.Dump();
         (void)readPid(d.node + "/loose.pid");
         ASSERT_EQ(::kill(d.door->Pid(), SIGTERM), 0);
         EXPECT_EQ(d.door->Wait(10s), 128 + SIGTERM);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorScreen d;
    setup(d, c.viewer + "\n");
    ASSERT_TRUE(d.Start());
    d.Send("v");
    c.end(d);
    int loose = readPid(d.node + "/loose.pid");
    ASSERT_GT(loose, 0);
    EXPECT_TRUE(allGone({loose}));
  }
}

}  // namespace
