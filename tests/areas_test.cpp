// FILES.RA and FGROUPS.RA: record decoding, finding an area with its
// fallbacks, groups, and the list of searchable areas.
#include "elebbs/areas.h"

#include <gtest/gtest.h>

#include "support/fixture.h"
#include "sys/fs.h"

namespace {

using elebbs::FilesArea;
using fixture::AreaSpec;

// Nearly every field has a value of its own, so two fields read from each other's place cannot
// pass. The name has a letter outside ASCII, which must survive the way into the record and back.
TEST(Areas, ParseEveryField) {
  AreaSpec s{.num = 513,
             .name =
                 "Fran\xC3\xA7"
                 "ais",
             .attrib = 0x28,
             .filePath = "D:\\FILES\\FR\\",
             .killDaysDL = 3,
             .killDaysFD = 4,
             .password = "SECRET",
             .moveArea = 6,
             .age = 7,
             .convertExt = 8,
             .group = 9,
             .attrib2 = 10,
             .defCost = 11,
             .uploadArea = 12,
             .uploadSecurity = 13,
             .security = 14,
             .flags = 0x04030201,
             .notFlags = 0x80400000,
             .listSecurity = 150,
             .listFlags = 0x00FF00FF,
             .listNotFlags = 0xFFFFFFFF,
             .altGroup = {16, 17, 18},
             .device = 19};
  FilesArea a = elebbs::parseFilesArea(fixture::EncodeFilesArea(s));
  EXPECT_EQ(a.AreaNum, 513);
  EXPECT_EQ(a.Name, s.name);
  EXPECT_EQ(a.Attrib, 0x28);
  EXPECT_EQ(a.FilePath, s.filePath);
  EXPECT_EQ(a.KillDaysDL, 3);
  EXPECT_EQ(a.KillDaysFD, 4);
  EXPECT_EQ(a.Password, "SECRET");
  EXPECT_EQ(a.MoveArea, 6);
  EXPECT_EQ(a.Age, 7);
  EXPECT_EQ(a.ConvertExt, 8);
  EXPECT_EQ(a.Group, 9);
  EXPECT_EQ(a.Attrib2, 10);
  EXPECT_EQ(a.DefCost, 11);
  EXPECT_EQ(a.UploadArea, 12);
  EXPECT_EQ(a.UploadSecurity, 13);
  EXPECT_EQ(a.Security, 14);
  // ListSecurity sits between NotFlags and ListFlags, whose bytes must not
  // leak into it.
  EXPECT_EQ(a.ListSecurity, 150);
  // Flag sets are stored low byte first: 0x04030201 reads as 1, 2, 3, 4, and 0x80400000 as 0, 0,
  // 0x40, 0x80.
  EXPECT_EQ(a.Flags, (elebbs::FlagSets{1, 2, 3, 4}));
  EXPECT_EQ(a.NotFlags, (elebbs::FlagSets{0, 0, 0x40, 0x80}));
  EXPECT_EQ(a.ListFlags, (elebbs::FlagSets{0xFF, 0, 0xFF, 0}));
  EXPECT_EQ(a.ListNotFlags, (elebbs::FlagSets{0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(a.AltGroup, (std::array<uint16_t, 3>{16, 17, 18}));
  EXPECT_EQ(a.Device, 19);

  // A record one byte short of its 168 is not decoded at all. Area number 0 is the sign of that.
  EXPECT_EQ(elebbs::parseFilesArea(fixture::EncodeFilesArea(s).substr(0, 167)).AreaNum, 0);
  auto g = elebbs::parseGroup(fixture::EncodeGroup({.num = 2, .name = "Games", .security = 5}));
  EXPECT_EQ(g.AreaNum, 2);
  EXPECT_EQ(g.Name, "Games");
  EXPECT_EQ(g.Security, 5);
  // Bytes of 1 could never decode to the number 0, so the 0 shows that the record was refused for
  // its length.
  EXPECT_EQ(elebbs::parseGroup(std::string(152, '\x01')).AreaNum, 0);
}

// One FILES.RA record per entry: {number, name}; {0, ""} is an empty slot.
struct Rec {
  uint16_t num;
  const char* name;
};

// A throwaway installation holding the given records in the given order. tmp must stay declared
// before in, whose path is made from it, and so it also outlives it.
struct Install {
  testsupport::TempDir tmp;
  fixture::Install in{tmp.Join("bbs")};
  explicit Install(std::initializer_list<Rec> recs) {
    for (const Rec& r : recs) {
      // Slots numbered 0 are written as raw records, so that they keep their place in the file.
      // The lookup by position counts them.
      if (r.num == 0)
        in.AddRawAreaRecord(fixture::EncodeFilesArea({.num = 0, .name = r.name}));
      else
        in.AddArea({.num = r.num, .name = r.name});
    }
    // A constructor cannot use ASSERT, which returns from the function, so a failed write is
    // recorded and the test goes on.
    EXPECT_TRUE(in.Write());
  }
  std::string sys() const { return in.sysDir; }
};

// The lookup tries the area number, then the position counted from 1, then the first named record.
// With areas 3, 5 and 9, asking for 9 finds it by number, 2 gives the second record, and 7 matches
// neither and falls back to the first. Asking for 0 asks for 1, as the error text shows too. A
// record numbered 0 is not accepted, not even when its position matches.
TEST(Areas, ReadFilesRAFallbacks) {
  struct Case {
    const char* what;
    std::initializer_list<Rec> recs;
    uint16_t ask;
    // The case expects either a name or an error text. The null one tells the loop below which
    // branch to check.
    const char* wantName;  // nullptr: the failure below
    const char* wantErr;
  } cases[] = {
      {"by number", {{3, "Three"}, {5, "Five"}, {9, "Nine"}}, 9, "Nine", nullptr},
      {"by position", {{3, "Three"}, {5, "Five"}, {9, "Nine"}}, 2, "Five", nullptr},
      {"first named", {{3, "Three"}, {5, "Five"}, {9, "Nine"}}, 7, "Three", nullptr},
      {"area 0 is area 1", {{3, "Three"}, {1, "One"}}, 0, "One", nullptr},
      {"area 0 by position", {{3, "Three"}, {5, "Five"}}, 0, "Three", nullptr},
      {"empty slots count as positions", {{5, "Five"}, {0, ""}, {8, "Eight"}}, 3, "Eight", nullptr},
      {"number 0 held until a named record",
       {{0, "Orphan"}, {0, ""}, {4, "Four"}},
       7,
       "Four",
       nullptr},
      {"number 0 alone is not found",
       {{0, "Orphan"}},
       1,
       nullptr,
       "file area 1 not found in FILES.RA"},
      {"same number twice: the first", {{4, "First"}, {4, "Second"}}, 4, "First", nullptr},
      {"empty file", {}, 7, nullptr, "file area 7 not found in FILES.RA"},
      {"empty file, area 0", {}, 0, nullptr, "file area 1 not found in FILES.RA"},
  };
  for (const Case& c : cases) {
    Install bbs(c.recs);
    auto a = elebbs::FindArea(fixture::InstallAt(bbs.sys()), c.ask);
    if (c.wantName) {
      // The value may only be read after this check, so a failure must stop the test here.
      ASSERT_TRUE(a) << c.what << ": " << a.error().Text();
      EXPECT_EQ(a->Name, c.wantName) << c.what;
    } else {
      ASSERT_FALSE(a) << c.what << ": got " << a->Name;
      EXPECT_EQ(a.error().Text(), c.wantErr) << c.what;
    }
  }
}

TEST(Areas, ReadFilesRAMissingAndPartialRecord) {
  testsupport::TempDir tmp;
  std::string sys = tmp.Join("bbs");
  // The directory was never created, so this is the missing file. It gets its own message, unlike
  // a file that lacks the area.
  auto a = elebbs::FindArea(fixture::InstallAt(sys), 1);
  ASSERT_FALSE(a);
  EXPECT_EQ(a.error().Text(), "FILES.RA not found in " + sys::Native(sys));

  // 300 bytes: one record and 132 bytes that are not a second one.
  std::string rec = fixture::EncodeFilesArea({.num = 1, .name = "One"});
  std::string second = fixture::EncodeFilesArea({.num = 2, .name = "Two"});
  ASSERT_TRUE(fixture::WriteBytes(sys + "/FILES.RA", rec + second.substr(0, 132)));
  // The cut record does not count as a position either, so area 2 is found neither way and the
  // first named area answers.
  EXPECT_EQ(elebbs::FindArea(fixture::InstallAt(sys), 2)->Name, "One");
  EXPECT_EQ(elebbs::ListFileAreas(fixture::InstallAt(sys)).size(), 1u);
}

// Attribute 0x20 hides area 7. The slot numbered 0, the area without a name and the second area 4
// drop out as well. What is left keeps the order of the file, so 4 comes before 2.
TEST(Areas, ListFileAreasSkipsHiddenEmptyAndRepeated) {
  testsupport::TempDir tmp;
  fixture::Install in(tmp.Join("bbs"));
  in.AddArea({.num = 4, .name = "First four"});
  in.AddArea({.num = 7, .name = "Sysop only", .attrib = 0x20});
  in.AddRawAreaRecord(fixture::EncodeFilesArea({.num = 0, .name = "No number"}));
  in.AddArea({.num = 4, .name = "Second four"});
  in.AddArea({.num = 8, .name = ""});
  in.AddArea({.num = 2, .name = "Two"});
  ASSERT_TRUE(in.Write());

  std::vector<std::string> names;
  for (const FilesArea& a : elebbs::ListFileAreas(fixture::InstallAt(in.sysDir))) names.push_back(a.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"First four", "Two"}));
  // Hidden from listings, still opened when asked for.
  EXPECT_EQ(elebbs::FindArea(fixture::InstallAt(in.sysDir), 7)->Name, "Sysop only");
  // A missing installation gives an empty list. This call has no way to report an error.
  EXPECT_TRUE(elebbs::ListFileAreas(fixture::InstallAt(tmp.Join("nowhere"))).empty());
}

// Groups have no fallback as areas do: an unknown number is simply not found. Number 0 means no
// group, even when a record carries it, and of two groups with the same number the first one
// counts.
TEST(Areas, Groups) {
  testsupport::TempDir tmp;
  fixture::Install in(tmp.Join("bbs"));
  in.AddGroup({.num = 0, .name = "Group zero"});
  in.AddGroup({.num = 3, .name = "Games", .security = 20});
  in.AddGroup({.num = 3, .name = "Later games"});
  ASSERT_TRUE(in.Write());

  // Starts as true so that the lookup has to clear it itself; a result left untouched would fail
  // the next check.
  bool found = true;
  auto g = elebbs::FindGroup(fixture::InstallAt(in.sysDir), 0, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(g.Name, "");
  g = elebbs::FindGroup(fixture::InstallAt(in.sysDir), 3, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(g.Name, "Games");
  EXPECT_EQ(g.Security, 20);
  // found is still true from the lookup before, so this again shows that a miss clears it.
  elebbs::FindGroup(fixture::InstallAt(in.sysDir), 4, found);
  EXPECT_FALSE(found);
  elebbs::FindGroup(fixture::InstallAt(tmp.Join("nowhere")), 3, found);
  EXPECT_FALSE(found);
}

}  // namespace
