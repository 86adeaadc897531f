// The browser as a caller meets it: the real door on a loopback socket, the
// screen read through a terminal emulator.
#include <gtest/gtest.h>

#include <fstream>

#include "support/dates.h"
#include "support/doorscreen.h"
#include "support/tempdir.h"

namespace {

using testsupport::DaysAgo;
using testsupport::DoorScreen;
using testsupport::VtScreen;

// The escape sequences a terminal sends for cursor down, Page Down and Page Up.
constexpr std::string_view kDown = "\x1b[B";
constexpr std::string_view kPgDn = "\x1b[6~";
constexpr std::string_view kPgUp = "\x1b[5~";

// An area 3 "Utilities" in group 1 "DOS" with n files FILE00.ZIP, ...
void addArea(DoorScreen& d, int n) {
  // Tests edit d.bbs.files[3][i] between this call and Start, so index i has to stay the file
  // numbered i.
  d.bbs.AddGroup({.num = 1, .name = "DOS"});
  d.bbs.AddArea({.num = 3, .name = "Utilities", .group = 1});
  for (int i = 0; i < n; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "FILE%02d.ZIP", i);
    // The size tells the files apart on screen: FILE00 shows 1,000 bytes, FILE01 1,001. The dates
    // lie at least 100 days back, so a search for files of the last 7 days finds just those a test
    // has dated later.
    d.bbs.AddFile(3, {.name = name,
                      .size = static_cast<uint32_t>(1000 + i),
                      .fileDate = DaysAgo(100 + i),
                      .description = std::string("Description of ") + name});
  }
  d.CallerIn(3);
}

TEST(Browser, FirstFrame) {
  DoorScreen d;
  addArea(d, 3);
  d.bbs.files[3][1].description = "Line one\nLine two";
  d.bbs.files[3][1].timesDL = 7;
  ASSERT_TRUE(d.Start());
  const VtScreen& s = d.screen;
  // Frame: corners, junctions, the right title in columns 49-61.
  EXPECT_EQ(s.At(1, 1).ch, "\u250C");
  EXPECT_EQ(s.At(1, 32).ch, "\u252C");
  EXPECT_EQ(s.At(1, 78).ch, "\u2510");
  EXPECT_EQ(s.At(23, 1).ch, "\u2514");
  EXPECT_EQ(s.At(23, 32).ch, "\u2534");
  EXPECT_EQ(s.At(23, 78).ch, "\u2518");
  EXPECT_EQ(s.At(17, 32).ch, "\u251C");
  EXPECT_EQ(s.At(20, 78).ch, "\u2524");
  // The pane right of the tee covers columns 33 to 77, 45 in all. The title's 13 characters leave
  // 32, half of them on the left, so it starts at 33 + 16 = 49.
  EXPECT_EQ(s.Text(1, 49, 61), " Description ");
  EXPECT_EQ(s.At(1, 49).fg, 6);
  // Left title: group / area, centred in the 30 columns.
  EXPECT_NE(s.Text(1, 2, 31).find(" DOS / Utilities "), std::string::npos) << s.Row(1);
  // The first entry is selected: black on cyan.
  EXPECT_EQ(s.Text(2, 2, 31), "  FILE00.ZIP                  ");
  EXPECT_EQ(s.At(2, 4).fg, 0);
  EXPECT_EQ(s.At(2, 4).bg, 6);
  // A name without the bar is bright cyan, colour 6 with bold; under the bar, colour 6 is the
  // background instead.
  EXPECT_EQ(s.At(3, 4).fg, 6);
  EXPECT_TRUE(s.At(3, 4).bold);
  EXPECT_EQ(s.Text(2, 33, 57), "Description of FILE00.ZIP");
  EXPECT_EQ(s.Text(18, 33, 64), "Size: 1,000 bytes   DLs: 0      ");
  EXPECT_EQ(s.Text(21, 33, 40), "Files: 0");
  // The counters give position and total, page and pages, then the number of tagged files.
  EXPECT_EQ(d.Counters(), "1/3 P1/1 T:0");
  EXPECT_FALSE(s.CursorVisible());

  // The description starts in row 2, so its second line lands in row 3. Waiting for that line
  // keeps the checks below from reading the frame drawn before the key.
  d.Send(kDown);
  ASSERT_TRUE(d.WaitFor([](const VtScreen& v) { return v.Text(3, 33, 40) == "Line two"; }));
  EXPECT_EQ(d.screen.Text(18, 33, 58), "Size: 1,001 bytes   DLs: 7");
  EXPECT_EQ(d.Counters(), "2/3 P1/1 T:0");
}

