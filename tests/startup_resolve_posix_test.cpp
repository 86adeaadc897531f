// The start-up resolver on installations built on disk: what it settles on
// for the drop file, the caller, their area and group, and where each came
// from. The whole-door tests see these only through the door's messages.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "startup.h"
#include "support/fixture.h"
#include "support/fixture_users.h"
#include "support/tempdir.h"
#include "sys/fs.h"

namespace {

using testsupport::InDir;
using testsupport::TempDir;


// comm type 0, user record 4, Jane Doe, security 10, node 1.
const char* kDoor32 = "0\r\n0\r\n38400\r\nEleBBS\r\n4\r\nJane Doe\r\nJD\r\n10\r\n60\r\n1\r\n1\r\n";

// Area 3 in the area's own group 2, area 5 listed from security 50 up;
// group 1 exists, group 9 does not.
fixture::Install installation(const std::string& sys) {
  for (const char* v : {"RA", "RABBS", "ELE", "ELEBBS"}) ::unsetenv(v);
  fixture::Install in(sys);
  in.AddGroup({.num = 1, .name = "Utilities"});
  in.AddGroup({.num = 2, .name = "Archives"});
  in.AddArea({.num = 3, .name = "DOS tools", .group = 2});
  in.AddArea({.num = 5, .name = "Sysop only", .group = 2, .listSecurity = 50});
  in.AddFile(3, {.name = "PKZ204G.EXE", .size = 100, .description = "PKZIP"});
  in.AddFile(5, {.name = "SECRET.ZIP", .size = 10});
  return in;
}

TEST(Resolve, WhereEachDecisionComesFrom) {
  struct Case {
    const char* name;
    bool door32;
    bool local;
    bool exitInfo;  // else USERS.BBS record 2, named by DOOR.SYS
    uint16_t area, group;
    bool stop;
    const char* userRecFrom;
    const char* areaSrc;
    door::AreaOutcome outcome;
    const char* groupShown;
    bool groupMissing;
    bool unrestricted;
  };
  const Case cases[] = {
      {"door32.sys and EXITINFO.BBS", true, false, true, 3, 1, false, "door32.sys", "EXITINFO.BBS",
       door::AreaOutcome::Opens, "Utilities", false, false},
      // The rest is still worked out for the sysop's check.
      {"no door32.sys, no -local", false, false, true, 3, 1, true, "", "EXITINFO.BBS",
       door::AreaOutcome::Opens, "Utilities", false, false},
      {"-local, DOOR.SYS and USERS.BBS", false, true, false, 3, 9, false, "DOOR.SYS", "USERS.BBS",
       door::AreaOutcome::Opens, "Archives", true, true},
      {"area closed to security 10", true, false, true, 5, 0, false, "door32.sys", "EXITINFO.BBS",
       door::AreaOutcome::NotListed, "Archives", false, false},
      // The sysop at the console without a drop file sees every area.
      {"closed area, -local without door32.sys", false, true, false, 5, 0, false, "DOOR.SYS",
       "USERS.BBS", door::AreaOutcome::Opens, "Archives", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir t;
    std::string sys = t.Mkdir("bbs");
    std::string node = t.Mkdir("bbs/node1");
    fixture::Install in = installation(sys);
    ASSERT_TRUE(in.Write());
    if (c.door32) t.Write("bbs/node1/door32.sys", kDoor32);
    if (c.exitInfo) {
      t.Write("bbs/node1/EXITINFO.BBS", testsupport::ExitInfo({"Jane Doe", "", c.area, c.group}));
    } else {
      t.Write("bbs/msgbase/USERS.BBS",
              testsupport::UsersBBS({{"Sysop", "", 1, 1}, {"Jane Doe", "", c.area, c.group}}));
      t.Write("bbs/node1/DOOR.SYS", testsupport::DoorSys("2", ""));
    }

    InDir cd(node);
    door::Startup st = door::Resolve(c.local, sys, "/nonexistent", true);
    EXPECT_EQ(st.drop.stop, c.stop);
    EXPECT_EQ(st.link, door32::Link::Console);
    EXPECT_EQ(st.linkFromLocal, c.local);
    EXPECT_TRUE(st.linkFailure.empty());
    EXPECT_TRUE(st.install.Sys.found);
    EXPECT_EQ(st.userRecFrom, c.userRecFrom);
    EXPECT_EQ(st.session.Area, c.area);
    EXPECT_EQ(st.session.AreaSrc, c.areaSrc);
    EXPECT_EQ(st.access.Unrestricted, c.unrestricted);
    EXPECT_EQ(st.outcome, c.outcome);
    ASSERT_NE(st.area, nullptr);
    EXPECT_EQ(st.area->Area.AreaNum, c.area);
    EXPECT_EQ(sys::Native(st.database), in.HdrPath(c.area));
    EXPECT_EQ(st.group.Name, c.groupShown);
    EXPECT_EQ(st.callerGroupMissing, c.groupMissing);
    if (c.outcome == door::AreaOutcome::NotListed) {
      EXPECT_EQ(st.AreaFailure(), "file area 5: no access to this area");
    } else {
      EXPECT_EQ(st.AreaFailure(), "");
    }
  }
}

TEST(Resolve, AreaWithoutOneGivesTheStartupMessage) {
  TempDir t;
  std::string sys = t.Mkdir("bbs");
  std::string node = t.Mkdir("bbs/node1");
  ASSERT_TRUE(installation(sys).Write());
  t.Write("bbs/node1/door32.sys", kDoor32);

  InDir cd(node);
  door::Startup st = door::Resolve(false, sys, "/nonexistent", true);
  EXPECT_EQ(st.outcome, door::AreaOutcome::NoArea);
  EXPECT_EQ(st.area, nullptr);
  EXPECT_EQ(st.AreaFailure(), "could not read current file area from EXITINFO.BBS or USERS.BBS");
}

// The door itself stops at a missing door32.sys before it reads the
// installation; only the check looks further.
TEST(Resolve, DoorStopsAtAMissingDropFile) {
  TempDir t;
  std::string sys = t.Mkdir("bbs");
  std::string node = t.Mkdir("bbs/node1");
  ASSERT_TRUE(installation(sys).Write());
  t.Write("bbs/node1/EXITINFO.BBS", testsupport::ExitInfo({"Jane Doe", "", 3, 0}));

  InDir cd(node);
  door::Startup st = door::Resolve(false, sys, "/nonexistent", false);
  EXPECT_TRUE(st.drop.stop);
  EXPECT_TRUE(st.install.Sys.path.empty());
  EXPECT_EQ(st.session.Area, 0);
  EXPECT_EQ(st.area, nullptr);
}

// A database found outside the configured file base is where the area is
// read from; the installation's file base stays what CONFIG.RA names.
TEST(Resolve, DatabaseFoundElsewhereLeavesTheFileBase) {
  TempDir t;
  std::string sys = t.Mkdir("bbs");
  std::string node = t.Mkdir("bbs/node1");
  fixture::Install in = installation(sys);
  in.fileBase = sys + "/base";
  in.configPaths = {sys + "/base"};
  ASSERT_TRUE(in.Write());
  std::string moved = sys + "/filebase/fdb3.hdr";
  std::filesystem::create_directories(sys + "/filebase");
  std::filesystem::rename(in.HdrPath(3), moved);
  t.Write("bbs/node1/door32.sys", kDoor32);
  t.Write("bbs/node1/EXITINFO.BBS", testsupport::ExitInfo({"Jane Doe", "", 3, 0}));

  InDir cd(node);
  door::Startup st = door::Resolve(false, sys, "/nonexistent", true);
  ASSERT_EQ(st.outcome, door::AreaOutcome::Opens) << st.loadError;
  EXPECT_EQ(sys::Native(st.install.FileBase), sys + "/base/");
  EXPECT_EQ(sys::Native(st.database), moved);
  EXPECT_EQ(st.area->Entries.size(), 1u);
}

}  // namespace
