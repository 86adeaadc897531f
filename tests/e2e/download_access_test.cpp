// Who sees which area and who may tag which file, through the real door:
// one table of areas and callers (security, flags, age), over the group
// and all-groups searches and tagging; an offline file stays listed and
// cannot be tagged; the caller's own area closed to listing or downloads.
#include <gtest/gtest.h>

#include <chrono>

#include "elebbs/taglist.h"
#include "support/doorscreen.h"
#include "support/fixture_users.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DoorScreen;

// Group 1: areas 1-4, group 2: areas 5-7.
void install(DoorScreen& d) {
  d.bbs.AddGroup({.num = 1, .name = "One"});
  d.bbs.AddGroup({.num = 2, .name = "Two"});
  d.bbs.AddArea({.num = 1, .name = "Open", .group = 1});
  d.bbs.AddArea({.num = 2, .name = "Level 50", .group = 1, .listSecurity = 50});
  d.bbs.AddArea({.num = 3, .name = "Look only", .group = 1, .security = 50});
  d.bbs.AddArea({.num = 4, .name = "Flag A1", .group = 1, .flags = 0x01, .listFlags = 0x01});
  d.bbs.AddArea({.num = 5, .name = "Not B3", .group = 2, .listNotFlags = 0x0400});
  d.bbs.AddArea({.num = 6, .name = "Adults", .age = 18, .group = 2});
  d.bbs.AddArea({.num = 7, .name = "Members D8", .group = 2, .flags = 0x80000000});
  d.bbs.AddFile(1, {.name = "OPEN.ZIP", .size = 1});
  d.bbs.AddFile(1, {.name = "GONE.ZIP", .size = 2, .attrib = 0x20, .onDisk = false});
  d.bbs.AddFile(2, {.name = "L50.ZIP", .size = 3});
  d.bbs.AddFile(3, {.name = "LOOK.ZIP", .size = 4});
  d.bbs.AddFile(4, {.name = "FLAG.ZIP", .size = 5});
  d.bbs.AddFile(5, {.name = "NOTB.ZIP", .size = 6});
  d.bbs.AddFile(6, {.name = "ADULT.ZIP", .size = 7});
  d.bbs.AddFile(7, {.name = "MEMB.ZIP", .size = 8});
}

void callerIn(DoorScreen& d, uint16_t area, uint32_t flags, const std::string& born) {
  testsupport::UserFields u{.name = d.opt.drop.realName,
                            .handle = d.opt.drop.alias,
                            .fileArea = area,
                            .fileGroup = 0,
                            .flags = flags,
                            .birthDate = born};
  ASSERT_TRUE(fixture::WriteBytes(d.node + "/EXITINFO.BBS", testsupport::ExitInfo(u)));
}

// The file names of the left pane, top to bottom.
std::string names(const DoorScreen& d) {
  std::string out;
  for (int row = 2; row <= 22; ++row) {
    std::string n = d.screen.Text(row, 4, 16);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    if (n.empty()) break;
    out += (out.empty() ? "" : " ") + n;
  }
  return out;
}

std::string tagged(const DoorScreen& d) {
  auto tags = elebbs::LoadTagList(d.node);
  std::string out;
  if (!tags) return "<unreadable>";
  for (const auto& t : *tags) out += (out.empty() ? "" : " ") + t.Name;
  return out;
}

int count(const std::string& s) {
  if (s.empty()) return 0;
  return static_cast<int>(std::count(s.begin(), s.end(), ' ')) + 1;
}

