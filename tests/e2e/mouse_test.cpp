// The mouse, through the real door and the reports a terminal emulator
// makes of clicks: on once the terminal has answered the size request, a
// click selects a name and a click on the selected one tags or untags it,
// the wheel moves the bar and turns the pager's pages, a click on a word of
// the key legend is that key. X10's reports work as SGR's do. Off at the
// end, while NetFoss has the caller, and for sysops who set mouse = off.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/doorscreen.h"
#include "support/pagedreadme.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DoorScreen;
using testsupport::VtScreen;

using testsupport::kMouseOn;
constexpr std::string_view kMouseOff = "\x1b[?1000l\x1b[?1006l";

// An area of 50 files, three pages of 21.
void install(DoorScreen& d, const std::string& ini = "") {
  d.bbs.AddArea({.num = 3, .name = "Utilities"});
  for (int i = 1; i <= 50; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "FILE%02d.ZIP", i);
    d.bbs.AddFile(3, {.name = name, .size = 1000, .description = name});
  }
  d.CallerIn(3);
  if (!ini.empty()) (void)fixture::WriteBytes(d.node + "/brovex.ini", ini);
}

bool countersAre(DoorScreen& d, const std::string& want) {
  return d.WaitFor([&](const VtScreen&) { return d.Counters() == want; }, 10s);
}

// Starts the door on a terminal that answers, and waits for the mouse.

TEST(Mouse, ClicksSelectAndTagTheWheelMoves) {
  DoorScreen d;
  install(d);
  ASSERT_TRUE(testsupport::StartWithMouse(d));
  // Row 5 is the fourth file; a click on its name selects it.
  d.Click(5, 10);
  ASSERT_TRUE(countersAre(d, "4/50 P1/3 T:0")) << d.Counters();
  // Clicked again it is tagged, and stays selected; and again untagged.
  d.Click(5, 20);
  ASSERT_TRUE(countersAre(d, "4/50 P1/3 T:1")) << d.Counters();
  d.Click(5, 3);
  ASSERT_TRUE(countersAre(d, "4/50 P1/3 T:0")) << d.Counters();
  // The wheel moves the bar.
  d.Click(10, 40, 5);
  d.Click(10, 40, 5);
  ASSERT_TRUE(countersAre(d, "6/50 P1/3 T:0")) << d.Counters();
  d.Click(10, 40, 4);
  ASSERT_TRUE(countersAre(d, "5/50 P1/3 T:0")) << d.Counters();
  // The frame, the description and an empty list row do nothing.
  d.Click(1, 10);
  d.Click(5, 32);
  d.Click(5, 50);
  d.Settle(300ms);
  EXPECT_EQ(d.Counters(), "5/50 P1/3 T:0");
}

TEST(Mouse, TheLegendsWordsAreTheirKeys) {
  DoorScreen d;
  install(d);
  ASSERT_TRUE(testsupport::StartWithMouse(d));
  // The column of text on the status line.
  auto at = [&](const std::string& text) {
    size_t i = d.screen.Row(24).find(text);
    EXPECT_NE(i, std::string::npos) << text;
    return static_cast<int>(i) + 1;
  };
  // "Key" opens the keyword prompt, as K does.
  d.Click(24, at(" Key ") + 1);
  ASSERT_TRUE(d.WaitText("Keyword (name/desc):")) << d.screen.Dump();
  d.Send("\x1b");
  ASSERT_TRUE(d.WaitText(" N Days "));
  // "Tag" tags and moves on, as Space does.
  d.Click(24, at(" Tag ") + 2);
  ASSERT_TRUE(countersAre(d, "2/50 P1/3 T:1")) << d.Counters();
  // "?" is the help; a click closes it.
  d.Click(24, at(" ? ") + 1);
  ASSERT_TRUE(d.WaitText(" Press any key to return")) << d.screen.Dump();
  d.Click(12, 40);
  ASSERT_TRUE(d.WaitText(" N Days "));
  // The counters are no key; "Q" quits.
  d.Click(24, at("2/50") + 1);
  d.Settle(300ms);
  EXPECT_TRUE(d.door->Running());
  d.Click(24, at(" Q ") + 1);
  EXPECT_EQ(d.door->Wait(10s), 0);
  EXPECT_TRUE(d.door->Received().ends_with(std::string(kMouseOff) +
                                           "\x1b[0m\x1b[?25h\x1b[24;1H\x1b[K\r\n"));
}

