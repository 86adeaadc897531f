// New files since the caller's last call (S, -new), the caller's marks
// across visits, and the area list (A), through the real door.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "elebbs/marks.h"
#include "support/dates.h"
#include "support/doorscreen.h"
#include "support/fastclock.h"
#include "support/fixture_users.h"
#include "sys/localtime.h"

namespace {

using testsupport::DaysAgo;
using testsupport::DoorScreen;
using testsupport::VtScreen;

constexpr std::string_view kEsc = "\x1b";
constexpr std::string_view kDown = "\x1b[B";

// "MM-DD-YY" of the day some days ago, as the user record keeps the last call.
std::string lastCallDaysAgo(int days) {
  sys::CivilTime c = sys::Local(sys::Now() - std::chrono::hours(24 * days));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", c.month, c.day, c.year % 100);
  return buf;
}

// The caller in area `area`, last called `days` ago ("" for a record without
// a last call).
void callerIn(DoorScreen& d, uint16_t area, const std::string& lastDate) {
  testsupport::UserFields u;
  u.name = d.opt.drop.realName;
  u.handle = d.opt.drop.alias;
  u.fileArea = area;
  u.lastDate = lastDate;
  ASSERT_TRUE(fixture::WriteBytes(d.node + "/EXITINFO.BBS", testsupport::ExitInfo(u)));
}

void addFile(DoorScreen& d, uint16_t area, const std::string& name, uint32_t uploaded) {
  // The file date is years back: the upload date alone makes a file new.
  d.bbs.AddFile(area, {.name = name,
                       .size = 1000,
                       .uploadDate = uploaded,
                       .fileDate = DaysAgo(3000),
                       .description = "About " + name});
}

// Group 1 "Utilities": areas 3 and 4 in the new-files scan, 5 not; group 2
// "Games": area 6 in it. The caller, in area 5, last called three days ago.
void fourAreas(DoorScreen& d) {
  d.bbs.AddGroup({.num = 1, .name = "Utilities"});
  d.bbs.AddGroup({.num = 2, .name = "Games"});
  d.bbs.AddArea({.num = 3, .name = "Archivers", .attrib = 0x01, .group = 1});
  d.bbs.AddArea({.num = 4, .name = "Editors", .attrib = 0x01, .group = 1});
  d.bbs.AddArea({.num = 5, .name = "Uploads", .group = 1});
  d.bbs.AddArea({.num = 6, .name = "Doors", .attrib = 0x01, .group = 2});
  addFile(d, 3, "NEW3.ZIP", DaysAgo(2));
  addFile(d, 3, "OLD3.ZIP", DaysAgo(10));
  addFile(d, 4, "NEW4.ZIP", DaysAgo(1));
  addFile(d, 5, "NEW5.ZIP", DaysAgo(1));
  addFile(d, 5, "OLD5.ZIP", DaysAgo(30));
  addFile(d, 6, "NEW6.ZIP", DaysAgo(0));
  callerIn(d, 5, lastCallDaysAgo(3));
}

bool listed(const VtScreen& s, std::string_view name) {
  for (int r = 2; r <= 22; ++r) {
    if (s.Text(r, 2, 31).find(name) != std::string::npos) return true;
  }
  return false;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(NewFiles, EachScopeAndTheMarksOfTheVisit) {
  DoorScreen d;
  fourAreas(d);
  ASSERT_TRUE(d.Start());
  const std::string since = "New since " + lastCallDaysAgo(3);

  // All groups: the areas in the new-files scan, by upload date.
  d.Send("S");
  ASSERT_TRUE(d.WaitText("Scope:"));
  d.Send("L");
  ASSERT_TRUE(d.WaitText(since + " / All (3)")) << d.screen.Dump();
  EXPECT_TRUE(listed(d.screen, "NEW3.ZIP"));
  EXPECT_TRUE(listed(d.screen, "NEW4.ZIP"));
  EXPECT_TRUE(listed(d.screen, "NEW6.ZIP"));
  EXPECT_FALSE(listed(d.screen, "NEW5.ZIP"));  // area 5 is not in the scan
  EXPECT_FALSE(listed(d.screen, "OLD3.ZIP"));
  d.Send(kEsc);
  ASSERT_TRUE(d.WaitText("Utilities / Uploads"));

  // The caller's own area whatever its setting.
  d.Send("SA");
  ASSERT_TRUE(d.WaitText(since + " / Area (1)")) << d.screen.Dump();
  EXPECT_TRUE(listed(d.screen, "NEW5.ZIP"));
  d.Send("Q");
  ASSERT_TRUE(d.WaitText("OLD5.ZIP"));

  // Everything of the group has been shown this visit.
  d.Send("SG");
  ASSERT_TRUE(d.WaitText("No new files since your last call")) << d.screen.Dump();

  d.Send("Q");
  EXPECT_EQ(d.door->Wait(std::chrono::seconds(10)), 0);
  // One caller's marks, by user record number, written when the door ended.
  std::string marks = readFile(d.tmp.Join("bbs/brovex.mrk/1/node1.mrk"));
  EXPECT_EQ(marks.rfind("brovex marks 1\r\n", 0), 0u) << marks;
  for (std::string_view area : {"\n3 ", "\n4 ", "\n5 ", "\n6 "}) {
    EXPECT_NE(marks.find(area), std::string::npos) << area << " in " << marks;
  }
}

TEST(NewFiles, NoKnownLastCallIsTheLastSevenDays) {
  DoorScreen d;
  fourAreas(d);
  d.bbs.files[5][1].uploadDate = DaysAgo(8);
  addFile(d, 5, "WEEK5.ZIP", DaysAgo(6));
  callerIn(d, 5, "13-45-2x");
  ASSERT_TRUE(d.Start());
  d.Send("SA");
  // At 80 columns the words give way to the scope and count.
  ASSERT_TRUE(d.WaitText(" New 7 days / Area (2) ")) << d.screen.Dump();
  EXPECT_EQ(d.Counters(), "1/2 P1/1 T:0");
  EXPECT_TRUE(listed(d.screen, "WEEK5.ZIP"));
  EXPECT_FALSE(listed(d.screen, "OLD5.ZIP"));
}

// 30 new files in one area; the caller reads the first page and leaves.
// base: the oldest upload; a test of two visits gives both the same, or a
// second passing between them would move every upload past the marks.
void longArea(DoorScreen& d, uint32_t base = DaysAgo(2), int files = 30) {
  d.bbs.AddArea({.num = 3, .name = "Archivers", .attrib = 0x01});
  // Stored newest first: the listing puts them oldest first.
  for (int i = files - 1; i >= 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "FILE%02d.ZIP", i);
    addFile(d, 3, name, base + static_cast<uint32_t>(i) * 60);
  }
  callerIn(d, 3, lastCallDaysAgo(2));
}

TEST(NewFiles, ACallerWhoSawPageOneGetsTheRestNextTime) {
  const uint32_t base = DaysAgo(2);
  std::string marks;
  {
    DoorScreen d;
    longArea(d, base);
    ASSERT_TRUE(d.Start());
    d.Send("SA");
    ASSERT_TRUE(d.WaitText("/ Area (3")) << d.screen.Dump();
    EXPECT_EQ(d.screen.Text(2, 4, 13), "FILE00.ZIP");
    EXPECT_EQ(d.Counters(), "1/30 P1/2 T:0");
    // A hang-up ends the visit; the marks are still written.
    d.door->HangUp(false);
    EXPECT_EQ(d.door->Wait(std::chrono::seconds(10)), 0);
    marks = readFile(d.tmp.Join("bbs/brovex.mrk/1/node1.mrk"));
    ASSERT_FALSE(marks.empty());
  }
  DoorScreen d;
  longArea(d, base);
  ASSERT_TRUE(fixture::WriteBytes(d.tmp.Join("bbs/brovex.mrk/1/node1.mrk"), marks));
  ASSERT_TRUE(d.Start());
  d.Send("SA");
  ASSERT_TRUE(d.WaitText("/ Area (9)")) << d.screen.Dump();
  EXPECT_EQ(d.Counters(), "1/9 P1/1 T:0");
  EXPECT_EQ(d.screen.Text(2, 4, 13), "FILE21.ZIP");
  // This visit has shown them all: nothing is left.
  d.Send("QSA");
  ASSERT_TRUE(d.WaitText("No new files since your last call")) << d.screen.Dump();
}

// Upload dates of the day alone (a DOS date), 15 files two days ago and
// 15 yesterday: page 1 ends inside yesterday's files. Yesterday's files
// all stay new; the older day, read whole, does not.
TEST(NewFiles, APageEndingInsideADayKeepsThatDayNew) {
  sys::CivilTime two = sys::Local(sys::Now() - std::chrono::hours(48));
  sys::CivilTime one = sys::Local(sys::Now() - std::chrono::hours(24));
  auto install = [&](DoorScreen& d) {
    d.bbs.AddArea({.num = 3, .name = "Archivers", .attrib = 0x01});
    for (int i = 0; i < 30; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "DAY%02d.ZIP", i);
      const sys::CivilTime& c = i < 15 ? two : one;
      addFile(d, 3, name, testsupport::DosDate(c.year, c.month, c.day));
    }
    callerIn(d, 3, lastCallDaysAgo(3));
  };
  std::string marks;
  {
    DoorScreen d;
    install(d);
    ASSERT_TRUE(d.Start());
    d.Send("SA");
    ASSERT_TRUE(d.WaitText("/ Area (3")) << d.screen.Dump();
    EXPECT_EQ(d.Counters(), "1/30 P1/2 T:0");
    d.Send("Q");
    ASSERT_TRUE(d.WaitText("DAY00.ZIP"));
    d.Send("Q");
    EXPECT_EQ(d.door->Wait(std::chrono::seconds(10)), 0);
    marks = readFile(d.tmp.Join("bbs/brovex.mrk/1/node1.mrk"));
  }
  DoorScreen d;
  install(d);
  ASSERT_TRUE(fixture::WriteBytes(d.tmp.Join("bbs/brovex.mrk/1/node1.mrk"), marks));
  ASSERT_TRUE(d.Start());
  d.Send("SA");
  ASSERT_TRUE(d.WaitText("/ Area (1")) << d.screen.Dump();
  EXPECT_EQ(d.Counters(), "1/15 P1/1 T:0");
  EXPECT_EQ(d.screen.Text(2, 4, 12), "DAY15.ZIP");
}

