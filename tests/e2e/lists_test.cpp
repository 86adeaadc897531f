// The caller's lists through the real door: O's orders over an area and a
// listing; T's screen of the tag list, its untag and clear, saved or not.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/text.h"
#include "support/dates.h"
#include "support/doorscreen.h"
#include "support/fixture_users.h"
#include "support/tempdir.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DaysAgo;
using testsupport::DoorScreen;
using testsupport::VtScreen;

constexpr std::string_view kDown = "\x1b[B";

// The names in the list column, top down, as far as there are any.
std::vector<std::string> listed(const VtScreen& s, int count) {
  std::vector<std::string> out;
  for (int row = 2; row < 2 + count; ++row) {
    std::string t = s.Text(row, 4, 31);
    while (!t.empty() && t.back() == ' ') t.pop_back();
    out.push_back(t);
  }
  return out;
}

// Area 3 with files alike in each order somewhere: the display name (the
// long name where there is one) is what the name order reads.
void orderedArea(DoorScreen& d) {
  d.bbs.AddArea({.num = 3, .name = "Mixed"});
  struct Row {
    const char* name;
    const char* longName;
    int64_t daysAgo;
    uint32_t size;
    uint16_t dls;
  } rows[] = {
      {"CHARLIE.ZIP", "", 5, 300, 2},
      {"ZULU.ZIP", "alpha long name.zip", 1, 100, 9},
      {"BRAVO.ZIP", "", 5, 300, 0},
      {"DELTA.ZIP", "", 30, 100, 9},
      {"ECHO.ZIP", "Alpha Long Name.zip", 1, 50, 2},
  };
  for (const Row& r : rows) {
    d.bbs.AddFile(3, {.name = r.name,
                      .size = r.size,
                      .uploadDate = DaysAgo(r.daysAgo),
                      .timesDL = r.dls,
                      .description = std::string("About ") + r.name,
                      .longName = r.longName});
  }
  d.CallerIn(3);
}

TEST(Lists, OSortsStablyAndKeepsTheBar) {
  DoorScreen d;
  orderedArea(d);
  ASSERT_TRUE(d.Start());
  d.Send(kDown);  // alpha long name.zip, second as stored
  ASSERT_TRUE(d.WaitFor([](const VtScreen& v) { return v.Text(2, 33, 46) == "About ZULU.ZIP"; }));
  struct Step {
    const char* title;
    std::vector<std::string> names;
  } steps[] = {
      {" Mixed, by name ",
       {"alpha long name.zip", "Alpha Long Name.zip", "BRAVO.ZIP", "CHARLIE.ZIP", "DELTA.ZIP"}},
      {" Mixed, newest ",
       {"alpha long name.zip", "Alpha Long Name.zip", "CHARLIE.ZIP", "BRAVO.ZIP", "DELTA.ZIP"}},
      {" Mixed, largest ",
       {"CHARLIE.ZIP", "BRAVO.ZIP", "alpha long name.zip", "DELTA.ZIP", "Alpha Long Name.zip"}},
      {" Mixed, most DLs ",
       {"alpha long name.zip", "DELTA.ZIP", "CHARLIE.ZIP", "Alpha Long Name.zip", "BRAVO.ZIP"}},
      {" Mixed ",
       {"CHARLIE.ZIP", "alpha long name.zip", "BRAVO.ZIP", "DELTA.ZIP", "Alpha Long Name.zip"}},
  };
  for (const Step& s : steps) {
    d.Send("o");
    ASSERT_TRUE(d.WaitFor([&](const VtScreen& v) {
      return v.Row(1).find(s.title) != std::string::npos;
    })) << s.title
        << "\n"
        << d.screen.Row(1);
    d.Settle();
    EXPECT_EQ(listed(d.screen, 5), s.names) << s.title;
    // The bar stayed on the file: its description is the one shown.
    EXPECT_EQ(d.screen.Text(2, 33, 46), "About ZULU.ZIP") << s.title;
  }
}