// A terminal that does not know SGR reports sends X10's: ESC [ M and three
// bytes.
TEST(Mouse, X10Reports) {
  DoorScreen d;
  install(d);
  ASSERT_TRUE(testsupport::StartWithMouse(d));
  auto x10 = [](int button, int row, int col) {
    return std::string("\x1b[M") + static_cast<char>(32 + button) + static_cast<char>(32 + col) +
           static_cast<char>(32 + row);
  };
  d.Send(x10(0, 7, 8) + x10(3, 7, 8));
  ASSERT_TRUE(countersAre(d, "6/50 P1/3 T:0")) << d.Counters();
  d.Send(x10(65, 7, 8));
  ASSERT_TRUE(countersAre(d, "7/50 P1/3 T:0")) << d.Counters();
  // SCO's F1 is still F1.
  d.Send("\x1b[M");
  ASSERT_TRUE(d.WaitText(" Press any key to return")) << d.screen.Dump();
}

// The pager turns its pages with the wheel.
TEST(Mouse, TheWheelTurnsThePagersPages) {
  DoorScreen d;
  ASSERT_TRUE(testsupport::PagedReadme(d, 70));
  ASSERT_TRUE(testsupport::StartWithMouse(d));
  d.Send("v");
  ASSERT_TRUE(d.WaitText(" Pg 1/4 ")) << d.screen.Dump();
  d.Click(10, 10, 5);
  ASSERT_TRUE(d.WaitText(" Pg 2/4 ")) << d.screen.Dump();
  d.Click(10, 10, 4);
  ASSERT_TRUE(d.WaitText(" Pg 1/4 ")) << d.screen.Dump();
}

// NetFoss talks to the caller itself: the mouse is off while it runs.
TEST(Mouse, OffWhileNetFossHasTheCaller) {
  DoorScreen d;
  install(d, "viewer = sh netfoss.sh *H @\n");
  ASSERT_TRUE(fixture::WriteBytes(d.node + "/netfoss.sh", "printf 'NETFOSS RAN' >&$1\n"));
  ASSERT_TRUE(testsupport::StartWithMouse(d));
  d.Send("v");
  ASSERT_TRUE(d.WaitFor([&](const VtScreen&) {
    const std::string& got = d.door->Received();
    size_t ran = got.find("NETFOSS RAN");
    return ran != std::string::npos && got.find(kMouseOn, ran) != std::string::npos;
  })) << d.door->Stderr();
  const std::string& got = d.door->Received();
  size_t ran = got.find("NETFOSS RAN");
  EXPECT_NE(got.rfind(kMouseOff, ran), std::string::npos);
  EXPECT_LT(got.rfind(kMouseOn, ran), got.rfind(kMouseOff, ran));
  // The screen NetFoss left is painted over whole.
  ASSERT_TRUE(d.WaitFor([&](const VtScreen& s) { return !s.Contains("NETFOSS RAN"); }));
  EXPECT_TRUE(d.screen.Contains(" N Days "));
}

TEST(Mouse, SysopsCanSayNo) {
  DoorScreen d;
  install(d, "mouse = off\n");
  d.answers = true;
  ASSERT_TRUE(d.Start());
  d.Settle(300ms);
  d.Click(5, 10);
  d.Send("\x1b[B");
  ASSERT_TRUE(countersAre(d, "2/50 P1/3 T:0")) << d.Counters();
  EXPECT_EQ(d.door->Received().find(kMouseOn), std::string::npos);
  d.Send("q");
  EXPECT_EQ(d.door->Wait(10s), 0);
  EXPECT_EQ(d.door->Received().find(kMouseOff), std::string::npos);
}

}  // namespace
