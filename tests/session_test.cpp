// Working out the caller's area from EXITINFO.BBS, USERS.BBS and DOOR.SYS as
// the BBS writes them.
#include "elebbs/session.h"

#include <gtest/gtest.h>

#include "elebbs/codec.h"
#include "support/fixture.h"
#include "support/fixture_users.h"
#include "support/tempdir.h"

namespace elebbs {
namespace {

using testsupport::TempDir;
using testsupport::UserFields;

// The directory form the door hands around: backslashes, one at the end.
std::string dirOf(std::string native) {
  for (char& c : native) {
    if (c == '/') c = '\\';
  }
  return native + "\\";
}

// An installation with nothing in it yet: the system directory, its
// message base directory and a node directory; the caller's area is worked
// out from whatever a test writes there.
struct Bbs {
  TempDir t;
  std::string sys = t.Mkdir("bbs");
  std::string node = t.Mkdir("node");

  void users(const std::string& bytes) const { t.Write("bbs/msgbase/users.bbs", bytes); }
  Session resolve(const std::string& real, const std::string& handle, int32_t rec = 0) const {
    return ResolveSession(node, fixture::InstallAt(sys), real, handle, rec);
  }
};

// The search by name compares the caller's names and the record's Pascal
// strings trimmed and upper-cased by the Unicode rules, the record's in
// CP437.
TEST(Session, NamesAsTheRecordHoldsThem) {
  struct Case {
    const char* what;
    std::string field;  // the record's name field: length byte and CP437 bytes
    std::string real;   // UTF-8
    bool found;
  } cases[] = {
      {"CP437 o-umlaut, lower case", "\x0Aj\x94rg smith", "J\xC3\x96RG SMITH", true},
      {"the caller's name trimmed and upper-cased", "\x0BJ\x99RG M\x9ALLER",
       "  j\xC3\xB6rg m\xC3\xBCller\t", true},
      {"padded inside the field", "\x0C  jane doe  ", "Jane Doe", true},
      {"no-break spaces trimmed on both sides", "\x03\xFFX\xFF", "\xC2\xA0x\xC2\xA0", true},
      {"no prefix matches", "\x08jane doe", "Jane Do", false},
      {"35 characters fit", "\x23" + std::string(35, 'a'), std::string(35, 'a'), true},
      {"a length over 35 is no name", "\x24" + std::string(36, 'a'), std::string(36, 'a'), false},
  };
  for (const auto& c : cases) {
    Bbs b;
    std::string rec = testsupport::UserRecord({.fileArea = 7, .fileGroup = 1});
    rec.replace(0, c.field.size(), c.field);
    b.users(rec);
    EXPECT_EQ(b.resolve(c.real, "").Area, c.found ? 7 : 0) << c.what;
  }
}

TEST(Session, SearchPassesOverImplausibleAreaWords) {
  // The caller's name appears in three records; only a word from 1 to 64999
  // makes a record count.
  struct Case {
    uint16_t firstArea;
    uint16_t want;
  } cases[] = {{0, 7}, {65000, 7}, {65535, 7}, {64999, 64999}, {1, 1}};
  for (const auto& c : cases) {
    Bbs b;
    b.users(testsupport::UsersBBS(
        {{"Other", "", 9, 9}, {"Jane Doe", "", c.firstArea, 2}, {"Jane Doe", "", 7, 4}}));
    Session s = b.resolve("jane doe", "");
    EXPECT_EQ(s.Area, c.want) << c.firstArea;
    // The group says which of the two records gave the area.
    EXPECT_EQ(s.Group, c.want == 7 ? 4 : 2) << c.firstArea;
  }
}

TEST(Session, SearchByNameOrHandle) {
  std::string blob = testsupport::UsersBBS(
      {{"Sysop", "Boss", 1, 1}, {"Jane Doe", "Zorro", 12, 3}, {"Bob", "Jane Doe", 20, 5}});
  Bbs b;
  b.users(blob);
  struct Case {
    const char* real;
    const char* handle;
    uint16_t area;
  } cases[] = {
      {"Jane Doe", "", 12},        // real name in the name field
      {"", "zorro", 12},           // handle in the handle field
      {"nobody", "jane doe", 12},  // handle found in a name field: the first match wins
      {"Boss", "", 1},             // real name found in a handle field
      {"nobody", "nothing", 0},
      {"", "", 0},  // empty names are never searched for
      {"  ", "\t", 0},
  };
  for (const auto& c : cases) {
    Session s = b.resolve(c.real, c.handle);
    EXPECT_EQ(s.Area, c.area) << c.real << "/" << c.handle;
    EXPECT_EQ(s.AreaSrc, c.area != 0 ? "USERS.BBS" : "") << c.real << "/" << c.handle;
  }
  // The real name is searched through the whole file before the handle.
  Session s = b.resolve("Bob", "Zorro");
  EXPECT_EQ(s.Area, 20);
  EXPECT_EQ(s.Group, 5);
  // A record cut short before its group word is not found.
  std::string cut = blob.substr(0, 2 * testsupport::kUsersRecordSize + 959);
  b.users(cut);
  EXPECT_EQ(b.resolve("Bob", "").Area, 0);
  b.users(cut + "x");
  EXPECT_EQ(b.resolve("Bob", "").Area, 20);
}

// A record named by number is the caller's when either of the caller's
// names is the record's name or handle. Record 2 (counted from 1) has no
// area, so record 2 counted from 0 is the one judged; a name that does not
// match it falls back to the search, which finds the same names earlier
// in the file, so the area says which way the record was taken.
TEST(Session, RecordByNumberMatchesEitherName) {
  Bbs b;
  b.users(testsupport::UsersBBS(
      {{"Jane Doe", "Zorro", 5, 1}, {"Sysop", "", 0, 0}, {"Jane Doe", "Zorro", 3, 3}}));
  struct Case {
    const char* real;
    const char* handle;
    bool matches;
  } cases[] = {
      {"jane doe", "", true},  {" JANE DOE ", "x", true}, {"zorro", "", true},
      {"x", "jane doe", true}, {"x", "ZORRO", true},      {"x", "y", false},
      {"", "", true},          {"", "y", false},          {"jane", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(b.resolve(c.real, c.handle, 2).Area, c.matches ? 3 : 0) << c.real << "/" << c.handle;
  }
}

// USERS.BBS with five users; the caller, Jane Doe, is record 4 counted from 1.
std::string fiveUsers() {
  return testsupport::UsersBBS({{"Sysop", "", 1, 1},
                                {"Ann", "", 2, 1},
                                {"Bob", "", 3, 1},
                                {"Jane Doe", "", 14, 6},
                                {"Zed", "", 5, 2}});
}

TEST(Session, UsersBBSByRecordNumber) {
  Bbs b;
  b.users(fiveUsers());
  struct Case {
    const char* what;
    const char* real;
    int32_t rec;
    uint16_t area;
    uint16_t group;
  } cases[] = {
      {"from 1, names match", "Jane Doe", 4, 14, 6},
      {"one too early: record 3 from 1 is Bob, record 3 from 0 is Jane", "Jane Doe", 3, 14, 6},
      {"empty real name takes record 5 from 1 unchecked", "", 5, 5, 2},
      {"empty real name, record 2", "", 2, 2, 1},
      {"wrong number falls back to the search", "Jane Doe", 1, 14, 6},
      {"past the end falls back to the search", "Jane Doe", 99, 14, 6},
      {"huge number", "Jane Doe", 2147483647, 14, 6},
      {"no number", "Jane Doe", 0, 14, 6},
      {"negative", "Jane Doe", -3, 14, 6},
      {"unknown caller", "Nobody", 4, 0, 0},
  };
  for (const auto& c : cases) {
    Session s = b.resolve(c.real, "", c.rec);
    EXPECT_EQ(s.Area, c.area) << c.what;
    EXPECT_EQ(s.Group, c.group) << c.what;
  }
}

TEST(Session, UsersBBSRecordNumberEdges) {
  // Record 2 from 1 has area 0: with an empty real name it is accepted but
  // gives nothing, and record 2 from 0 must still match by name.
  Bbs b;
  b.users(
      testsupport::UsersBBS({{"Sysop", "", 1, 1}, {"Jane Doe", "", 0, 0}, {"Jane Doe", "", 8, 2}}));
  EXPECT_EQ(b.resolve("", "", 2).Area, 8);  // empty names match all
  EXPECT_EQ(b.resolve("", "Zed", 2).Area, 0);
  EXPECT_EQ(b.resolve("Jane Doe", "", 2).Area, 8);

  // A file shorter than one record is not read at all.
  Bbs shortFile;
  shortFile.users(testsupport::UserRecord({"Jane Doe", "", 4, 4}).substr(0, 1015));
  EXPECT_EQ(shortFile.resolve("Jane Doe", "", 1).Area, 0);

  // Not in the message base directory DOOR.SYS names: its parent is tried.
  Bbs up;
  std::string msgs = up.t.Mkdir("data/msgbase");
  up.t.Write("data/users.bbs", fiveUsers());
  up.t.Write("node/door.sys", testsupport::DoorSys("0", msgs));
  Session s = up.resolve("Jane Doe", "");
  EXPECT_EQ(s.MsgBasePath, dirOf(msgs));
  EXPECT_EQ(s.Area, 14);
  // Only the parent: two levels up is not looked at.
  Bbs deeper;
  deeper.t.Write("data/users.bbs", fiveUsers());
  deeper.t.Write("node/door.sys", testsupport::DoorSys("0", deeper.t.Mkdir("data/a/b")));
  EXPECT_EQ(deeper.resolve("Jane Doe", "").Area, 0);
}

TEST(Session, DoorSysLines) {
  Bbs b;
  std::string msgs = b.t.Mkdir("msgs");
  struct Case {
    int lines;
    std::string line26;
    std::string line33;
    int32_t rec;
    std::string base;  // "": the system directory, as without DOOR.SYS
  } cases[] = {
      {52, " 7 ", msgs, 7, dirOf(msgs)},
      {33, "+12", " " + msgs + "/ ", 12, dirOf(msgs)},
      {30, "7", msgs, 7, ""},  // too short for line 33
      {25, "7", msgs, 0, ""},  // too short for both
      {52, "seven", b.t.Join("missing"), 0, ""},
      {52, "-4", "", -4, ""},
  };
  for (const auto& c : cases) {
    std::string node = b.t.Mkdir("node" + std::to_string(&c - cases));
    b.t.Write("node" + std::to_string(&c - cases) + "/DOOR.SYS",
              testsupport::DoorSys(c.line26, c.line33, c.lines));
    EXPECT_EQ(ParseDoorSysUserRec(node), c.rec) << c.lines << " lines, " << c.line26;
    EXPECT_EQ(ResolveSession(node, fixture::InstallAt(b.sys), "", "", 0).MsgBasePath,
              c.base.empty() ? dirOf(b.sys) : c.base)
        << c.lines << " lines, " << c.line33;
  }
  EXPECT_EQ(ParseDoorSysUserRec(b.t.Mkdir("empty")), 0);

  // A line beyond 64 KiB spoils the whole file.
  std::string node = b.t.Mkdir("long");
  b.t.Write("long/door.sys", std::string(70000, 'x') + "\r\n" + testsupport::DoorSys("7", msgs));
  EXPECT_EQ(ParseDoorSysUserRec(node), 0);
  EXPECT_EQ(ResolveSession(node, fixture::InstallAt(b.sys), "", "", 0).MsgBasePath, dirOf(b.sys));
}

// CONFIG.RA is searched byte by byte for a short Pascal string naming a
// directory that holds USERS.BBS.
TEST(Session, MessageBaseFromConfigRA) {
  auto pascal = [](const std::string& s) {
    return std::string(1, static_cast<char>(s.size())) + s;
  };
  auto pad = [](std::string s) { return s + std::string(80, '\0'); };

  // Not a path, a relative path, then two directories: the first that
  // holds USERS.BBS is taken, trimmed, with backslashes and one at its end.
  {
    Bbs b;
    std::string first = b.t.Mkdir("first");
    std::string second = b.t.Mkdir("second");
    b.t.Write("bbs/config.ra", pad(std::string(5, 'x') + pascal("hello") + pascal("\\rel\\dir") +
                                   pascal(" " + first + " ") + pascal(second)));
    EXPECT_EQ(b.resolve("", "").MsgBasePath, dirOf(b.sys));
    b.t.Write("second/users.bbs", fiveUsers());
    EXPECT_EQ(b.resolve("", "").MsgBasePath, dirOf(second));
    b.t.Write("first/users.bbs", fiveUsers());
    EXPECT_EQ(b.resolve("", "").MsgBasePath, dirOf(first));
  }

  // Strings longer than 60 bytes are not read.
  for (size_t len : {60, 61}) {
    Bbs b;
    std::string dir = b.t.Join(std::string(len - b.t.path().size() - 1, 'a'));
    ASSERT_EQ(dir.size(), len);
    b.t.Write(dir.substr(b.t.path().size() + 1) + "/users.bbs", fiveUsers());
    b.t.Write("bbs/config.ra", pad(pascal(dir)));
    EXPECT_EQ(b.resolve("", "").MsgBasePath, len == 60 ? dirOf(dir) : dirOf(b.sys)) << len;
  }

  // A string at offset 2 is read only when 61 bytes from there are present.
  {
    Bbs b;
    std::string dir = b.t.Mkdir("m");
    b.t.Write("m/users.bbs", fiveUsers());
    std::string tight = "xx" + pascal(dir) + std::string(59 - dir.size(), '\0');
    b.t.Write("bbs/config.ra", tight);
    EXPECT_EQ(b.resolve("", "").MsgBasePath, dirOf(b.sys));
    b.t.Write("bbs/config.ra", tight + std::string(1, '\0'));
    EXPECT_EQ(b.resolve("", "").MsgBasePath, dirOf(dir));
  }
}

TEST(Session, FindMsgBasePath) {
  Bbs b;
  auto base = [&b] { return b.resolve("", "").MsgBasePath; };
  // Nothing anywhere: the system directory.
  EXPECT_EQ(base(), dirOf(b.sys));
  // A subdirectory named msgs, then msgbase, which comes first.
  b.t.Write("bbs/msgs/USERS.BBS", fiveUsers());
  EXPECT_EQ(base(), dirOf(b.t.Join("bbs/msgs")));
  b.t.Write("bbs/msgbase/users.bbs", fiveUsers());
  EXPECT_EQ(base(), dirOf(b.t.Join("bbs/msgbase")));
  // CONFIG.RA naming a directory with USERS.BBS wins over the subdirectories.
  std::string other = b.t.Mkdir("data/users");
  b.t.Write("data/users/users.bbs", fiveUsers());
  std::string cfg(400, '\0');
  std::string named = b.t.Join("nothere");
  cfg.replace(10, 1 + named.size(), std::string(1, static_cast<char>(named.size())) + named);
  cfg.replace(100, 1 + other.size(), std::string(1, static_cast<char>(other.size())) + other);
  b.t.Write("bbs/CONFIG.RA", cfg);
  EXPECT_EQ(base(), dirOf(other));
  // DOOR.SYS line 33 wins over everything.
  std::string fromDoor = b.t.Mkdir("door-msgs");
  b.t.Write("node/door.sys", testsupport::DoorSys("1", fromDoor));
  EXPECT_EQ(base(), dirOf(fromDoor));
}

TEST(Session, ExitInfoByNameOrFixedWords) {
  UserFields jane{"Jane Doe", "Zorro", 12, 3};
  UserFields stranger{"Someone Else", "", 21, 4};
  struct Case {
    const char* what;
    std::string file;
    uint16_t area;
    uint16_t group;
  };
  std::vector<Case> cases = {
      {"name at 241", testsupport::ExitInfo(jane), 12, 3},
      {"handle at 241+266", testsupport::ExitInfo({"", "Zorro", 12, 3}), 12, 3},
      // Another BBS version puts the record elsewhere: found by name there.
      {"name at 300", std::string(59, '\x01') + testsupport::ExitInfo(jane), 12, 3},
      {"no name match, 1201 bytes: fixed words", testsupport::ExitInfo(stranger, 1201), 21, 4},
      {"no name match, 1200 bytes", testsupport::ExitInfo(stranger, 1200), 0, 0},
      {"name match with area 0, fixed words are 0 too",
       testsupport::ExitInfo({"Jane Doe", "", 0, 3}), 0, 0},
  };
  // The node information before 241 holds the caller's name as the last
  // caller, and the bytes 955 on from there read as area 77: the record at
  // its fixed place still wins.
  std::string lastCaller = testsupport::ExitInfo(jane);
  testsupport::PutPascalBytes(lastCaller, 6, 35, "Jane Doe");
  elebbs::putU16(lastCaller, 6 + 955, 77);
  cases.push_back({"the fixed place before a name earlier in the file", lastCaller, 12, 3});
  // Someone else at the fixed place: the caller's record further on.
  cases.push_back({"another name at 241, the caller's record after it",
                   testsupport::ExitInfo(stranger) + testsupport::UserRecord(jane), 12, 3});
  for (const auto& c : cases) {
    TempDir t;
    std::string node = t.Mkdir("node");
    t.Write("node/EXITINFO.BBS", c.file);
    Session s = ResolveSession(node, fixture::InstallAt(t.Mkdir("bbs")), "jane doe", "zorro", 0);
    EXPECT_EQ(s.Area, c.area) << c.what;
    EXPECT_EQ(s.Group, c.group) << c.what;
    EXPECT_EQ(s.AreaSrc, c.area ? "EXITINFO.BBS" : "") << c.what;
    EXPECT_EQ(s.GroupSrc, c.area ? "EXITINFO.BBS" : "") << c.what;
  }
}

// A single-line system: the host writes EXITINFO.BBS into the system
// directory. The node directory's still comes first. The caller's flags and
// birth date come with the record that gave the area.
TEST(Session, ExitInfoInTheSystemDirectoryAndTheCallersRecord) {
  TempDir t;
  std::string sys = t.Mkdir("bbs");
  std::string node = t.Mkdir("bbs/node1");
  t.Write("bbs/msgbase/users.bbs",
          testsupport::UsersBBS({{.name = "Jane Doe", .fileArea = 14, .fileGroup = 6,
                                  .flags = 0x80, .birthDate = "01-02-03"}}));
  UserFields fromExit{.name = "Jane Doe", .fileArea = 30, .fileGroup = 9, .flags = 0x04000201,
                      .birthDate = "12-24-70"};
  t.Write("bbs/EXITINFO.BBS", testsupport::ExitInfo(fromExit));
  Session s = ResolveSession(node, fixture::InstallAt(sys), "Jane Doe", "", 1);
  EXPECT_EQ(s.Area, 30);
  EXPECT_EQ(s.AreaSrc, "EXITINFO.BBS");
  EXPECT_EQ(s.Flags, (std::array<uint8_t, 4>{1, 2, 0, 4}));
  EXPECT_EQ(s.BirthDate, "12-24-70");

  fromExit.fileArea = 31;
  t.Write("bbs/node1/exitinfo.bbs", testsupport::ExitInfo(fromExit));
  EXPECT_EQ(ResolveSession(node, fixture::InstallAt(sys), "Jane Doe", "", 1).Area, 31);

  // Neither: USERS.BBS, with its record's flags.
  TempDir u;
  u.Write("bbs/msgbase/users.bbs",
          testsupport::UsersBBS({{.name = "Jane Doe", .fileArea = 14, .fileGroup = 6,
                                  .flags = 0x80, .birthDate = "01-02-03"}}));
  s = ResolveSession(u.Mkdir("bbs/node1"), fixture::InstallAt(u.Join("bbs")), "Jane Doe", "", 1);
  EXPECT_EQ(s.AreaSrc, "USERS.BBS");
  EXPECT_EQ(s.Flags, (std::array<uint8_t, 4>{0x80, 0, 0, 0}));
  EXPECT_EQ(s.BirthDate, "01-02-03");
}

TEST(Session, ResolveOrderAndFields) {
  TempDir t;
  std::string sys = t.Mkdir("bbs");
  std::string node = t.Mkdir("node");
  t.Write("bbs/msgbase/users.bbs", fiveUsers());

  Session s = ResolveSession(node, fixture::InstallAt(sys), "Jane Doe", "JD", 4);
  EXPECT_EQ(s.Area, 14);
  EXPECT_EQ(s.Group, 6);
  EXPECT_EQ(s.AreaSrc, "USERS.BBS");
  EXPECT_EQ(s.GroupSrc, "USERS.BBS");
  EXPECT_EQ(s.RealName, "Jane Doe");
  EXPECT_EQ(s.HandleName, "JD");
  EXPECT_EQ(s.UserRec, 4);
  EXPECT_EQ(s.SysPath, sys);
  EXPECT_EQ(s.MsgBasePath, dirOf(t.Join("bbs/msgbase")));

  // EXITINFO.BBS in the node directory comes before USERS.BBS.
  t.Write("node/exitinfo.bbs", testsupport::ExitInfo({"Jane Doe", "", 30, 9}));
  s = ResolveSession(node, fixture::InstallAt(sys), "Jane Doe", "", 4);
  EXPECT_EQ(s.Area, 30);
  EXPECT_EQ(s.AreaSrc, "EXITINFO.BBS");

  // USERS.BBS only in the system directory, not where the message base is.
  TempDir u;
  std::string sys2 = u.Mkdir("bbs");
  std::string node2 = u.Mkdir("bbs/node2");
  u.Write("bbs/node2/door.sys", testsupport::DoorSys("0", u.Mkdir("elsewhere/empty")));
  u.Write("bbs/USERS.BBS", testsupport::UsersBBS({{"Jane Doe", "", 40, 0}}));
  s = ResolveSession(node2, fixture::InstallAt(sys2), "Jane Doe", "", 0);
  EXPECT_EQ(s.MsgBasePath, dirOf(u.Join("elsewhere/empty")));
  EXPECT_EQ(s.Area, 40);
  // Group 0 and no FILES.RA: the group stays 0.
  EXPECT_EQ(s.Group, 0);
  EXPECT_EQ(s.GroupSrc, "USERS.BBS");

  // Nothing at all.
  TempDir none;
  s = ResolveSession(none.Mkdir("n"), fixture::InstallAt(none.Mkdir("s")), "Jane Doe", "", 3);
  EXPECT_EQ(s.Area, 0);
  EXPECT_EQ(s.Group, 0);
  EXPECT_EQ(s.AreaSrc, "");
  EXPECT_EQ(s.GroupSrc, "");
}

// The lines the caller gave the BBS come from the record that gave the
// area: EXITINFO.BBS's copy first, else USERS.BBS.
TEST(Session, ScreenLengthFromTheCallersRecord) {
  TempDir t;
  std::string sys = t.Mkdir("bbs");
  std::string node = t.Mkdir("node");
  t.Write("bbs/msgbase/users.bbs",
          testsupport::UsersBBS({{.name = "Jane Doe", .fileArea = 14, .screenLength = 50}}));
  EXPECT_EQ(ResolveSession(node, fixture::InstallAt(sys), "Jane Doe", "", 1).ScreenLength, 50);
  t.Write("node/exitinfo.bbs",
          testsupport::ExitInfo({.name = "Jane Doe", .fileArea = 30, .screenLength = 43}));
  EXPECT_EQ(ResolveSession(node, fixture::InstallAt(sys), "Jane Doe", "", 1).ScreenLength, 43);
}

TEST(Session, GroupFromFilesRA) {
  struct Case {
    const char* what;
    uint16_t userGroup;
    uint16_t areaGroup;
    uint16_t group;
    const char* groupSrc;
  } cases[] = {
      {"user record has no group: the area's", 0, 5, 5, "FILES.RA"},
      {"neither has one", 0, 0, 0, "USERS.BBS"},
      {"the user record's group wins", 3, 5, 3, "USERS.BBS"},
  };
  for (const auto& c : cases) {
    testsupport::TempDir t;
    fixture::Install in(t.Join("bbs"));
    in.AddArea({.num = 4, .name = "Other", .group = 9});
    in.AddArea({.num = 12, .name = "Utilities", .group = c.areaGroup});
    ASSERT_TRUE(in.Write());
    ASSERT_TRUE(fixture::WriteBytes(t.Join("bbs/msgbase/USERS.BBS"),
                                    testsupport::UsersBBS({{"Jane Doe", "", 12, c.userGroup}})));
    Session s = ResolveSession(t.Join("node"), fixture::InstallAt(t.Join("bbs")), "Jane Doe", "", 0);
    EXPECT_EQ(s.Area, 12) << c.what;
    EXPECT_EQ(s.AreaSrc, "USERS.BBS") << c.what;
    EXPECT_EQ(s.Group, c.group) << c.what;
    EXPECT_EQ(s.GroupSrc, c.groupSrc) << c.what;
  }
}

}  // namespace
}  // namespace elebbs
