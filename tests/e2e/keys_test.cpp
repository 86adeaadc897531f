// The keys callers' terminals send, through the real door: each terminal
// family's Home, End, PgUp and PgDn in the browser, F1 in every form, Alt
// with a key, the prompts' line editing, the pager's Home and End, and a
// byte 255 on the standard-input link.
#include <gtest/gtest.h>

#include <chrono>

#include "support/doorscreen.h"
#include "support/pagedreadme.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DoorScreen;
using testsupport::VtScreen;

// An area of 50 files, three pages of 21.
void install(DoorScreen& d) {
  d.bbs.AddGroup({.num = 1, .name = "DOS"});
  d.bbs.AddArea({.num = 3, .name = "Utilities", .group = 1});
  for (int i = 0; i < 50; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "FILE%02d.ZIP", i);
    d.bbs.AddFile(3, {.name = name,
                      .size = static_cast<uint32_t>(1000 + i),
                      .description = std::string("Description of ") + name});
  }
  d.CallerIn(3);
}

bool countersAre(DoorScreen& d, const std::string& want) {
  return d.WaitFor([&](const VtScreen&) { return d.Counters() == want; });
}

TEST(Keys, EveryTerminalFamilyMovesTheBrowser) {
  struct Family {
    const char* name;
    const char *home, *end, *pgUp, *pgDn;
  } families[] = {
      {"ANSI-BBS (SyncTERM, fTelnet, qodem, IcyTerm, NetRunner)", "\x1b[H", "\x1b[K", "\x1b[V",
       "\x1b[U"},
      {"VT220", "\x1b[1~", "\x1b[4~", "\x1b[5~", "\x1b[6~"},
      {"xterm", "\x1bOH", "\x1bOF", "\x1b[5~", "\x1b[6~"},
      {"rxvt", "\x1b[7~", "\x1b[8~", "\x1b[5~", "\x1b[6~"},
      {"SCO (PuTTY)", "\x1b[H", "\x1b[F", "\x1b[I", "\x1b[G"},
  };
  DoorScreen d;
  install(d);
  ASSERT_TRUE(d.Start());
  for (const auto& f : families) {
    SCOPED_TRACE(f.name);
    d.Send(f.end);
    ASSERT_TRUE(countersAre(d, "50/50 P3/3 T:0")) << d.Counters();
    d.Send(f.home);
    ASSERT_TRUE(countersAre(d, "1/50 P1/3 T:0")) << d.Counters();
    d.Send(f.pgDn);
    ASSERT_TRUE(countersAre(d, "22/50 P2/3 T:0")) << d.Counters();
    d.Send(f.pgDn);
    ASSERT_TRUE(countersAre(d, "43/50 P3/3 T:0")) << d.Counters();
    d.Send(f.pgUp);
    ASSERT_TRUE(countersAre(d, "22/50 P2/3 T:0")) << d.Counters();
    d.Send(f.home);
    ASSERT_TRUE(countersAre(d, "1/50 P1/3 T:0")) << d.Counters();
  }
}

TEST(Keys, F1OpensTheHelpInEveryForm) {
  DoorScreen d;
  install(d);
  ASSERT_TRUE(d.Start());
  d.Send("\x1b[B");  // the second file, so a stray Up or Down shows
  ASSERT_TRUE(countersAre(d, "2/50 P1/3 T:0"));
  for (const char* f1 : {"\x1bOP", "\x1b[11~", "\x1b[M", "\x1b[[A", "\x1b[1;2P"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(f1)));
    d.Send(f1);
    ASSERT_TRUE(d.WaitText(" Press any key to return")) << d.screen.Dump();
    EXPECT_EQ(d.screen.Text(1, 37, 42), " Help ");
    d.Send("x");
    ASSERT_TRUE(d.WaitText("Description"));
    ASSERT_TRUE(countersAre(d, "2/50 P1/3 T:0")) << d.Counters();
  }
  // F2-F5 and Insert: nothing happens; the Linux console's F2 is no Down.
  d.Send("\x1b[[B\x1b[[E\x1bOQ\x1b[15~\x1b[N\x1b[2~\x1b[@\x1b[3~");
  d.Settle(300ms);
  EXPECT_EQ(d.Counters(), "2/50 P1/3 T:0");
  EXPECT_FALSE(d.screen.Contains(" Help "));
}

TEST(Keys, TheHelpListsEveryKeyOnOneScreen) {
  DoorScreen d;
  install(d);
  ASSERT_TRUE(d.Start());
  d.Send("?");
  ASSERT_TRUE(d.WaitText(" Press any key to return"));
  const VtScreen& s = d.screen;
  for (const char* want : {"Up / Down", "Left / Right", "PgUp / PgDn", "Home / End", "Space", "Tab",
                           "Ctrl-L", "Q / Esc", "? / F1", "Delete", "Backspace", "In the viewer"}) {
    EXPECT_TRUE(s.Contains(want)) << want << "\n" << s.Dump();
  }
  EXPECT_FALSE(s.Contains("L/R"));
  // The box from row 1 to row 24, its right edge in column 79.
  EXPECT_EQ(s.At(1, 1).ch, "\u250C");
  EXPECT_EQ(s.At(24, 1).ch, "\u2514");
  EXPECT_EQ(s.At(24, 79).ch, "\u2518");
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(s.At(r, 79).ch, "\u2502") << "row " << r;
}