// The marks are written however the visit ends: here at the caller's time
// and at the idle limit, the door's minutes run fast under libfaketime.
TEST(NewFiles, MarksAreWrittenAtTheTimeAndIdleLimits) {
  ASSERT_TRUE(testsupport::FastClockAvailable()) << "scripts/install-deps.sh installs faketime";
  struct Case {
    int timeLeft;
    const char* end;
  } cases[] = {{10, "end: time limit"}, {0, "end: idle limit"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    DoorScreen d;
    fourAreas(d);
    ASSERT_TRUE(fixture::WriteBytes(d.node + "/brovex.ini", "log = door.log\r\n"));
    d.opt.drop.timeLeft = c.timeLeft;
    d.opt.env = testsupport::FastClockEnv(1000);
    ASSERT_TRUE(d.Start());
    d.Send("SA");
    EXPECT_EQ(d.door->Wait(std::chrono::seconds(30)), 0);
    std::string log = readFile(d.node + "/door.log");
    EXPECT_NE(log.find(c.end), std::string::npos) << log;
    EXPECT_NE(log.find("search: new files"), std::string::npos) << log;
    std::string marks = readFile(d.tmp.Join("bbs/brovex.mrk/1/node1.mrk"));
    EXPECT_NE(marks.find("\n5 "), std::string::npos) << marks;
  }
}

// One caller on two nodes at once: each door keeps what its own screen
// showed, whichever ends first, and the next visit has both.
TEST(NewFiles, OneCallerOnTwoNodesAtOnce) {
  DoorScreen one;
  fourAreas(one);
  // The second door runs in node2 of the first one's BBS.
  DoorScreen two;
  two.node = one.tmp.Join("bbs/node2");
  ASSERT_TRUE(fixture::MakeDirs(two.node));
  two.opt.nodeDir = two.node;
  two.opt.drop.node = 2;
  callerIn(two, 5, lastCallDaysAgo(3));
  ASSERT_TRUE(one.Start());
  ASSERT_TRUE(two.Start());
  one.Send("SA");
  ASSERT_TRUE(one.WaitText("/ Area (1)")) << one.screen.Dump();
  two.Send("SL");
  ASSERT_TRUE(two.WaitText("/ All (3)")) << two.screen.Dump();
  // The first to start ends first; the other writes after it.
  one.Send("QQ");
  EXPECT_EQ(one.door->Wait(std::chrono::seconds(10)), 0);
  two.Send("QQ");
  EXPECT_EQ(two.door->Wait(std::chrono::seconds(10)), 0);
  EXPECT_TRUE(std::filesystem::exists(one.tmp.Join("bbs/brovex.mrk/1/node1.mrk")));
  EXPECT_TRUE(std::filesystem::exists(one.tmp.Join("bbs/brovex.mrk/1/node2.mrk")));

  elebbs::Marks both = elebbs::LoadMarks(one.tmp.Join("bbs"), 1);
  std::vector<uint16_t> areas;
  for (const auto& [area, mark] : both) areas.push_back(area);
  EXPECT_EQ(areas, (std::vector<uint16_t>{3, 4, 5, 6}));

  // Back on node 1 as the BBS's new-files scan: nothing is new anywhere.
  one.opt.args = {"-new"};
  auto again = doorproc::Door::Start(one.opt);
  ASSERT_TRUE(again) << again.error().Text();
  EXPECT_TRUE((*again)->WaitFor("No new files since your last call", std::chrono::seconds(15)));
  (void)(*again)->Send("Q");
  EXPECT_EQ((*again)->Wait(std::chrono::seconds(10)), 0);
}

// -new is the BBS's logon scan: from its listing Esc and Q go back to the
// logon, C and A open the caller's area.
TEST(NewFiles, StartedWithNewOpensOnTheListing) {
  struct Case {
    std::string_view key;
    bool ends;
  } cases[] = {{kEsc, true}, {"Q", true}, {"q", true}, {"C", false}, {"a", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    DoorScreen d;
    fourAreas(d);
    d.opt.args = {"-new"};
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(d.WaitText("/ All (3)")) << d.screen.Dump();
    EXPECT_TRUE(listed(d.screen, "NEW6.ZIP"));
    d.Send(c.key);
    if (c.ends) {
      EXPECT_EQ(d.door->Wait(std::chrono::seconds(10)), 0);
      continue;
    }
    ASSERT_TRUE(d.WaitText("Utilities / Uploads")) << d.screen.Dump();
    EXPECT_TRUE(listed(d.screen, "OLD5.ZIP"));
    // In the area, Esc is the way out as ever.
    d.Send(kEsc);
    EXPECT_EQ(d.door->Wait(std::chrono::seconds(10)), 0);
  }
}

// A listing the caller makes after -new's is an ordinary one: Esc leads
// back into the area.
TEST(NewFiles, ALaterListingLeadsBackToTheArea) {
  DoorScreen d;
  fourAreas(d);
  d.opt.args = {"-new"};
  ASSERT_TRUE(d.Start());
  ASSERT_TRUE(d.WaitText("/ All (3)")) << d.screen.Dump();
  d.Send("wNEW*\rL");
  ASSERT_TRUE(d.WaitText("Wild NEW* / All (4)")) << d.screen.Dump();
  d.Send(kEsc);
  ASSERT_TRUE(d.WaitText("Utilities / Uploads")) << d.screen.Dump();
  EXPECT_TRUE(d.door->Running());
}

// With nothing new the caller is told so and the logon goes on: no
// browser, no key to press, exit code 0. The door's clock runs fast, so
// the moment the message stays passes at once.
TEST(NewFiles, StartedWithNewAndNothingNew) {
  ASSERT_TRUE(testsupport::FastClockAvailable()) << "scripts/install-deps.sh installs faketime";
  for (doorproc::Link link : {doorproc::Link::Socket, doorproc::Link::Stdio}) {
    SCOPED_TRACE(static_cast<int>(link));
    DoorScreen d;
    d.bbs.AddArea({.num = 3, .name = "Archivers", .attrib = 0x01});
    addFile(d, 3, "OLD3.ZIP", DaysAgo(20));
    callerIn(d, 3, lastCallDaysAgo(3));
    d.opt.args = {"-new"};
    d.opt.link = link;
    d.opt.env = testsupport::FastClockEnv(100);
    ASSERT_TRUE(d.bbs.Write());
    auto door = doorproc::Door::Start(d.opt);
    ASSERT_TRUE(door) << door.error().Text();
    EXPECT_EQ((*door)->Wait(std::chrono::seconds(10)), 0) << (*door)->Stderr();
    (void)(*door)->WaitFor("\x01never", std::chrono::milliseconds(100));
    const std::string& sent = (*door)->Received();
    EXPECT_NE(sent.find("No new files since your last call"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("Description"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("OLD3.ZIP"), std::string::npos) << sent;
  }
}

TEST(AreaList, ListsGroupsAndCountsAndOpensAnArea) {
  DoorScreen d;
  fourAreas(d);
  d.bbs.AddArea({.num = 7, .name = "Sysop only", .group = 2, .listSecurity = 200});
  ASSERT_TRUE(fixture::WriteBytes(d.node + "/brovex.ini", "log = door.log\r\n"));
  const std::string log = d.node + "/door.log";
  ASSERT_TRUE(d.Start());
  d.Send("A");
  ASSERT_TRUE(d.WaitText("File areas")) << d.screen.Dump();
  const VtScreen& s = d.screen;
  std::string all = s.Dump();
  EXPECT_NE(all.find("Utilities"), std::string::npos) << all;
  EXPECT_NE(all.find("Games"), std::string::npos) << all;
  EXPECT_EQ(all.find("Sysop only"), std::string::npos) << all;
  // Area 3: two files, one new; the bar starts on the caller's area 5.
  int row3 = 0, row5 = 0;
  for (int r = 3; r <= 22; ++r) {
    if (s.Row(r).find("Archivers") != std::string::npos) row3 = r;
    if (s.Row(r).find("Uploads") != std::string::npos) row5 = r;
  }
  ASSERT_GT(row3, 0) << all;
  ASSERT_GT(row5, 0) << all;
  EXPECT_NE(s.Row(row3).find("      2      1"), std::string::npos) << s.Row(row3);
  EXPECT_EQ(s.At(row5, 5).bg, 6) << all;
  // Down to area 6 (past the "Games" heading), Enter opens it.
  d.Send(kDown);
  d.Send("\r");
  ASSERT_TRUE(d.WaitText("Games / Doors")) << d.screen.Dump();
  EXPECT_TRUE(listed(d.screen, "NEW6.ZIP"));
  // It stays the browser's area after a listing.
  d.Send("SA");
  ASSERT_TRUE(d.WaitText("/ Area (1)")) << d.screen.Dump();
  d.Send(kEsc);
  ASSERT_TRUE(d.WaitText("Games / Doors"));
  d.Send("Q");
  EXPECT_EQ(d.door->Wait(std::chrono::seconds(10)), 0);
  std::string lines = readFile(log);
  EXPECT_NE(lines.find("open: area 6 \"Doors\""), std::string::npos) << lines;
  EXPECT_NE(lines.find("search: new files \"since "), std::string::npos) << lines;
}

}  // namespace

namespace {

// In another order than oldest first, a page of the S listing is no run of
// an area's files: the marks move past the files shown from the oldest on
// and never past one not shown. Newest first, page one shows the 21 newest
// and moves nothing; both pages move past all 30.
TEST(NewFiles, AnotherOrderMovesTheMarksOnlyPastWhatWasShownFromTheOldest) {
  struct Case {
    const char* keys;  // after the listing
    const char* next;  // what the next visit's S says
  } cases[] = {
      {"", "/ Area (30"},
      {"\x1b[6~", "No new files since your last call"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    const uint32_t base = DaysAgo(2);
    std::string marks;
    {
      DoorScreen d;
      longArea(d, base);
      ASSERT_TRUE(d.Start());
      d.Send("ooSA");  // newest first
      // The area's own list shows FILE29 first too: the listing's first
      // page must be on screen before a key can hold it back. At 80
      // columns the title keeps the scope, count and order, not the date.
      ASSERT_TRUE(d.WaitText(" New / Area (30), newest ")) << d.screen.Dump();
      ASSERT_TRUE(d.WaitText("FILE29.ZIP")) << d.screen.Dump();
      d.Send(c.keys);
      if (*c.keys) {
        ASSERT_TRUE(d.WaitText("FILE00.ZIP")) << d.screen.Dump();
      }
      d.Settle();
      d.door->HangUp(false);
      EXPECT_EQ(d.door->Wait(std::chrono::seconds(10)), 0);
      marks = readFile(d.tmp.Join("bbs/brovex.mrk/1/node1.mrk"));
    }
    DoorScreen d;
    longArea(d, base);
    if (!marks.empty()) {
      ASSERT_TRUE(fixture::WriteBytes(d.tmp.Join("bbs/brovex.mrk/1/node1.mrk"), marks));
    }
    ASSERT_TRUE(d.Start());
    d.Send("SA");
    ASSERT_TRUE(d.WaitText(c.next)) << d.screen.Dump();
  }
}

}  // namespace

namespace {

std::string marksFile(DoorScreen& d) { return d.tmp.Join("bbs/brovex.mrk/1/node1.mrk"); }

// The next visit starts from the marks the last one left.
void keepMarks(DoorScreen& next, const std::string& marks) {
  if (!marks.empty()) {
    ASSERT_TRUE(fixture::WriteBytes(marksFile(next), marks));
  }
}

constexpr const char* kNothingNew = "No new files since your last call";

// The S listing on screen with these counters ("1/9 P1/1 T:0"), or the
// message that nothing is new.
bool nextS(DoorScreen& d, std::string_view want) {
  if (want == kNothingNew) return d.WaitText(want);
  return d.WaitFor([&](const VtScreen& s) {
    std::string status = s.Row(s.Rows());
    while (!status.empty() && status.back() == ' ') status.pop_back();
    return s.Row(1).find("New since") != std::string::npos &&
           status.ends_with(" " + std::string(want));
  });
}

uint32_t secondsFromNow(int64_t s) { return static_cast<uint32_t>(std::time(nullptr) + s); }

// Only pages that reached the caller's screen move the marks, in the
// listing's stored order: End skips page one, and a page the caller paged
// to but never got (help asked for before it was sent) is not seen.
TEST(NewFiles, OnlyPagesThatReachedTheCallerMoveTheMarks) {
  struct Step {
    const char* keys;
    const char* then;  // the counters once the keys are acted on, or a text on screen
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    const char* next;  // the next visit's S: its counters, or its message
  } cases[] = {
      {"End skips page two", {{"\x1b[F", "50/50 P3/3 T:0"}}, "1/29 P1/2 T:0"},
      {"page two after page one", {{"\x1b[6~", "22/50 P2/3 T:0"}}, "1/8 P1/1 T:0"},
      {"End, then back a page: every page",
       {{"\x1b[F", "50/50 P3/3 T:0"}, {"\x1b[5~", "P2/3 T:0"}},
       kNothingNew},
      {"help over page two before it was sent", {{"\x1b[6~?", "This help"}}, "1/29 P1/2 T:0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t base = DaysAgo(2);
    std::string marks;
    {
      DoorScreen d;
      longArea(d, base, 50);
      ASSERT_TRUE(d.Start());
      d.Send("SA");
      ASSERT_TRUE(d.WaitText("New since")) << d.screen.Dump();
      for (const Step& s : c.steps) {
        d.Send(s.keys);
        ASSERT_TRUE(std::string_view(s.then).starts_with("This") ? d.WaitText(s.then)
                                                                 : nextS(d, s.then))
            << s.keys << "\n"
            << d.screen.Dump();
      }
      d.Settle();
      d.door->HangUp(false);
      EXPECT_EQ(d.door->Wait(std::chrono::seconds(10)), 0);
      marks = readFile(marksFile(d));
    }
    DoorScreen d;
    longArea(d, base, 50);
    keepMarks(d, marks);
    ASSERT_TRUE(d.Start());
    d.Send("SA");
    ASSERT_TRUE(nextS(d, c.next)) << d.screen.Dump();
  }
}

// On a line that is still carrying earlier frames, page two waits; the
// help screen the caller asks for meanwhile goes out in its place, and page
// two, never sent, stays new.
TEST(NewFiles, HelpOverAPageHeldBackByABusyLine) {
  const uint32_t base = DaysAgo(2);
  std::string marks;
  {
    DoorScreen d;
    longArea(d, base);
    d.opt.callerRcvBuf = 2048;
    d.opt.doorSndBuf = 4096;
    ASSERT_TRUE(d.Start());
    d.Send("SA");
    ASSERT_TRUE(d.WaitText("New since")) << d.screen.Dump();
    // Whole screens asked for and not read: the line is busy.
    for (int i = 0; i < 3; ++i) {
      d.Send("\x0c");
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    d.Send("\x1b[6~");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    d.Send("?");
    ASSERT_TRUE(d.WaitText("This help", std::chrono::seconds(20))) << d.screen.Dump();
    d.Settle();
    d.door->HangUp(false);
    EXPECT_EQ(d.door->Wait(std::chrono::seconds(10)), 0);
    marks = readFile(marksFile(d));
  }
  DoorScreen d;
  longArea(d, base);
  keepMarks(d, marks);
  ASSERT_TRUE(d.Start());
  d.Send("SA");
  ASSERT_TRUE(nextS(d, "1/9 P1/1 T:0")) << d.screen.Dump();
  EXPECT_EQ(d.screen.Text(2, 4, 13), "FILE21.ZIP");
}

// An upload dated tomorrow is shown, but the mark stops at the visit: a
// file uploaded after the visit, dated today, is new next time (and the
// one dated ahead is shown again, rather than anything lost).
TEST(NewFiles, AnUploadDatedAheadMovesTheMarkNoFurtherThanTheVisit) {
  auto install = [](DoorScreen& d) {
    d.bbs.AddArea({.num = 3, .name = "Archivers", .attrib = 0x01});
    addFile(d, 3, "OLDER.ZIP", DaysAgo(1));
    addFile(d, 3, "AHEAD.ZIP", secondsFromNow(20 * 3600));
    callerIn(d, 3, lastCallDaysAgo(2));
  };
  std::string marks;
  {
    DoorScreen d;
    install(d);
    ASSERT_TRUE(d.Start());
    d.Send("SA");
    ASSERT_TRUE(d.WaitText("/ Area (2)")) << d.screen.Dump();
    EXPECT_TRUE(listed(d.screen, "AHEAD.ZIP"));
    d.Send("QQ");
    EXPECT_EQ(d.door->Wait(std::chrono::seconds(10)), 0);
    marks = readFile(marksFile(d));
  }
  DoorScreen d;
  install(d);
  addFile(d, 3, "TODAY.ZIP", secondsFromNow(2));
  keepMarks(d, marks);
  ASSERT_TRUE(d.Start());
  d.Send("SA");
  ASSERT_TRUE(d.WaitText("/ Area (2)")) << d.screen.Dump();
  EXPECT_TRUE(listed(d.screen, "TODAY.ZIP"));
  EXPECT_TRUE(listed(d.screen, "AHEAD.ZIP"));
  EXPECT_FALSE(listed(d.screen, "OLDER.ZIP"));
}

// Marks from the future on disk (the largest number a mark can hold, a
// day in 2100) count as the time of the visit, and the visit writes them
// back so: the areas are not hidden for good.
TEST(NewFiles, MarksFromTheFutureCountAsTheVisit) {
  auto install = [](DoorScreen& d) {
    d.bbs.AddArea({.num = 3, .name = "Archivers", .attrib = 0x01});
    d.bbs.AddArea({.num = 4, .name = "Editors", .attrib = 0x01});
    addFile(d, 3, "NEW3.ZIP", DaysAgo(1));
    addFile(d, 4, "NEW4.ZIP", DaysAgo(1));
    callerIn(d, 3, lastCallDaysAgo(2));
  };
  std::string marks;
  {
    DoorScreen d;
    install(d);
    keepMarks(d, "brovex marks 1\r\n3 9223372036854775807\r\n4 4102444800\r\n");
    ASSERT_TRUE(d.Start());
    d.Send("SL");
    ASSERT_TRUE(d.WaitText("No new files since your last call")) << d.screen.Dump();
    d.Send("Q");
    EXPECT_EQ(d.door->Wait(std::chrono::seconds(10)), 0);
    marks = readFile(marksFile(d));
  }
  const elebbs::Marks m = elebbs::ParseMarks(marks);
  ASSERT_EQ(m.size(), 2u) << marks;
  for (const auto& [area, at] : m) EXPECT_LE(at, std::time(nullptr)) << area;

  DoorScreen d;
  install(d);
  addFile(d, 4, "LATER4.ZIP", secondsFromNow(2));
  keepMarks(d, marks);
  ASSERT_TRUE(d.Start());
  d.Send("SL");
  ASSERT_TRUE(d.WaitText("/ All (1)")) << d.screen.Dump();
  EXPECT_TRUE(listed(d.screen, "LATER4.ZIP"));
}

// A listing cut at its bound: the area it was cut in keeps its mark, though
// its listed files were all on screen, since the files left out of the
// listing are not known to be older.
TEST(NewFiles, AListingCutAtItsBoundLosesNoFile) {
  constexpr int kFirst = 65530;  // area 3's new files; area 4's first 5 fit
  constexpr int kSecond = 500;
  const uint32_t base = DaysAgo(2);
  // The next visit looks at area 4 alone: area 3 is left empty then.
  auto install = [&](DoorScreen& d, int first) {
    d.bbs.AddArea({.num = 3, .name = "Archivers", .attrib = 0x01});
    d.bbs.AddArea({.num = 4, .name = "Editors", .attrib = 0x01});
    for (int i = 0; i < first; ++i) {
      d.bbs.AddFile(
          3, {.name = "A" + std::to_string(i) + ".ZIP", .uploadDate = base, .onDisk = false});
    }
    // Newest first, as stored: the five listed are the newest.
    for (int i = kSecond - 1; i >= 0; --i) {
      d.bbs.AddFile(4, {.name = "B" + std::to_string(i) + ".ZIP",
                        .uploadDate = base + static_cast<uint32_t>(i) * 60});
    }
    callerIn(d, 4, lastCallDaysAgo(3));
  };
  std::string marks;
  {
    DoorScreen d;
    install(d, kFirst);
    ASSERT_TRUE(d.Start());
    d.Send("SL");
    ASSERT_TRUE(d.WaitText("Showing the first 65,535 matches", std::chrono::seconds(60)))
        << d.screen.Dump();
    d.Send("\x1b[F");
    ASSERT_TRUE(nextS(d, "65535/65535 P3121/3121 T:0")) << d.screen.Dump();
    EXPECT_TRUE(listed(d.screen, "B499.ZIP"));
    d.Settle();
    d.Send("QQ");
    EXPECT_EQ(d.door->Wait(std::chrono::seconds(10)), 0);
    marks = readFile(marksFile(d));
  }
  DoorScreen d;
  install(d, 0);
  keepMarks(d, marks);
  ASSERT_TRUE(d.Start());
  d.Send("SA");
  ASSERT_TRUE(nextS(d, "1/500 P1/24 T:0")) << d.screen.Dump();
}

}  // namespace