TEST(Lists, AListingTakesTheOrderAndTheAreaComesBackInIt) {
  DoorScreen d;
  orderedArea(d);
  ASSERT_TRUE(d.Start());
  d.Send("ooo");  // largest first
  ASSERT_TRUE(d.WaitText(", largest"));
  d.Send("kZIP\rA");
  ASSERT_TRUE(d.WaitText("Key ZIP"));
  d.Settle();
  EXPECT_NE(d.screen.Row(1).find(", largest"), std::string::npos) << d.screen.Row(1);
  EXPECT_EQ(listed(d.screen, 5),
            (std::vector<std::string>{"CHARLIE.ZIP", "BRAVO.ZIP", "alpha long name.zip",
                                      "DELTA.ZIP", "Alpha Long Name.zip"}));
  d.Send("o");  // most downloaded, in the listing
  ASSERT_TRUE(d.WaitText("most DLs"));
  d.Send("q");
  ASSERT_TRUE(d.WaitText(" Mixed, most DLs "));
  d.Settle();
  EXPECT_EQ(listed(d.screen, 2), (std::vector<std::string>{"alpha long name.zip", "DELTA.ZIP"}));
}

// Area 3 open to the caller, area 5 closed to their security; a tag list
// of a file of each, and an offline one.
void taggedInstall(DoorScreen& d) {
  d.bbs.AddArea({.num = 3, .name = "Utilities"});
  d.bbs.AddArea({.num = 5, .name = "Sysop only", .security = 200});
  d.bbs.AddFile(3, {.name = "ONE.ZIP", .size = 1'200'000, .description = "One"});
  d.bbs.AddFile(3, {.name = "GONE.ZIP", .size = 300'000, .attrib = 0x20});
  d.bbs.AddFile(5, {.name = "SECRET.ZIP", .size = 500'000});
  d.CallerIn(3);
  const std::string tags =
      testsupport::TagListRecord({.name = "ONE.ZIP", .area = 3, .record = 1, .size = 1'200'000}) +
      testsupport::TagListRecord(
          {.name = "GONE.ZIP", .attrib = 0x20, .area = 3, .record = 2, .size = 300'000}) +
      testsupport::TagListRecord({.name = "SECRET.ZIP", .area = 5, .record = 1, .size = 500'000});
  ASSERT_TRUE(fixture::WriteBytes(d.node + "/taglist.ra", tags));
  ASSERT_TRUE(fixture::WriteBytes(d.node + "/brovex.ini", "log = brovex.log\n"));
}

// The row of the tag screen that names file, or "" when none does.
std::string rowOf(const VtScreen& s, std::string_view file) {
  for (int row = 3; row < 22; ++row) {
    if (s.Row(row).find(file) != std::string::npos) return s.Row(row);
  }
  return "";
}

TEST(Lists, TheTagScreenShowsMarksTotalsAndTheTimeToSend) {
  struct Case {
    int baud;
    const char* summary;
  } cases[] = {
      // 2,000,000 bytes of 10 bits on the line: 595 s.
      {33600, "3 files, 1.9 MB; about 10 minutes at 33,600 bit/s; 45 minutes left"},
      // A telnet line's nominal speed times nothing.
      {115200, "3 files, 1.9 MB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.baud);
    DoorScreen d;
    taggedInstall(d);
    d.opt.drop.baud = c.baud;
    d.opt.drop.timeLeft = 45;
    ASSERT_TRUE(d.Start());
    d.Send("t");
    ASSERT_TRUE(d.WaitText("Tagged files")) << d.screen.Dump();
    d.Settle();
    const VtScreen& s = d.screen;
    EXPECT_NE(rowOf(s, " ONE.ZIP").find("Utilities"), std::string::npos) << s.Dump();
    EXPECT_NE(rowOf(s, " ONE.ZIP").find("1,200,000"), std::string::npos);
    EXPECT_NE(rowOf(s, "GONE.ZIP").find("offline"), std::string::npos) << s.Dump();
    EXPECT_NE(rowOf(s, "SECRET.ZIP").find("Sysop only"), std::string::npos);
    EXPECT_NE(rowOf(s, "SECRET.ZIP").find("no access"), std::string::npos);
    EXPECT_EQ(rowOf(s, " ONE.ZIP").find("offline"), std::string::npos);
    // Offline in the list's offline colour.
    EXPECT_EQ(s.At(4, 3).fg, 0);
    EXPECT_TRUE(s.At(4, 3).bold);
    const std::string summary(base::TrimSpace(s.Text(22, 2, 78)));
    EXPECT_TRUE(summary.starts_with(c.summary)) << summary;
    if (c.baud >= 115200) {
      EXPECT_EQ(summary.find("about"), std::string::npos) << summary;
    }
  }
}

TEST(Lists, TheTagScreenUntagsAndClearsAndSavesEachChange) {
  DoorScreen d;
  taggedInstall(d);
  ASSERT_TRUE(d.Start());
  d.Send("t");
  ASSERT_TRUE(d.WaitText("Tagged files"));
  d.Send(" ");  // ONE.ZIP, under the bar
  ASSERT_TRUE(d.WaitText(" 2 files, "));
  EXPECT_EQ(rowOf(d.screen, " ONE.ZIP"), "");
  EXPECT_EQ(testsupport::ReadAll(d.node + "/taglist.ra").size(), 100u);
  d.Send("c");
  ASSERT_TRUE(d.WaitText("Clear all 2 tags? (Y/N)"));
  d.Send("n");
  ASSERT_TRUE(d.WaitText("C=Clear all"));
  EXPECT_EQ(testsupport::ReadAll(d.node + "/taglist.ra").size(), 100u);
  d.Send("cy");
  ASSERT_TRUE(d.WaitText("No files tagged"));
  EXPECT_EQ(testsupport::ReadAll(d.node + "/taglist.ra").size(), 0u);
  d.Send("q");
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == "1/2 P1/1 T:0"; }))
      << d.screen.Dump();
  d.Send("q");
  EXPECT_EQ(d.door->Wait(10s), 0);
  const std::string log = testsupport::ReadAll(d.node + "/brovex.log");
  EXPECT_NE(log.find("untag: ONE.ZIP, area 3"), std::string::npos) << log;
  EXPECT_NE(log.find("tags cleared: 2 files"), std::string::npos) << log;
}

// A tag list the disk will not take (a directory put in its place once the
// door has read it): neither an untag nor a clear shows, and the reason
// does.
TEST(Lists, TheTagScreenUndoesAFailedSave) {
  DoorScreen d;
  taggedInstall(d);
  ASSERT_TRUE(d.Start());
  std::filesystem::remove(d.node + "/taglist.ra");
  ASSERT_TRUE(fixture::MakeDirs(d.node + "/taglist.ra"));
  d.Send("t");
  ASSERT_TRUE(d.WaitText("Tagged files"));
  d.Send(" ");
  ASSERT_TRUE(d.WaitText("Tag list not saved: ")) << d.screen.Dump();
  EXPECT_TRUE(d.screen.Contains("is a directory")) << d.screen.Dump();
  EXPECT_NE(rowOf(d.screen, " ONE.ZIP"), "");
  d.Send("cy");
  ASSERT_TRUE(d.WaitText("Tag list not saved: ")) << d.screen.Dump();
  d.Settle();
  EXPECT_TRUE(d.screen.Contains(" 3 files, "));
  EXPECT_TRUE(std::filesystem::is_directory(d.node + "/taglist.ra"));
  d.Send("qq");
  EXPECT_EQ(d.door->Wait(10s), 0);
}

// A keyword listing shows the match in its own colour where the screen has
// it, and says where it is when the screen does not.
TEST(Lists, AKeywordListingShowsWhyEachFileMatched) {
  DoorScreen d;
  d.bbs.AddArea({.num = 3, .name = "Tools"});
  std::string deep;
  for (int i = 0; i < 20; ++i) deep += "Line " + std::to_string(i) + "\n";
  deep += "The gizmo at last";
  d.bbs.AddFile(3, {.name = "GIZMO.ZIP", .description = "Nothing more"});
  d.bbs.AddFile(3, {.name = "DESC.ZIP", .description = "A fine Gizmo for all"});
  d.bbs.AddFile(3, {.name = "LONG.ZIP",
                    .description = "Long",
                    .longName = "a very long file name that ends in gizmo.zip"});
  d.bbs.AddFile(3, {.name = "DEEP.ZIP", .description = deep});
  d.bbs.AddFile(3, {.name = "SGIZMO.ZIP", .description = "Short", .longName = "other.zip"});
  d.bbs.AddFile(3, {.name = "NOPE.ZIP", .description = "No match"});
  d.CallerIn(3);
  ASSERT_TRUE(d.Start());
  d.Send("kGIZMO\rA");
  ASSERT_TRUE(d.WaitText("Key GIZMO / Area (5)")) << d.screen.Dump();
  d.Settle();
  auto matched = [&](int row, int col) {
    const auto& c = d.screen.At(row, col);
    return c.fg == 7 && c.bg == 5 && c.bold;
  };
  // In the name column, on the bar and off it.
  EXPECT_TRUE(matched(2, 4) && matched(2, 8)) << d.screen.Dump();
  EXPECT_FALSE(matched(2, 9));
  EXPECT_FALSE(matched(4, 4));  // LONG.ZIP's name is cut before the match
  // The name shows it: the pane needs no word.
  EXPECT_FALSE(d.screen.Contains("matched in"));

  struct Case {
    const char* note;  // "" when the match shows
    int row, col;      // a matched cell in the pane, when it shows
  } cases[] = {
      {"", 3, 40},  // "A fine Gizmo": the description's first line, after the area's
      {"matched in the long name", 0, 0},
      {"matched further down the description", 0, 0},
      // The column shows the long name, "other.zip".
      {"matched in the short name", 0, 0},
  };
  for (const Case& c : cases) {
    d.Send(kDown);
    d.Settle();
    SCOPED_TRACE(d.screen.Dump());
    if (c.note[0] == 0) {
      EXPECT_TRUE(matched(c.row, c.col));
      EXPECT_FALSE(d.screen.Contains("matched "));
    } else {
      EXPECT_EQ(d.screen.Text(16, 33, 32 + static_cast<int>(std::string_view(c.note).size())),
                c.note);
      EXPECT_TRUE(matched(16, 33));
    }
  }
}

// Accented letters in another case: the screen colours and names what the
// search matched, under the search's own case fold.
TEST(Lists, AKeywordInOtherCaseIsShownWhereItMatched) {
  DoorScreen d;
  d.bbs.AddArea({.num = 3, .name = "Seasons"});
  d.bbs.AddFile(3, {.name = "SUMMER.ZIP", .description = "\u00c9T\u00c9 ici"});
  d.bbs.AddFile(
      3, {.name = "PHOTOS.ZIP", .description = "Pictures", .longName = "\u00c9t\u00e9 photos.zip"});
  d.bbs.AddFile(3, {.name = "CUT.ZIP",
                    .description = "Long",
                    .longName = "a very long file name that ends in \u00e9t\u00e9.zip"});
  d.CallerIn(3);
  ASSERT_TRUE(d.Start());
  d.Send("K\x82t\x82\rA");  // "été", typed in CP437
  ASSERT_TRUE(d.WaitText("Key \u00e9t\u00e9 / Area (3)")) << d.screen.Dump();
  d.Settle();
  auto matched = [&](int row, int col) {
    const auto& c = d.screen.At(row, col);
    return c.fg == 7 && c.bg == 5 && c.bold;
  };
  // Line 1 of the description, below the area's name.
  EXPECT_EQ(d.screen.Text(3, 33, 35), "\u00c9T\u00c9") << d.screen.Dump();
  EXPECT_TRUE(matched(3, 33) && matched(3, 34) && matched(3, 35));
  EXPECT_FALSE(matched(3, 36));
  EXPECT_FALSE(d.screen.Contains("matched "));
  // The long name in the column.
  EXPECT_TRUE(matched(3, 4) && matched(3, 6));
  EXPECT_FALSE(matched(3, 7));
  // A long name cut before the match: the pane names it.
  d.Send(std::string(kDown) + std::string(kDown));
  d.Settle();
  EXPECT_EQ(d.screen.Text(16, 33, 56), "matched in the long name") << d.screen.Dump();
}

// A profile of no ANSI: a terminal that does not answer the size request
// within a second is told so in plain text and the door ends with 0 without
// drawing; one that answers gets the browser whatever the profile says.
TEST(Lists, ACallerWithoutAnsiIsToldNotFlooded) {
  for (bool answers : {false, true}) {
    SCOPED_TRACE(answers ? "answers" : "silent");
    DoorScreen d;
    d.bbs.AddArea({.num = 3, .name = "Utilities"});
    d.bbs.AddFile(3, {.name = "ONE.ZIP", .description = "One"});
    d.CallerIn(3);
    d.opt.drop.emulation = 0;
    d.answers = answers;
    if (answers) {
      ASSERT_TRUE(d.Start());
      EXPECT_EQ(d.Counters(), "1/1 P1/1 T:0");
      d.Send("q");
      EXPECT_EQ(d.door->Wait(10s), 0);
      continue;
    }
    ASSERT_TRUE(d.bbs.Write());
    auto started = doorproc::Door::Start(d.opt);
    ASSERT_TRUE(started) << started.error().Text();
    d.door = std::move(*started);
    ASSERT_TRUE(d.WaitText("This file browser needs an ANSI terminal. Returning to the BBS."))
        << d.screen.Dump();
    EXPECT_EQ(d.door->Wait(10s), 0);
    const std::string& sent = d.door->Received();
    EXPECT_EQ(sent.find("\x1b[2J"), std::string::npos);
    EXPECT_EQ(sent.find("Description"), std::string::npos);
    EXPECT_EQ(sent.find("\x1b[0m"), std::string::npos);
  }
}

}  // namespace