TEST(Keys, AltWithALetterIsTheLetter) {
  DoorScreen d;
  install(d);
  ASSERT_TRUE(d.Start());
  // Alt+N asks for the days as N does; Esc cancels.
  d.Send("\x1bn");
  ASSERT_TRUE(d.WaitText("New files, days:")) << d.screen.Dump();
  d.Send("\x1b");
  ASSERT_TRUE(d.WaitText(" N Days "));
  // Alt+Space tags and moves on.
  d.Send("\x1b ");
  ASSERT_TRUE(countersAre(d, "2/50 P1/3 T:1")) << d.Counters();
  // Alt+Q quits as Q does, with exit code 0.
  d.Send("\x1bq");
  EXPECT_EQ(d.door->Wait(10s), 0) << d.door->Stderr();
}

TEST(Keys, PromptEditsLikeALineEditor) {
  DoorScreen d;
  install(d);
  ASSERT_TRUE(d.Start());
  d.Send("k");
  ASSERT_TRUE(d.WaitText("Keyword (name/desc):"));
  // "FXLE17", Home, Right, Delete (the X), "I", End, "Q", Backspace: FILE17,
  // with SyncTERM's Home and End.
  d.Send("FXLE17");
  d.Send("\x1b[H\x1b[C\x1b[3~I\x1b[K");
  d.Send("Q\x7f");
  ASSERT_TRUE(d.WaitFor([](const VtScreen& s) {
    return s.Row(24).starts_with("Keyword (name/desc): FILE17 ") && s.CursorRow() == 24 &&
           s.CursorCol() == 28 && s.CursorVisible();
  })) << d.screen.Dump();
  // Left twice: the cursor moves, the text stays.
  d.Send("\x1b[D\x1bOD");
  ASSERT_TRUE(d.WaitFor([](const VtScreen& s) { return s.CursorCol() == 26; }));
  d.Send("\r");
  ASSERT_TRUE(d.WaitText("Scope:"));
  d.Send("a");
  ASSERT_TRUE(d.WaitText(" Key FILE17 / Area (1) ")) << d.screen.Dump();
  EXPECT_EQ(d.Counters(), "1/1 P1/1 T:0");
  // Back in the browser the cursor is hidden again.
  EXPECT_FALSE(d.screen.CursorVisible());
}

TEST(Keys, PagerHomeAndEnd) {
  DoorScreen d;
  ASSERT_TRUE(testsupport::PagedReadme(d, 70));
  ASSERT_TRUE(d.Start());
  d.Send("v");
  ASSERT_TRUE(d.WaitText(" Pg 1/4 ")) << d.screen.Dump();
  d.Send("\x1b[K");  // End, as SyncTERM sends it
  ASSERT_TRUE(d.WaitText(" Pg 4/4 ")) << d.screen.Dump();
  EXPECT_EQ(d.screen.Text(2, 1, 7), "line 67");
  d.Send("\x1b[1~");  // Home, as a VT220 sends it
  ASSERT_TRUE(d.WaitText(" Pg 1/4 "));
  EXPECT_EQ(d.screen.Text(2, 1, 7), "line 1 ");
  d.Send("\x1bOF");  // End, xterm
  ASSERT_TRUE(d.WaitText(" Pg 4/4 "));
  d.Send("\x1b[H");
  ASSERT_TRUE(d.WaitText(" Pg 1/4 "));
}

// The caller on the door's standard input and output (the Linux host
// under a telnet daemon): 255 is a byte the prompt refuses, and the key
// after it is kept. On the socket it still starts a telnet command.
TEST(Keys, Byte255OnStandardIOIsAByte) {
  DoorScreen d;
  install(d);
  d.opt.link = doorproc::Link::Stdio;
  ASSERT_TRUE(d.Start());
  d.Send("k");
  ASSERT_TRUE(d.WaitText("Keyword (name/desc):"));
  d.Send("FILE\37717");
  ASSERT_TRUE(d.WaitFor([](const VtScreen& s) {
    return s.Row(24).starts_with("Keyword (name/desc): FILE17 ");
  })) << d.screen.Dump();
  d.Send("\xff");
  d.Send("\r");
  ASSERT_TRUE(d.WaitText("Scope:")) << d.screen.Dump();
  d.Send("a");
  ASSERT_TRUE(d.WaitText(" Key FILE17 / Area (1) ")) << d.screen.Dump();
}

TEST(Keys, Byte255OnTheSocketIsTelnet) {
  DoorScreen d;
  install(d);
  ASSERT_TRUE(d.Start());
  d.Send("k");
  ASSERT_TRUE(d.WaitText("Keyword (name/desc):"));
  // IAC WILL NAWS is a command, IAC IAC the byte 255 (refused), IAC NOP
  // nothing.
  d.Send(
      "FILE\xff\xfb\x1f"
      "1\xff\xff"
      "7\xff\xf1\r");
  ASSERT_TRUE(d.WaitText("Scope:")) << d.screen.Dump();
  d.Send("a");
  ASSERT_TRUE(d.WaitText(" Key FILE17 / Area (1) ")) << d.screen.Dump();
}

}  // namespace
