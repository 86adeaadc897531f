// V in the browser: the sysop's viewer run on the selected file, its output
// paged on the caller's screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/doorscreen.h"
#include "support/tempdir.h"

namespace {

using testsupport::DoorScreen;
using testsupport::VtScreen;

void setup(DoorScreen& d, const std::string& viewer, const std::string& content,
           const std::string& diskName = "README.TXT") {
  d.bbs.AddArea({.num = 1, .name = "Docs"});
  d.bbs.AddFile(1, {.name = "README.TXT",
                    .size = static_cast<uint32_t>(content.size()),
                    .description = "Read me",
                    .onDisk = false,
                    .diskName = diskName});
  d.CallerIn(1);
  (void)fixture::WriteBytes(d.node + "/brovex.ini", viewer + "\n");
  (void)fixture::WriteBytes(d.bbs.AreaDir(1) + "/" + diskName, content);
}

std::string lines(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\n";
  return s;
}

TEST(Viewer, PagesTheOutput) {
  DoorScreen d;
  setup(d, "cat @", lines(30));
  ASSERT_TRUE(d.Start());
  d.Send("v");
  ASSERT_TRUE(d.WaitText(" Pg 1/2  UP/DN PgUp/PgDn  ESC/Q back")) << d.screen.Dump();
  const VtScreen& s = d.screen;
  // The file's name; the command line and the BBS's directories stay the
  // sysop's business.
  EXPECT_EQ(s.Text(1, 1, 24), " VIEW: README.TXT       ") << s.Row(1);
  EXPECT_EQ(s.Row(1).find("cat"), std::string::npos) << s.Row(1);
  EXPECT_EQ(s.Row(1).find('/'), std::string::npos) << s.Row(1);
  EXPECT_EQ(s.At(1, 2).bg, 4);
  EXPECT_EQ(s.Text(2, 1, 6), "line 1");
  EXPECT_EQ(s.Text(23, 1, 7), "line 22");
  EXPECT_EQ(s.At(24, 1).bg, 7);

  d.Send("\x1b[A");  // nothing before page 1
  d.Send("\x1b[B");
  ASSERT_TRUE(d.WaitText(" Pg 2/2 "));
  EXPECT_EQ(d.screen.Text(2, 1, 7), "line 23");
  EXPECT_EQ(d.screen.Text(10, 1, 8), "        ");  // line 31 is the empty one after the last LF
  d.Send(" ");                                     // nothing after the last page
  d.Send("q");
  ASSERT_TRUE(d.WaitText("Description"));
  EXPECT_EQ(d.Counters(), "1/1 P1/1 T:0");
}

TEST(Viewer, ShowsTextNotCommands) {
  DoorScreen d;
  // An ANSI screen and CP437 text as an uploader's file holds them, shown
  // with cat: nothing in it may clear, move or retitle the caller's screen.
  setup(d, "cat @",
        "\x1b[2J\x1b[10;10H\x1b]0;owned\x07"
        "caf\x82 \xC4\xC4\xC4\xCD\xBB\x1b"
        "c\x0e\x0f\r\n"
        "a\tb\x1b[?25l\x08\x1b\n"
        "UTF-8: caf\xC3\xA9\n");
  ASSERT_TRUE(d.Start());
  d.Send("v");
  ASSERT_TRUE(d.WaitText(" Pg 1/1 ")) << d.screen.Dump();
  const VtScreen& s = d.screen;
  EXPECT_EQ(s.Text(1, 1, 7), " VIEW: ");
  // ═╗ is a valid UTF-8 pair, and CP437 box art all the same.
  EXPECT_EQ(s.Text(2, 1, 12), "caf\u00e9 \u2500\u2500\u2500\u2550\u2557  ");
  EXPECT_EQ(s.Text(3, 1, 12), "a       b   ");
  // One character set for the whole output: with CP437 bytes in it, the
  // UTF-8 pair is two CP437 characters too.
  EXPECT_EQ(s.Text(4, 1, 12), "UTF-8: caf\u251c\u2310");
  EXPECT_EQ(s.Text(5, 1, 10), "          ");
  d.Send("q");
  ASSERT_TRUE(d.WaitText("Description"));
}

TEST(Viewer, BlankOutputShowsNoPager) {
  DoorScreen d;
  setup(d, "printf '\\n\\n  \\n' #@", "x");
  ASSERT_TRUE(d.Start());
  d.TakeNew();
  d.Send("v");
  d.Settle(std::chrono::milliseconds(300));
  EXPECT_EQ(d.TakeNew().find("VIEW:"), std::string::npos);
  EXPECT_TRUE(d.screen.Contains("Description"));
}

TEST(Viewer, FailureIsPaged) {
  DoorScreen d;
  setup(d, "false @", "x");
  ASSERT_TRUE(d.Start());
  d.Send("v");
  ASSERT_TRUE(d.WaitText("View failed: exit status 1"));
  EXPECT_TRUE(d.screen.Contains(" Pg 1/1 "));
  d.Send("\x1b");
  ASSERT_TRUE(d.WaitText("Description"));
}

TEST(Viewer, AnyNameIsViewedAndNothingInItRuns) {
  // The shell takes the path as an argument, so a name holding ( ' ; $ and
  // a command substitution is viewed like any other; inside double quotes
  // too, as the sysop's template may put it.
  const std::string name = "door kit (pascal+c) it's; $(touch owned).txt";
  for (const char* viewer : {"cat @", "cat \"@\""}) {
    DoorScreen d;
    setup(d, viewer, "the kit's own text\n", name);
    d.bbs.files[1][0].longName = name;
    ASSERT_TRUE(d.Start());
    d.Send("v");
    ASSERT_TRUE(d.WaitText(" Pg 1/1 ")) << viewer << "\n" << d.screen.Dump();
    EXPECT_EQ(d.screen.Text(2, 1, 18), "the kit's own text") << viewer;
    d.Send("q");
    ASSERT_TRUE(d.WaitText("Description"));
    struct stat st;
    EXPECT_NE(stat((d.node + "/owned").c_str(), &st), 0) << viewer;
  }
}

TEST(Viewer, NameReachingOutsideTheAreaIsRefused) {
  DoorScreen d;
  setup(d, "touch ran.flag; cat @", "x");
  d.bbs.files[1][0].longName = "../../../etc/passwd";
  ASSERT_TRUE(d.Start());
  d.Send("v");
  ASSERT_TRUE(d.WaitText("cannot view ../../../etc/passwd: not a file name"));
  d.Settle(std::chrono::milliseconds(1500));
  struct stat st;
  EXPECT_NE(stat((d.node + "/ran.flag").c_str(), &st), 0);
}

TEST(Viewer, MissingSelectionOrCommand) {
  {
    DoorScreen d;
    d.bbs.AddArea({.num = 1, .name = "Empty"});
    d.bbs.files[1];
    d.CallerIn(1);
    ASSERT_TRUE(d.Start());
    d.Send("v");
    ASSERT_TRUE(d.WaitText("no file selected"));
  }
  {
    DoorScreen d;
    setup(d, "# only a comment", "x");
    (void)fixture::WriteBytes(d.node + "/brovex.ini", "# only a comment\n");
    ASSERT_TRUE(d.Start());
    d.Send("v");
    // No command: the built-in viewer shows the text.
    ASSERT_TRUE(d.WaitText(" VIEW: README.TXT"));
    EXPECT_EQ(d.screen.Text(2, 1, 2), "x ");
  }
}

}  // namespace
