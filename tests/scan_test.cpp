// ScanFiles over an installation on disk: which areas each scope visits, the
// caller's security level, hidden and unreadable areas, and the context's
// area put back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "elebbs/filedb.h"
#include "elebbs/search.h"
#include "support/fixture.h"

using namespace elebbs;

namespace {

// Group 3 holds areas 1, 2, 3, 4 and 7; area 5 belongs to group 5 and only
// shows in group 3 through AltGroup; area 6 has no group.
class Scan : public ::testing::Test {
 protected:
  void SetUp() override {
    in.AddGroup({.num = 3, .name = "Utilities"});
    in.AddGroup({.num = 5, .name = "Games"});
    in.AddArea({.num = 1, .name = "Uploads", .group = 3});
    in.AddArea({.num = 7, .name = "No database", .group = 3});
    // One above the level 10 that most cases below scan with, while the next area's 10 equals it.
    // Together they pin the comparison: a caller at 10 is shown TEN.ZIP but not SECRET.ZIP, and
    // one at 11 gets both.
    in.AddArea({.num = 2, .name = "Sysop only", .group = 3, .listSecurity = 11});
    in.AddArea({.num = 3, .name = "Level ten", .group = 3, .listSecurity = 10});
    // Holds a file so that its absence from the group and all results means the area was passed
    // over, not that it was empty.
    in.AddArea({.num = 4, .name = "Hidden", .attrib = 0x20, .group = 3});
    // The alternate group does not make this area part of a group 3 scan: the group cases below
    // that start from area 1 expect no ALT.ZIP.
    in.AddArea({.num = 5, .name = "Games", .group = 5, .altGroup = {3, 0, 0}});
    in.AddArea({.num = 6, .name = "Loose"});
    in.AddFile(1, {.name = "NEW.ZIP", .size = 1});
    in.AddFile(1, {.name = "OLD.ZIP", .size = 1});
    in.AddFile(2, {.name = "SECRET.ZIP", .size = 1});
    in.AddFile(3, {.name = "TEN.ZIP", .size = 1});
    in.AddFile(4, {.name = "HIDDEN.ZIP", .size = 1});
    in.AddFile(5, {.name = "ALT.ZIP", .size = 1});
    in.AddFile(6, {.name = "LOOSE.ZIP", .size = 1});
    // A fatal failure in SetUp keeps the test body from running, so no test scans a half-written
    // installation.
    ASSERT_TRUE(in.Write());
  }

  // Loads a fresh context for one area. ASSERT macros need a void function, so a failed load is
  // recorded with EXPECT and null is returned; callers must check the pointer before using it.
  std::unique_ptr<AreaContext> open(uint16_t area) {
    auto ctx = LoadArea(in.sysDir, "node", area);
    EXPECT_TRUE(ctx) << ctx.error().Text();
    return ctx ? std::move(*ctx) : nullptr;
  }

  // Must stay declared before the installation, whose initializer takes its path from it; members
  // are built in this order and destroyed in reverse.
  testsupport::TempDir tmp;
  fixture::Install in{tmp.Join("bbs")};
};

// Accepts every entry, so that what a scan returns depends on the areas it visits and not on the
// files.
bool any(const FileEntry&) { return true; }

// Flattens a listing to "area:name" pairs in list order, so one string comparison checks the
// files, the area each came from and their order. An empty listing gives "".
std::string found(const FileList& es) {
  std::string s;
  for (const auto& e : es)
    s += (s.empty() ? "" : " ") + std::to_string(e.AreaNum()) + ":" + e.ShortName();
  return s;
}

}  // namespace

