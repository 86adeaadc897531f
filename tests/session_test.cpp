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

TEST(Session, NormNameAndMatchPascal) {
  EXPECT_EQ(normName("  j\xC3\xB6rg m\xC3\xBCller\t"), "J\xC3\x96RG M\xC3\x9CLLER");
  EXPECT_EQ(normName("\xC2\xA0x\xC2\xA0"), "X");

  struct Case {
    std::string field;  // length byte and CP437 bytes
    const char* name;   // normal form
    size_t max;
    bool want;
  } cases[] = {
      {"\x0Aj\x94rg smith", "J\xC3\x96RG SMITH", 35, true},  // CP437 o-umlaut, lower case
      {"\x0C  jane doe  ", "JANE DOE", 35, true},            // padded inside the field
      {"\x08jane doe", "JANE DO", 35, false},                // no prefix matches here
      {"\x08jane doe", "JANE DOE", 7, false},                // longer than allowed
      {std::string("\x00jane", 5), "", 35, false},           // empty string never matches
      {"\x09jane doe", "JANE DOE", 35, false},               // length runs past the data
      {"\x01", "", 35, false},                               // fewer than two bytes
  };
  for (const auto& c : cases) {
    EXPECT_EQ(matchPascal(c.field, c.name, c.max), c.want) << c.name << " max " << c.max;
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
    std::string blob = testsupport::UsersBBS(
        {{"Other", "", 9, 9}, {"Jane Doe", "", c.firstArea, 2}, {"Jane Doe", "", 7, 4}});
    auto off = findUserRecOffset(blob, "jane doe", "");
    ASSERT_TRUE(off.has_value()) << c.firstArea;
    UserArea a = fileAreaFromUserBlob(blob, "jane doe", "");
    EXPECT_EQ(a.Area, c.want) << c.firstArea;
    EXPECT_EQ(*off, c.want == 7 ? 2 * testsupport::kUsersRecordSize : testsupport::kUsersRecordSize)
        << c.firstArea;
  }
}

TEST(Session, SearchByNameOrHandle) {
  std::string blob = testsupport::UsersBBS(
      {{"Sysop", "Boss", 1, 1}, {"Jane Doe", "Zorro", 12, 3}, {"Bob", "Jane Doe", 20, 5}});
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
    UserArea a = fileAreaFromUserBlob(blob, c.real, c.handle);
    EXPECT_EQ(a.Area, c.area) << c.real << "/" << c.handle;
    EXPECT_EQ(a.Found, c.area != 0) << c.real << "/" << c.handle;
  }
  // The real name is searched through the whole file before the handle.
  UserArea a = fileAreaFromUserBlob(blob, "Bob", "Zorro");
  EXPECT_EQ(a.Area, 20);
  EXPECT_EQ(a.Group, 5);
  // A record cut short before its group word is not found.
  std::string cut = blob.substr(0, 2 * testsupport::kUsersRecordSize + 959);
  EXPECT_EQ(fileAreaFromUserBlob(cut, "Bob", "").Area, 0);
  EXPECT_EQ(fileAreaFromUserBlob(cut + "x", "Bob", "").Area, 20);
}

TEST(Session, NamesMatchUser) {
  std::string rec = testsupport::UserRecord({"Jane Doe", "Zorro", 1, 1});
  struct Case {
    const char* real;
    const char* handle;
    bool want;
  } cases[] = {
      {"jane doe", "", true},  {" JANE DOE ", "x", true}, {"zorro", "", true},
      {"x", "jane doe", true}, {"x", "ZORRO", true},      {"x", "y", false},
      {"", "", true},          {"", "y", false},          {"jane", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(namesMatchUser(rec, c.real, c.handle), c.want) << c.real << "/" << c.handle;
  }
  EXPECT_FALSE(namesMatchUser(rec.substr(0, 301), "jane doe", ""));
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
  TempDir t;
  t.Write("msgs/users.bbs", fiveUsers());
  std::string dir = dirOf(t.Join("msgs"));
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
    UserArea a = readUsersBBS(dir, c.real, "", c.rec);
    EXPECT_EQ(a.Area, c.area) << c.what;
    EXPECT_EQ(a.Group, c.group) << c.what;
  }
}

TEST(Session, UsersBBSRecordNumberEdges) {
  TempDir t;
  // Record 2 from 1 has area 0: with an empty real name it is accepted but
  // gives nothing, and record 2 from 0 must still match by name.
  t.Write(
      "a/USERS.BBS",
      testsupport::UsersBBS({{"Sysop", "", 1, 1}, {"Jane Doe", "", 0, 0}, {"Jane Doe", "", 8, 2}}));
  EXPECT_EQ(readUsersBBS(dirOf(t.Join("a")), "", "", 2).Area, 8);  // empty names match all
  EXPECT_EQ(readUsersBBS(dirOf(t.Join("a")), "", "Zed", 2).Area, 0);
  EXPECT_EQ(readUsersBBS(dirOf(t.Join("a")), "Jane Doe", "", 2).Area, 8);

  // A file shorter than one record is not read at all.
  t.Write("short/users.bbs", testsupport::UserRecord({"Jane Doe", "", 4, 4}).substr(0, 1015));
  EXPECT_FALSE(readUsersBBS(dirOf(t.Join("short")), "Jane Doe", "", 1).Found);

  // Not in the directory: its parent is tried.
  t.Write("bbs/users.bbs", fiveUsers());
  t.Mkdir("bbs/msgbase");
  EXPECT_EQ(readUsersBBS(dirOf(t.Join("bbs/msgbase")), "Jane Doe", "", 0).Area, 14);
  EXPECT_FALSE(readUsersBBS(dirOf(t.Join("nowhere/deeper")), "Jane Doe", "", 0).Found);
}