TEST(DownloadAccess, AreasByCaller) {
  struct Case {
    const char* what;
    int security;
    uint32_t flags;
    const char* born;   // as the user record holds it
    const char* group;  // the group search's listing
    const char* all;    // the all-groups search's listing
    const char* tags;   // after Space on every entry of the latter
  } cases[] = {
      {"level 10, no flags, 46 years old", 10, 0, "01-01-80", "OPEN.ZIP GONE.ZIP LOOK.ZIP",
       "OPEN.ZIP GONE.ZIP LOOK.ZIP NOTB.ZIP ADULT.ZIP MEMB.ZIP", "OPEN.ZIP NOTB.ZIP ADULT.ZIP"},
      {"level 50, flags A1 B3 D8, no birth date", 50, 0x80000401, "",
       "OPEN.ZIP GONE.ZIP L50.ZIP LOOK.ZIP FLAG.ZIP",
       "OPEN.ZIP GONE.ZIP L50.ZIP LOOK.ZIP FLAG.ZIP MEMB.ZIP",
       "OPEN.ZIP L50.ZIP LOOK.ZIP FLAG.ZIP MEMB.ZIP"},
      {"level 0, the lowest, ten years old", 0, 0, "12-31-15", "OPEN.ZIP GONE.ZIP LOOK.ZIP",
       "OPEN.ZIP GONE.ZIP LOOK.ZIP NOTB.ZIP MEMB.ZIP", "OPEN.ZIP NOTB.ZIP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DoorScreen d;
    install(d);
    d.opt.drop.security = c.security;
    callerIn(d, 1, c.flags, c.born);
    ASSERT_TRUE(d.Start());
    // The offline file is listed in the caller's own area, in grey.
    EXPECT_EQ(names(d), "OPEN.ZIP GONE.ZIP");
    // Bold black: dark grey on a CP437 terminal.
    const testsupport::Cell grey = d.screen.At(3, 4);
    EXPECT_TRUE(grey.fg == 8 || (grey.fg == 0 && grey.bold)) << grey.fg;

    d.Send("w*.zip\rG");
    ASSERT_TRUE(d.WaitText(" Wild *.zip / Group (")) << d.screen.Dump();
    d.Settle();
    EXPECT_EQ(names(d), c.group);

    d.Send("w*.zip\rL");
    ASSERT_TRUE(d.WaitText(" Wild *.zip / All (")) << d.screen.Dump();
    d.Settle();
    EXPECT_EQ(names(d), c.all);

    const int n = count(c.all);
    for (int i = 0; i < n; ++i) {
      d.Send("\x1b[H");
      for (int k = 0; k < i; ++k) d.Send("\x1b[B");
      d.Send(" ");
      // A refusal is shown once no key waits behind it.
      d.Settle(100ms);
    }
    const std::string want = "T:" + std::to_string(count(c.tags));
    EXPECT_TRUE(d.WaitFor([&](const testsupport::VtScreen&) {
      return d.Counters().ends_with(want);
    })) << d.Counters();
    // Refusals hold the door for their message; let the last keys through.
    d.Settle(1500ms);
    d.Send("q");
    d.Send("q");
    EXPECT_EQ(d.door->Wait(10s), 0);
    EXPECT_EQ(tagged(d), c.tags);
    const std::string& sent = d.door->Received();
    EXPECT_NE(sent.find("File is offline"), std::string::npos);
    EXPECT_EQ(sent.find("No download access to this area") != std::string::npos,
              count(c.tags) + 1 < n);
  }
}

// The caller's own area open to listing but not to downloads: shown,
// nothing tagged; closed to listing: the door does not open it.
TEST(DownloadAccess, TheCallersOwnArea) {
  {
    DoorScreen d;
    install(d);
    d.opt.drop.security = 10;
    callerIn(d, 3, 0, "");
    ASSERT_TRUE(d.Start());
    EXPECT_EQ(names(d), "LOOK.ZIP");
    d.Send(" ");
    EXPECT_TRUE(d.WaitText("No download access to this area"));
    d.Send("q");
    EXPECT_EQ(d.door->Wait(10s), 0);
    EXPECT_EQ(tagged(d), "");
  }
  {
    DoorScreen d;
    install(d);
    d.opt.drop.security = 10;
    callerIn(d, 2, 0, "");
    ASSERT_TRUE(d.bbs.Write());
    auto door = doorproc::Door::Start(d.opt);
    ASSERT_TRUE(door);
    EXPECT_TRUE((*door)->WaitFor("file area 2: no access to this area", 10s))
        << (*door)->Received();
    (void)(*door)->Send("\r");
    EXPECT_EQ((*door)->Wait(10s), 1);
  }
}

}  // namespace