TEST(Browser, EmptyArea) {
  DoorScreen d;
  d.bbs.AddArea({.num = 12, .name = ""});
  d.bbs.files[12];  // an empty file database
  d.CallerIn(12);
  ASSERT_TRUE(d.Start());
  // With no name and no group, the title falls back to the area's number.
  EXPECT_NE(d.screen.Row(1).find(" Area 12 "), std::string::npos) << d.screen.Row(1);
  // An empty list has position 0 of 0 but still counts as one page.
  EXPECT_EQ(d.Counters(), "0/0 P1/1 T:0");
  EXPECT_TRUE(d.screen.Contains("No file selected"));
  EXPECT_EQ(d.screen.At(2, 5).bg, 6);  // the bar over a blank row
  for (std::string_view k : {kDown, kPgDn, std::string_view(" "), std::string_view("\x1b[F")}) {
    d.Send(k);
  }
  // The counters should not change here, so waiting for 0/0 would succeed before the door had
  // handled the keys.
  d.Settle();
  EXPECT_EQ(d.Counters(), "0/0 P1/1 T:0");
}

TEST(Browser, PagingWraps) {
  DoorScreen d;
  addArea(d, 45);
  ASSERT_TRUE(d.Start());
  // A page holds 21 entries, rows 2 to 22, so 45 files make pages starting at 1, 22 and 43. Paging
  // lands on a page's first entry, also when it wraps: Page Up from 1 goes to 43, while cursor up
  // from 1 goes to 45. The steps build on each other, so their order matters.
  struct Step {
    std::string_view key;
    const char* counters;
  } steps[] = {{kPgDn, "22/45 P2/3 T:0"}, {kPgDn, "43/45 P3/3 T:0"}, {kPgDn, "1/45 P1/3 T:0"},
               {kPgUp, "43/45 P3/3 T:0"}, {"\x1b[H", "1/45 P1/3 T:0"},  {"\x1b[A", "45/45 P3/3 T:0"},
               {kDown, "1/45 P1/3 T:0"},   {"\x1b[C", "22/45 P2/3 T:0"}, {"\x1b[D", "1/45 P1/3 T:0"}};
  // Neighbouring steps want different counters, so the wait cannot be satisfied by the frame of
  // the step before.
  for (const auto& st : steps) {
    d.Send(st.key);
    std::string want = st.counters;
    EXPECT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == want; }))
        << "want " << want << " got " << d.Counters();
  }
  // The last page shows blank rows after its three entries.
  d.Send("\x1b[F");
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == "45/45 P3/3 T:0"; }));
  // Entries 43 to 45 fill rows 2 to 4; row 5 is the first one left blank.
  EXPECT_EQ(d.screen.Text(5, 2, 31), std::string(30, ' '));
}

TEST(Browser, TaggingShowsTickAndWritesTheList) {
  DoorScreen d;
  addArea(d, 3);
  d.bbs.files[3][2].attrib = 0x20;  // missing on disk
  ASSERT_TRUE(d.Start());
  d.Send(" ");
  // Tagging moves the bar on to the next file, hence 2/3.
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == "2/3 P1/1 T:1"; }));
  const VtScreen& s = d.screen;
  EXPECT_EQ(s.At(2, 2).ch, "\u221A");  // the tick
  EXPECT_EQ(s.At(2, 4).fg, 3);         // tagged: bright yellow
  EXPECT_TRUE(s.At(2, 4).bold);
  EXPECT_EQ(s.Text(21, 33, 40), "Files: 1");
  // One tag makes the list 50 bytes long.
  EXPECT_EQ(testsupport::ReadAll(d.node + "/taglist.ra").size(), 50u);

  // The missing file's name is dark grey, and it cannot be tagged.
  d.Send("\x1b[B ");
  ASSERT_TRUE(d.WaitText("File is offline"));
  // The message and the counters share row 24, so this also waits until the message has gone. The
  // bar stays on the refused file.
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == "3/3 P1/1 T:1"; }));
  // The bar must leave row 4 before that row's own colours can be read.
  d.Send("\x1b[H");
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == "1/3 P1/1 T:1"; }));
  EXPECT_EQ(d.screen.At(4, 4).fg, 0);
  EXPECT_TRUE(d.screen.At(4, 4).bold);
  EXPECT_EQ(d.screen.At(4, 2).ch, " ");
  EXPECT_EQ(testsupport::ReadAll(d.node + "/taglist.ra").size(), 50u);

  // Untagging stays put.
  d.Send(" ");
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == "1/3 P1/1 T:0"; }));
  EXPECT_EQ(d.screen.At(2, 2).ch, " ");
  EXPECT_EQ(testsupport::ReadAll(d.node + "/taglist.ra").size(), 0u);
}