TEST(Session, DoorSysLines) {
  TempDir t;
  std::string msgs = t.Mkdir("msgs");
  struct Case {
    int lines;
    std::string line26;
    std::string line33;
    int32_t rec;
    std::string base;
  } cases[] = {
      {52, " 7 ", msgs, 7, dirOf(msgs)},
      {33, "+12", " " + msgs + "/ ", 12, dirOf(msgs)},
      {30, "7", msgs, 7, ""},  // too short for line 33
      {25, "7", msgs, 0, ""},  // too short for both
      {52, "seven", t.Join("missing"), 0, ""},
      {52, "-4", "", -4, ""},
  };
  for (const auto& c : cases) {
    std::string node = t.Mkdir("node" + std::to_string(&c - cases));
    t.Write("node" + std::to_string(&c - cases) + "/DOOR.SYS",
            testsupport::DoorSys(c.line26, c.line33, c.lines));
    EXPECT_EQ(ParseDoorSysUserRec(node), c.rec) << c.lines << " lines, " << c.line26;
    EXPECT_EQ(doorSysMsgBase(node), c.base) << c.lines << " lines, " << c.line33;
  }
  EXPECT_EQ(ParseDoorSysUserRec(t.Mkdir("empty")), 0);

  // A line beyond 64 KiB spoils the whole file.
  std::string node = t.Mkdir("long");
  t.Write("long/door.sys", std::string(70000, 'x') + "\r\n" + testsupport::DoorSys("7", msgs));
  EXPECT_EQ(ParseDoorSysUserRec(node), 0);
  EXPECT_FALSE(readLines(t.Join("long/door.sys")).has_value());
  EXPECT_FALSE(readLines(t.Join("long/none")).has_value());
}

TEST(Session, ScanExistingDir) {
  auto pascal = [](const std::string& s) {
    return std::string(1, static_cast<char>(s.size())) + s;
  };
  auto pad = [](std::string s) { return s + std::string(80, '\0'); };
  auto is = [](const std::string& want) {
    return [want](const std::string& d) { return d == want; };
  };
  // Not a path, a relative path, then the one the test accepts.
  std::string data = pad(std::string(5, 'x') + pascal("hello") + pascal("\\rel\\dir") +
                         pascal(" C:/RA/Msgs ") + pascal("C:\\RA\\OTHER"));
  EXPECT_EQ(scanExistingDir(data, is("C:\\RA\\Msgs\\")), "C:\\RA\\Msgs\\");
  EXPECT_EQ(scanExistingDir(data, is("C:\\RA\\OTHER\\")), "C:\\RA\\OTHER\\");
  EXPECT_EQ(scanExistingDir(data, is("x")), "");
  // Strings longer than 60 bytes, or too close to the end, are not read.
  auto any = [](const std::string&) { return true; };
  EXPECT_EQ(scanExistingDir(pad(pascal("C:\\" + std::string(58, 'a'))), any), "");
  EXPECT_EQ(scanExistingDir(pad(pascal("C:\\" + std::string(57, 'a'))), any),
            "C:\\" + std::string(57, 'a') + "\\");
  // A string at offset 2 is read only when 61 bytes from there are present.
  std::string tight = "xx" + pascal("D:\\M") + std::string(55, '\0');
  EXPECT_EQ(scanExistingDir(tight, any), "");
  EXPECT_EQ(scanExistingDir(tight + std::string(1, '\0'), any), "D:\\M\\");
}

TEST(Session, FindMsgBasePath) {
  TempDir t;
  std::string sys = t.Mkdir("bbs");
  std::string node = t.Mkdir("node1");
  // Nothing anywhere: the system directory.
  EXPECT_EQ(findMsgBasePath(sys, node), dirOf(sys));
  // A subdirectory named msgs, then msgbase, which comes first.
  t.Write("bbs/msgs/USERS.BBS", fiveUsers());
  EXPECT_EQ(findMsgBasePath(sys, node), dirOf(t.Join("bbs/msgs")));
  t.Write("bbs/msgbase/users.bbs", fiveUsers());
  EXPECT_EQ(findMsgBasePath(sys, node), dirOf(t.Join("bbs/msgbase")));
  // CONFIG.RA naming a directory with USERS.BBS wins over the subdirectories.
  std::string other = t.Mkdir("data/users");
  t.Write("data/users/users.bbs", fiveUsers());
  std::string cfg(400, '\0');
  std::string named = t.Join("nothere");
  cfg.replace(10, 1 + named.size(), std::string(1, static_cast<char>(named.size())) + named);
  cfg.replace(100, 1 + other.size(), std::string(1, static_cast<char>(other.size())) + other);
  t.Write("bbs/CONFIG.RA", cfg);
  EXPECT_EQ(findMsgBasePath(sys, node), dirOf(other));
  // DOOR.SYS line 33 wins over everything.
  std::string fromDoor = t.Mkdir("door-msgs");
  t.Write("node1/door.sys", testsupport::DoorSys("1", fromDoor));
  EXPECT_EQ(findMsgBasePath(sys, node), dirOf(fromDoor));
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