TEST_F(Scan, Scopes) {
  struct Case {
    const char* what;
    uint16_t area;
    uint16_t ctxGroup;  // replaces the context's group when not 0
    ScanScope scope;
    int security;
    const char* want;
  } cases[] = {
      {"area", 1, 0, ScopeArea, 10, "1:NEW.ZIP 1:OLD.ZIP"},
      {"area scope ignores the list level", 2, 0, ScopeArea, 10, "2:SECRET.ZIP"},
      {"area scope searches a hidden area", 4, 0, ScopeArea, 10, "4:HIDDEN.ZIP"},
      {"group at level 10", 1, 0, ScopeGroup, 10, "1:NEW.ZIP 1:OLD.ZIP 3:TEN.ZIP"},
      {"group at level 0, the lowest", 1, 0, ScopeGroup, 0, "1:NEW.ZIP 1:OLD.ZIP"},
      {"group at level 11", 1, 0, ScopeGroup, 11, "1:NEW.ZIP 1:OLD.ZIP 2:SECRET.ZIP 3:TEN.ZIP"},
      {"group at a negative level: the lowest", 1, 0, ScopeGroup, -1, "1:NEW.ZIP 1:OLD.ZIP"},
      {"group from a hidden current area", 4, 0, ScopeGroup, 10, "1:NEW.ZIP 1:OLD.ZIP 3:TEN.ZIP"},
      {"group taken from the context", 6, 3, ScopeGroup, 10, "1:NEW.ZIP 1:OLD.ZIP 3:TEN.ZIP"},
      {"area's own group comes first", 5, 3, ScopeGroup, 10, "5:ALT.ZIP"},
      {"no group anywhere", 6, 0, ScopeGroup, 10, "6:LOOSE.ZIP"},
      {"all at level 10", 6, 0, ScopeAll, 10,
       "1:NEW.ZIP 1:OLD.ZIP 3:TEN.ZIP 5:ALT.ZIP 6:LOOSE.ZIP"},
      {"all at level 0", 4, 0, ScopeAll, 0, "1:NEW.ZIP 1:OLD.ZIP 5:ALT.ZIP 6:LOOSE.ZIP"},
      {"unknown scope", 1, 0, static_cast<ScanScope>(7), 10,
       "1:NEW.ZIP 1:OLD.ZIP 3:TEN.ZIP 5:ALT.ZIP 6:LOOSE.ZIP"},
  };
  // Each case loads its own context, so a group replaced in one cannot reach the next.
  for (const auto& c : cases) {
    auto ctx = open(c.area);
    ASSERT_TRUE(ctx) << c.what;
    // Area 6 has no group, so group 3 set here decides its scan; area 5 has group 5, which wins
    // over the same setting and yields ALT.ZIP alone.
    if (c.ctxGroup != 0) ctx->Group = {.AreaNum = c.ctxGroup, .Name = "set"};
    // Copied before the call, because the scan gets a pointer it can change the context through
    // and the checks after it need the old values.
    const FilesArea before = ctx->Area;
    const size_t entries = ctx->Entries.size();
    EXPECT_EQ(found(ScanFiles(ctx.get(), c.scope, Access(c.security), any)), c.want) << c.what;
    EXPECT_EQ(ctx->Area.AreaNum, before.AreaNum) << c.what;
    EXPECT_EQ(ctx->Area.Name, before.Name) << c.what;
    EXPECT_EQ(ctx->Area.Group, before.Group) << c.what;
    EXPECT_EQ(ctx->Entries.size(), entries) << c.what;
  }
}

// The lower-case pattern must match upper-case names. OLD.ZIP and ALT.ZIP fall out for want of an
// E; HIDDEN.ZIP has one but its area is not visited. Level 11 lets area 2 in.
TEST_F(Scan, KeepsWhatTheTestAccepts) {
  auto ctx = open(1);
  ASSERT_TRUE(ctx);
  auto zipsWithE = [](const FileEntry& e) { return MatchWild(e, "*e*.zip"); };
  EXPECT_EQ(found(ScanFiles(ctx.get(), ScopeAll, Access(11), zipsWithE)),
            "1:NEW.ZIP 2:SECRET.ZIP 3:TEN.ZIP 6:LOOSE.ZIP");
  // Entries carry the area they were read from.
  auto r = ScanFiles(ctx.get(), ScopeAll, Access(11), zipsWithE);
  ASSERT_EQ(r.size(), 4u);
  // The second entry is SECRET.ZIP from area 2, while the context was loaded for area 1: the name
  // cannot come from the context's current area.
  EXPECT_EQ(r[1].AreaName(), "Sysop only");
}