TEST(Browser, Searches) {
  DoorScreen d;
  addArea(d, 4);
  // Within 7 days there are now two files, this one and DOOM.ZIP in the other area of the group;
  // that is the count of 2 in the group search.
  d.bbs.files[3][0].fileDate = DaysAgo(2);
  // The keyword is typed in lower case and FILE02.ZIP does not contain it, so the match must come
  // from the description and ignore case.
  d.bbs.files[3][2].description = "A fine UNZIP tool";
  d.bbs.AddArea({.num = 4, .name = "Games", .group = 1});
  d.bbs.AddFile(4, {.name = "DOOM.ZIP", .size = 5, .fileDate = DaysAgo(1)});
  ASSERT_TRUE(d.Start());

  d.Send("n");
  ASSERT_TRUE(d.WaitText("New files, days:"));
  d.Send("7\r");
  ASSERT_TRUE(d.WaitText("Scope: A=Area  G=Group  L=All groups  ESC=Cancel"));
  d.Send("g");
  ASSERT_TRUE(d.WaitText(" New 7 days / Group (2) "));
  EXPECT_EQ(d.Counters(), "1/2 P1/1 T:0");
  EXPECT_EQ(d.screen.Text(2, 33, 47), "Area: Utilities");
  // In a result list ESC, q and c lead back to the area; none of them ends the door there.
  d.Send("\x1b");
  ASSERT_TRUE(d.WaitText(" DOS / Utilities "));
  EXPECT_EQ(d.Counters(), "1/4 P1/1 T:0");

  d.Send("K");
  ASSERT_TRUE(d.WaitText("Keyword (name/desc):"));
  // The scope can be chosen by digit as well as by letter: 1 is the area, 3 all groups.
  d.Send("unzip\r1");
  ASSERT_TRUE(d.WaitText(" Key unzip / Area (1) "));
  EXPECT_EQ(d.screen.Text(2, 4, 13), "FILE02.ZIP");
  d.Send("q");
  ASSERT_TRUE(d.WaitText(" DOS / Utilities "));

  d.Send("w");
  ASSERT_TRUE(d.WaitText("Filename (wildcards * ?):"));
  d.Send("*.zip\rL");
  ASSERT_TRUE(d.WaitText(" Wild *.zip / All (5) "));
  // A search may start from another one's results. Afterwards c goes straight to the area, not to
  // the earlier results.
  d.Send("w*.exe\r3");
  ASSERT_TRUE(d.WaitText(" Wild *.exe / All (0) "));
  EXPECT_EQ(d.Counters(), "0/0 P1/1 T:0");
  d.Send("c");
  ASSERT_TRUE(d.WaitText(" DOS / Utilities "));
}

TEST(Browser, PromptsCancelAndRefuse) {
  DoorScreen d;
  addArea(d, 2);
  ASSERT_TRUE(d.Start());
  d.Send("n0\r");
  ASSERT_TRUE(d.WaitText("Enter days 1-3650"));
  EXPECT_EQ(d.screen.At(24, 2).bg, 1);  // white on red
  // No key is sent here: the message has to give row 24 back to the counters by itself.
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == "1/2 P1/1 T:0"; }));

  d.Send("k");
  ASSERT_TRUE(d.WaitText("Keyword (name/desc):"));
  d.Send("ab\x7f" "\x82x");  // backspace; a CP437 letter is taken
  // The terminal's cursor is the prompt's one, at the insertion point.
  ASSERT_TRUE(d.WaitFor([](const VtScreen& s) {
    // The prompt and its space take 21 columns and the three letters columns 22 to 24, which puts
    // the cursor in 25. Byte 0x82 is e acute in CP437, and the screen text is UTF-8.
    return s.Row(24).starts_with("Keyword (name/desc): a\u00e9x ") && s.CursorRow() == 24 &&
           s.CursorCol() == 25 && s.CursorVisible();
  })) << d.screen.Dump();
  d.Send("\x1b");
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == "1/2 P1/1 T:0"; }));
  d.Send("w   \r");  // only spaces: cancelled without a message
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == "1/2 P1/1 T:0"; }));
  // Letters are refused with the same message as a number out of range.
  d.Send("nabc\r");
  ASSERT_TRUE(d.WaitText("Enter days 1-3650"));
}

