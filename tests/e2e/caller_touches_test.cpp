// What callers noticed, through the real door: Space on a file the BBS
// marks not available, titles that keep their scope and count, the tag
// screen saying how the files are sent, the legend of a wide screen, and a
// name column as wide as the names need.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/dates.h"
#include "support/doorscreen.h"
#include "support/fixture_users.h"
#include "support/tempdir.h"
#include "sys/clock.h"
#include "sys/localtime.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DaysAgo;
using testsupport::DoorScreen;
using testsupport::VtScreen;

constexpr std::string_view kCorner = "\u250C";
constexpr std::string_view kTee = "\u252C";
constexpr std::string_view kLine = "\u2500";
constexpr std::string_view kVert = "\u2502";

// The list's title: the top line left of the list's tee, without the line.
std::string titleOf(const VtScreen& s) {
  std::string row = s.Row(1);
  const size_t end = row.find(kTee);
  if (!row.starts_with(kCorner) || end == std::string::npos) return "";
  std::string t = row.substr(kCorner.size(), end - kCorner.size());
  while (t.starts_with(kLine)) t.erase(0, kLine.size());
  while (t.ends_with(kLine)) t.erase(t.size() - kLine.size());
  return t;
}

// "MM-DD-YY" three days back, the caller's last call.
std::string lastCall() {
  sys::CivilTime c = sys::Local(sys::Now() - std::chrono::hours(72));
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%02d", c.month, c.day, c.year % 100);
  return buf;
}

// Group "Utilities", area 3 "Archivers and Compressors" in the new-files
// scan with three new files; one name of longName characters when above 0.
void install(DoorScreen& d, int longName = 0) {
  d.bbs.AddGroup({.num = 1, .name = "Utilities"});
  d.bbs.AddArea({.num = 3, .name = "Archivers and Compressors", .attrib = 0x01, .group = 1});
  for (const char* name : {"ARJ.ZIP", "LHA.ZIP", "PKZ.ZIP"}) {
    d.bbs.AddFile(3, {.name = name,
                      .size = 1000,
                      .uploadDate = DaysAgo(1),
                      .description = "Compressors and decompressors"});
  }
  if (longName > 0) d.bbs.files[3][0].longName = std::string(static_cast<size_t>(longName), 'n');
  testsupport::UserFields u;
  u.name = d.opt.drop.realName;
  u.handle = d.opt.drop.alias;
  u.fileArea = 3;
  u.fileGroup = 1;
  u.lastDate = lastCall();
  ASSERT_TRUE(fixture::WriteBytes(d.node + "/EXITINFO.BBS", testsupport::ExitInfo(u)));
}

TEST(CallerTouches, SpaceOnAFileNotAvailableSaysSoAndTheBarStays) {
  DoorScreen d;
  install(d);
  d.bbs.files[3][0].attrib = 0x08;
  ASSERT_TRUE(d.Start());
  d.Send(" ");
  ASSERT_TRUE(d.WaitText("File is not available for download")) << d.screen.Dump();
  EXPECT_EQ(d.screen.At(24, 1).bg, 1);
  // The bar is still on the file; nothing was tagged.
  EXPECT_EQ(d.screen.At(2, 4).bg, 6);
  EXPECT_EQ(d.screen.Text(21, 33, 40), "Files: 0");
  // The next file tags as ever, and only it is in the list.
  d.Send("\x1b[B ");
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == "3/3 P1/1 T:1"; }));
  EXPECT_EQ(testsupport::ReadAll(d.node + "/taglist.ra").size(), 50u);
}

// At 80 columns a title fits 29 characters (30 with the space before it,
// the one after it dropped): one that does not gives up
// the area's group, then the end of the area's name, or the words of a
// listing (the year of the last call first) before its scope and count;
// the order stays. At 132 columns
// with a name of 60 the column has room for every title whole.
TEST(CallerTouches, TitlesKeepTheScopeTheCountAndTheArea) {
  const std::string day = lastCall();
  struct Case {
    std::string keys;
    std::string at80;
    std::string wide;
  } cases[] = {
      {"", " Utilities / Archivers and Com", " Utilities / Archivers and Compressors "},
      {"o", " Archivers and Compre, by name", " Utilities / Archivers and Compressors, by name "},
      {"oooo", " Archivers and Compr, most DLs",
       " Utilities / Archivers and Compressors, most DLs "},
      {"kARJ\rA", " Key ARJ / Area (1) ", " Key ARJ / Area (1) "},
      {"kand decompressors\rG", " Key and decompres / Group (3)",
       " Key and decompressors / Group (3) "},
      {"SG", " New since " + day.substr(0, 5) + " / Group (3) ",
       " New since " + day + " / Group (3) "},
      {"SGooo", " New / Group (3), largest ", " New since " + day + " / Group (3), largest "},
  };
  for (const Case& c : cases) {
    for (int cols : {80, 132}) {
      SCOPED_TRACE(c.keys + " at " + std::to_string(cols));
      DoorScreen d(24, cols);
      d.answers = cols != 80;
      install(d, cols == 80 ? 0 : 60);
      ASSERT_TRUE(d.Start());
      if (cols != 80) {
        ASSERT_TRUE(d.WaitFor([](const VtScreen& s) { return s.At(2, 64).ch == kVert; }))
            << d.screen.Dump();
      }
      d.Send(c.keys);
      const std::string& want = cols == 80 ? c.at80 : c.wide;
      EXPECT_TRUE(d.WaitFor([&](const VtScreen& s) { return titleOf(s) == want; }, 5s))
          << "want [" << want << "] got [" << titleOf(d.screen) << "]";
    }
  }
}