// An area whose database was moved by hand beside the system directory is
// found there; the next area is still looked for under the file base the
// sysop configured.
TEST(ScanMoved, NextAreaFromTheConfiguredFileBase) {
  testsupport::TempDir tmp;
  fixture::Install in{tmp.Join("bbs")};
  in.fileBase = tmp.Join("fb");
  in.configPaths = {in.fileBase};
  in.AddGroup({.num = 3, .name = "Utilities"});
  in.AddArea({.num = 1, .name = "Moved", .group = 3});
  in.AddArea({.num = 2, .name = "In place", .group = 3});
  in.AddFile(1, {.name = "MOVED.ZIP", .size = 1});
  in.AddFile(2, {.name = "STAYED.ZIP", .size = 1});
  ASSERT_TRUE(in.Write());
  namespace fs = std::filesystem;
  const fs::path moved = fs::path(in.sysDir) / "filebase";
  // The rename does not create missing directories, so both must exist first.
  fs::create_directories(moved / "hdr");
  fs::create_directories(moved / "txt");
  fs::rename(in.HdrPath(1), moved / "hdr" / "fdb1.hdr");
  fs::rename(in.TxtPath(1), moved / "txt" / "fdb1.txt");

  auto ctx = LoadArea(in.sysDir, "node", 1);
  ASSERT_TRUE(ctx) << ctx.error().Text();
  // Shows that the moved database was found, without which the scan below would prove nothing
  // about where area 2 is looked for.
  EXPECT_EQ(found((*ctx)->Entries), "1:MOVED.ZIP");
  EXPECT_EQ(found(ScanFiles(ctx->get(), ScopeGroup, Access(10), any)), "1:MOVED.ZIP 2:STAYED.ZIP");
}

// Only the sysop without a drop file sees every listed area; areas the
// caller may list but not download from come back marked.
TEST_F(Scan, CallersAccess) {
  auto ctx = open(1);
  ASSERT_TRUE(ctx);
  Access sysop;
  sysop.Unrestricted = true;
  // Unrestricted passes the list level of area 2, yet the hidden area 4 stays out.
  EXPECT_EQ(found(ScanFiles(ctx.get(), ScopeAll, sysop, any)),
            "1:NEW.ZIP 1:OLD.ZIP 2:SECRET.ZIP 3:TEN.ZIP 5:ALT.ZIP 6:LOOSE.ZIP");
  for (const FileEntry& e : ScanFiles(ctx.get(), ScopeAll, sysop, any)) EXPECT_FALSE(e.NoDownload);

  testsupport::TempDir t2;
  fixture::Install in2{t2.Join("bbs")};
  in2.AddArea({.num = 1, .name = "Open"});
  // This level bounds downloading, not listing: a caller at 10 still gets B.ZIP, marked.
  in2.AddArea({.num = 2, .name = "Look only", .security = 50});
  in2.AddArea({.num = 3, .name = "Flag B2 only", .flags = 0x0200});
  in2.AddFile(1, {.name = "A.ZIP", .size = 1});
  in2.AddFile(2, {.name = "B.ZIP", .size = 1});
  in2.AddFile(3, {.name = "C.ZIP", .size = 1});
  ASSERT_TRUE(in2.Write());
  auto c2 = LoadArea(in2.sysDir, "node", 1);
  ASSERT_TRUE(c2);
  Access caller(10);
  std::string marks;
  for (const FileEntry& e : ScanFiles(c2->get(), ScopeAll, caller, any)) {
    marks += e.ShortName() + (e.NoDownload ? "- " : "+ ");
  }
  EXPECT_EQ(marks, "A.ZIP+ B.ZIP- C.ZIP- ");
  // The second flag byte answers to the high byte of the area's 0x0200: 0x0200 >> 8 is 0x02. With
  // level 50 set as well, both marks go.
  caller.Flags[1] = 0x02;
  caller.Security = 50;
  marks.clear();
  for (const FileEntry& e : ScanFiles(c2->get(), ScopeAll, caller, any)) {
    marks += e.ShortName() + (e.NoDownload ? "- " : "+ ");
  }
  EXPECT_EQ(marks, "A.ZIP+ B.ZIP+ C.ZIP+ ");
}

