// The sysop's log as a BBS gets it: the real door on a loopback socket with
// "log = brovex.log" in the node's brovex.ini, a caller's visit played from
// the caller's end, and the lines read back from the node directory.
#include <gtest/gtest.h>

#include <regex>

#include "base/text.h"
#include "support/doorscreen.h"
#include "support/fixture.h"
#include "support/tempdir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DoorScreen;
using testsupport::VtScreen;

// The events of the log, without the date and time; each line must start
// with them and the node.
std::vector<std::string> Events(const std::string& path) {
  std::vector<std::string> out;
  static const std::regex stamp(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d node 1 (.*)$)");
  for (const std::string& l : base::SplitLines(testsupport::ReadAll(path)).lines) {
    if (l.empty()) continue;
    std::smatch m;
    if (!std::regex_match(l, m, stamp)) {
      out.push_back("unstamped: " + l);
      continue;
    }
    out.push_back(m[1]);
  }
  return out;
}

void addArea(DoorScreen& d) {
  d.bbs.AddGroup({.num = 1, .name = "DOS"});
  d.bbs.AddArea({.num = 3, .name = "Utilities", .group = 1});
  for (std::string name : {"ARJ241.EXE", "PKZ204G.EXE", "LHA255.EXE"}) {
    d.bbs.AddFile(3, {.name = name, .size = 1000, .description = name + " packer"});
  }
  (void)fixture::WriteBytes(d.node + "/brovex.ini", "exit 4 \"@\"\nlog = brovex.log\n");
}

TEST(SysopLog, AVisitFromStartToQuit) {
  DoorScreen d;
  addArea(d);
  d.CallerIn(3);
  ASSERT_TRUE(d.Start());
  auto counters = [&](const std::string& c) {
    return d.WaitFor([&](const VtScreen&) { return d.Counters() == c; });
  };
  d.Send(" ");
  ASSERT_TRUE(counters("2/3 P1/1 T:1")) << d.Counters();
  d.Send("\x1b[A");
  ASSERT_TRUE(counters("1/3 P1/1 T:1")) << d.Counters();
  d.Send(" ");
  ASSERT_TRUE(counters("1/3 P1/1 T:0")) << d.Counters();
  d.Send("k");
  ASSERT_TRUE(d.WaitText("Keyword"));
  d.Send("pkz\r");
  ASSERT_TRUE(d.WaitText("Scope"));
  d.Send("a");
  ASSERT_TRUE(d.WaitText("Key pkz"));
  d.Send("v");
  ASSERT_TRUE(d.WaitText("exit status 4"));
  d.Send("q");
  d.Settle();
  d.Send("q");
  d.Settle();
  d.Send("q");
  ASSERT_EQ(d.door->Wait(10s), 0) << d.door->Stderr();

  std::vector<std::string> ev = Events(d.node + "/brovex.log");
  ASSERT_EQ(ev.size(), 6u) << testsupport::ReadAll(d.node + "/brovex.log");
  EXPECT_TRUE(ev[0].starts_with("start: caller Test Caller, area 3 \"Utilities\", link socket "))
      << ev[0];
  EXPECT_EQ(ev[1], "tag: ARJ241.EXE, area 3 \"Utilities\"");
  EXPECT_EQ(ev[2], "untag: ARJ241.EXE, area 3 \"Utilities\"");
  EXPECT_EQ(ev[3], "search: keyword \"pkz\", scope Area, 1 found");
  EXPECT_TRUE(ev[4].starts_with("view: exit 4 \"") &&
              ev[4].ends_with("PKZ204G.EXE\", exit status 4"))
      << ev[4];
  EXPECT_EQ(ev[5], "end: quit");
}

TEST(SysopLog, HangUpAndStartUpFailure) {
  {
    DoorScreen d;
    addArea(d);
    d.CallerIn(3);
    ASSERT_TRUE(d.Start());
    d.door->HangUp(false);
    ASSERT_EQ(d.door->Wait(10s), 0);
    std::vector<std::string> ev = Events(d.node + "/brovex.log");
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[1], "end: hang-up");
  }
  {
    // No EXITINFO.BBS and no USERS.BBS: the caller's area cannot be found.
    DoorScreen d;
    addArea(d);
    ASSERT_TRUE(d.bbs.Write());
    auto started = doorproc::Door::Start(d.opt);
    ASSERT_TRUE(started) << started.error().Text();
    d.door = std::move(*started);
    ASSERT_TRUE(d.door->WaitFor("Press a key", 10s)) << d.door->Stderr();
    (void)d.door->Send("x");
    ASSERT_EQ(d.door->Wait(10s), 1);
    EXPECT_EQ(Events(d.node + "/brovex.log"),
              std::vector<std::string>{
                  "end: error: could not read current file area from EXITINFO.BBS or USERS.BBS"});
  }
}

}  // namespace