TEST(Browser, HelpAndPeekSwallowTheirKey) {
  DoorScreen d;
  addArea(d, 2);
  d.bbs.files[3][0].longName = "A rather long file name that does not fit in the list.zip";
  ASSERT_TRUE(d.Start());
  d.Send("?");
  ASSERT_TRUE(d.WaitText(" Press any key to return"));
  EXPECT_EQ(d.screen.Text(1, 37, 42), " Help ");
  d.Send("q");  // closes the help only
  ASSERT_TRUE(d.WaitText("Description"));
  d.Send("\t");
  ASSERT_TRUE(d.WaitText("A rather long file name that does not fit in the list.zip"));
  EXPECT_EQ(d.screen.At(2, 2).bg, 7);
  // In the list this key would quit the door; here it may close the peek and no more, which the
  // check for a running door confirms.
  d.Send("Q");
  // Columns 4 to 31 hold 28 characters, so a longer name is cut to 27 and marked with >.
  ASSERT_TRUE(d.WaitFor([&](const VtScreen& s) { return s.Text(2, 4, 31) == "A rather long file name tha>"; }));
  EXPECT_TRUE(d.door->Running());
}

TEST(Browser, DescriptionControlCodesAreDrawnClean) {
  DoorScreen d;
  addArea(d, 1);
  d.bbs.files[3][0].description = "Red \x1b[31;1mALERT\x1b[0m\x1b[2J done\tnow";
  ASSERT_TRUE(d.Start());
  EXPECT_EQ(d.screen.Text(2, 33, 51), "Red ALERT done now ");
  // Column 37 is the A of ALERT: it keeps the pane's colour 7 instead of the red the description
  // asked for.
  EXPECT_EQ(d.screen.At(2, 37).fg, 7);
  EXPECT_EQ(d.screen.At(1, 1).ch, "\u250C");  // the clear never happened
}

TEST(Browser, QuitAndHangUpEndTheDoorCleanly) {
  {
    DoorScreen d;
    addArea(d, 2);
    ASSERT_TRUE(d.Start());
    // Dropping the output so far leaves just the bytes sent on quitting for the comparison below.
    d.TakeNew();
    d.Send("q");
    EXPECT_EQ(d.door->Wait(std::chrono::seconds(5)), 0);
    // The door resets the colours, shows the cursor again, and clears row 24 before a new line, so
    // that whatever prints next starts on a clean line.
    EXPECT_EQ(d.TakeNew(), "\x1b[0m\x1b[?25h\x1b[24;1H\x1b[K\r\n");
  }
  {
    DoorScreen d;
    addArea(d, 2);
    ASSERT_TRUE(d.Start());
    // A lost connection counts as a normal end: the exit code is 0, as after q.
    d.door->HangUp(false);
    EXPECT_EQ(d.door->Wait(std::chrono::seconds(5)), 0);
  }
}

TEST(Browser, LocalConsole) {
  DoorScreen d;
  addArea(d, 3);
  d.opt.link = doorproc::Link::Terminal;
  d.opt.args = {"-local"};
  // The emulator here reads CP437; in a UTF-8 locale the door would send
  // the sysop's terminal UTF-8.
  d.opt.env = {"LANG=C", "LC_ALL", "LC_CTYPE"};
  ASSERT_TRUE(d.Start());
  EXPECT_EQ(d.Counters(), "1/3 P1/1 T:0");
  d.Send(kDown);
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) { return d.Counters() == "2/3 P1/1 T:0"; }));
  // In the area's own list ESC quits, unlike in a result list.
  d.Send("\x1b");
  EXPECT_EQ(d.door->Wait(std::chrono::seconds(5)), 0);
}

}  // namespace