TEST_F(Scan, AbsentContextOrAreaList) {
  EXPECT_TRUE(ScanFiles(nullptr, ScopeAll, Access(0), any).empty());
  auto ctx = open(1);
  ASSERT_TRUE(ctx);
  // Without FILES.RA the multi-area searches find nothing; the current area
  // is still read through the file base it was loaded from.
  ctx->SysPath = tmp.Join("empty");
  EXPECT_EQ(found(ScanFiles(ctx.get(), ScopeGroup, Access(0), any)), "");
  EXPECT_EQ(found(ScanFiles(ctx.get(), ScopeAll, Access(0), any)), "");
  EXPECT_EQ(found(ScanFiles(ctx.get(), ScopeArea, Access(0), any)), "1:NEW.ZIP 1:OLD.ZIP");
}

TEST(ScanScopeLabel, Names) {
  EXPECT_EQ(Label(ScopeArea), "Area");
  EXPECT_EQ(Label(ScopeGroup), "Group");
  EXPECT_EQ(Label(ScopeAll), "All");
  // An unknown scope is labelled as the area scope, although ScanFiles treats one as all areas.
  EXPECT_EQ(Label(static_cast<ScanScope>(-1)), "Area");
}

// A listing holds at most 65,535 entries, the first found: exactly that
// many is no cut; one more is, and the one past the bound is the one left
// out.
TEST(ScanBound, AtMost65535Entries) {
  testsupport::TempDir tmp;
  fixture::Install in{tmp.Join("bbs")};
  in.AddGroup({.num = 1, .name = "Big"});
  in.AddGroup({.num = 2, .name = "Small"});
  // 30000 + 30000 + 5535 = 65535, exactly the bound. Names count from F0, so the last entry of
  // area 3 is F5534.
  const std::vector<std::pair<uint16_t, int>> areas = {{1, 30000}, {2, 30000}, {3, 5535}};
  for (auto [num, files] : areas) {
    in.AddArea({.num = num, .name = "Area " + std::to_string(num), .group = 1});
    for (int i = 0; i < files; ++i) {
      in.AddFile(num, {.name = "F" + std::to_string(i), .size = 1, .onDisk = false});
    }
  }
  // In a group of its own, so the group scan stops at exactly 65535 entries and the scan of all
  // areas meets one more.
  in.AddArea({.num = 4, .name = "One more", .group = 2});
  in.AddFile(4, {.name = "LAST.ZIP", .size = 1});
  ASSERT_TRUE(in.Write());
  auto ctx = LoadArea(in.sysDir, "node", 1);
  ASSERT_TRUE(ctx) << ctx.error().Text();
  (*ctx)->Group.AreaNum = 1;
  for (auto [scope, cutWanted] : {std::pair{ScopeGroup, false}, std::pair{ScopeAll, true}}) {
    // Starts as the opposite of the wanted value, so the check fails unless the scan sets it, to
    // false as well as to true.
    bool cut = !cutWanted;
    FileList got = ScanFiles(ctx->get(), scope, Access(100), any, nullptr, &cut);
    EXPECT_EQ(got.size(), kMaxListing) << Label(scope);
    EXPECT_EQ(cut, cutWanted) << Label(scope);
    EXPECT_EQ(got.back().AreaNum(), 3) << Label(scope);
    EXPECT_EQ(got.back().ShortName(), "F5534") << Label(scope);
  }
}