// T says how the tags reach the caller, below the list and above the
// totals.
TEST(CallerTouches, TheTagScreenSaysHowTheFilesAreSent) {
  DoorScreen d;
  install(d);
  ASSERT_TRUE(d.Start());
  d.Send(" T");
  ASSERT_TRUE(d.WaitText("Tagged files are sent")) << d.screen.Dump();
  EXPECT_EQ(
      d.screen.Text(21, 2, 78),
      " Tagged files are sent by the BBS's download command after you quit" + std::string(10, ' '));
  EXPECT_TRUE(d.screen.Text(22, 2, 78).starts_with(" 1 file, ")) << d.screen.Row(22);
}

// From 100 columns the legend also names S, T, A and O, and a click on one
// of them acts as its key; at 80 it is as it always was.
TEST(CallerTouches, TheWideLegendNamesEveryKey) {
  {
    DoorScreen d;
    install(d);
    ASSERT_TRUE(d.Start());
    std::string legend = " N Days  K Key  W Wild  V View  SPACE Tag  TAB  ?  Q  1/3 P1/1 T:0";
    legend.resize(79, ' ');
    EXPECT_EQ(d.screen.Text(24, 1, 79), legend);
  }
  DoorScreen d(24, 100);
  install(d);
  ASSERT_TRUE(testsupport::StartWithMouse(d));
  const std::string want =
      " N Days  K Key  W Wild  S New  V View  SPACE Tag  T Tags  A Areas  O Order  TAB  ?  Q  "
      "1/3 P1/1 T:0";
  ASSERT_TRUE(d.WaitFor([&](const VtScreen& s) { return s.Row(24).starts_with(want); }))
      << d.screen.Row(24);
  const size_t order = d.screen.Row(24).find("Order");
  d.Click(24, static_cast<int>(order) + 2);
  ASSERT_TRUE(d.WaitFor([](const VtScreen& s) {
    return titleOf(s).find(", by name") != std::string::npos;
  })) << d.screen.Row(1);
}

// The name column takes what the longest name needs, between 30 columns
// and half the screen; the description takes the rest up to the right
// border, two columns from the edge.
TEST(CallerTouches, TheNameColumnIsAsWideAsTheNamesNeed) {
  const std::string longDesc(90, 'd');
  struct Case {
    int cols;
    int longName;   // 0: names of 7
    int separator;  // the column between names and description
  } cases[] = {
      {132, 0, 32}, {132, 40, 44}, {132, 80, 68}, {80, 40, 32}, {100, 80, 52},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " columns, name of " + std::to_string(c.longName));
    DoorScreen d(24, c.cols);
    d.answers = c.cols != 80;
    install(d, c.longName);
    d.bbs.files[3][0].description = longDesc;
    ASSERT_TRUE(d.Start());
    const int border = c.cols - 2;
    ASSERT_TRUE(d.WaitFor([&](const VtScreen& s) {
      return s.At(2, c.separator).ch == kVert && s.At(2, border).ch == kVert;
    })) << d.screen.Dump();
    const VtScreen& s = d.screen;
    const int nameCols = c.separator - 4;
    const std::string name =
        c.longName ? std::string(static_cast<size_t>(c.longName), 'n') : "ARJ.ZIP";
    std::string shown = s.Text(2, 4, c.separator - 1);
    while (shown.ends_with(" ")) shown.pop_back();
    EXPECT_EQ(shown, static_cast<int>(name.size()) <= nameCols
                         ? name
                         : name.substr(0, static_cast<size_t>(nameCols - 1)) + ">");
    // The description pane: as wide as is left, wrapping only what is wider.
    const int descWidth = border - c.separator - 1;
    std::string first = s.Text(2, c.separator + 1, border - 1);
    while (first.ends_with(" ")) first.pop_back();
    EXPECT_EQ(static_cast<int>(first.size()), std::min(90, descWidth)) << first;
    EXPECT_EQ(s.Text(1, c.separator + 1, border - 1).find(" Description "),
              static_cast<size_t>((descWidth - 13) / 2) * kLine.size());
  }
}

}  // namespace
