// What the key loop gives every screen alike, through the real door and a
// terminal emulator: Ctrl-L draws the screen again at the size the terminal
// answers, the mouse selects, acts, scrolls and clicks the keys of the
// bottom row, and the idle limit ends the visit (five minutes at a
// question, thirty elsewhere). And A, which opens the area list from the
// area, leaves a listing as C does.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/doorscreen.h"
#include "support/fastclock.h"
#include "support/pagedreadme.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DoorScreen;
using testsupport::VtScreen;

using testsupport::kMouseOn;

// Area 1 holds README.TXT of 70 lines, paged by cat; area 2 is another
// area for the area list.
::testing::AssertionResult twoAreas(DoorScreen& d) {
  if (auto r = testsupport::PagedReadme(d, 70); !r) return r;
  d.bbs.AddArea({.num = 2, .name = "Games"});
  d.bbs.AddFile(2, {.name = "TETRIS.ZIP", .size = 5000, .description = "Blocks"});
  return ::testing::AssertionSuccess();
}

bool rowHas(DoorScreen& d, int row, std::string_view text) {
  return d.WaitFor([&](const VtScreen& s) { return s.Row(row).find(text) != std::string::npos; },
                   10s);
}

std::string readFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Each screen, opened at 80 x 24; the window grows to 100 x 40 and Ctrl-L
// brings the same screen at that size, its bottom row on row 40.
TEST(EveryScreen, CtrlLDrawsItAgainAtTheAnsweredSize) {
  struct Case {
    const char* name;
    std::string keys;    // from the browser, with README.TXT tagged
    std::string bottom;  // on the bottom row, before and after
    std::string after;   // only on the bottom row at 100 x 40
  } cases[] = {
      {"browser", "", "1/1 P1/1 T:1", "1/1 P1/1 T:1"},
      {"area list", "a", "Enter=Open area", "Enter=Open area"},
      {"tag list", "t", "Space=Untag", "Space=Untag"},
      {"pager", "v", " Pg 1/4 ", " Pg 1/2 "},
      {"help", "?", "\u2518", "\u2518"},
      {"prompt", "k", "Keyword (name/desc): ", "Keyword (name/desc): "},
      {"scope", "kline\r", "Scope: A=Area", "Scope: A=Area"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorScreen d;
    ASSERT_TRUE(twoAreas(d));
    d.answers = true;
    ASSERT_TRUE(d.Start());
    d.Send(" ");
    ASSERT_TRUE(rowHas(d, 24, "T:1"));
    d.Send(c.keys);
    ASSERT_TRUE(rowHas(d, 24, c.bottom)) << d.screen.Dump();
    d.screen.Resize(40, 100);
    d.Send("\x0c");
    ASSERT_TRUE(rowHas(d, 40, c.after)) << d.screen.Dump();
    d.Settle();
    EXPECT_EQ(d.screen.Row(24).find(c.bottom), std::string::npos) << d.screen.Dump();
  }
}

// The area list: a click selects an area, a second opens it; the wheel
// moves; "Q/Esc=Back" on the bottom row goes back.
TEST(EveryScreen, TheMouseInTheAreaList) {
  DoorScreen d;
  ASSERT_TRUE(twoAreas(d));
  ASSERT_TRUE(testsupport::StartWithMouse(d));
  d.Send("a");
  ASSERT_TRUE(rowHas(d, 24, "1/2 ")) << d.screen.Dump();
  const int games = d.screen.Row(5).find("Games") != std::string::npos ? 5 : 4;
  d.Click(games, 12);
  ASSERT_TRUE(rowHas(d, 24, "2/2 ")) << d.screen.Dump();
  d.Click(10, 40, 5);  // the wheel down goes around to the first
  ASSERT_TRUE(rowHas(d, 24, "1/2 ")) << d.screen.Dump();
  d.Click(10, 40, 4);
  ASSERT_TRUE(rowHas(d, 24, "2/2 ")) << d.screen.Dump();
  d.Click(24, static_cast<int>(d.screen.Row(24).find("Q/Esc")) + 2);
  ASSERT_TRUE(rowHas(d, 24, " N Days ")) << d.screen.Dump();
  EXPECT_TRUE(rowHas(d, 1, "Docs"));
  // Opened by two clicks on it.
  d.Send("a");
  ASSERT_TRUE(rowHas(d, 24, "1/2 ")) << d.screen.Dump();
  d.Click(games, 12);
  d.Click(games, 12);
  ASSERT_TRUE(rowHas(d, 1, "Games")) << d.screen.Dump();
  EXPECT_TRUE(rowHas(d, 24, "1/1 P1/1 T:0"));
}

// The tag list: a click on the selected file untags it; a click on "C=Clear"
// asks; a click on "Q/Esc=Back" goes back.
TEST(EveryScreen, TheMouseInTheTagList) {
  DoorScreen d;
  ASSERT_TRUE(twoAreas(d));
  ASSERT_TRUE(testsupport::StartWithMouse(d));
  d.Send(" t");
  ASSERT_TRUE(rowHas(d, 3, "README.TXT")) << d.screen.Dump();
  d.Click(24, static_cast<int>(d.screen.Row(24).find("C=Clear")) + 1);
  ASSERT_TRUE(rowHas(d, 24, "Clear all 1 tag? (Y/N)")) << d.screen.Dump();
  d.Send("n");
  ASSERT_TRUE(rowHas(d, 24, "Space=Untag")) << d.screen.Dump();
  d.Click(3, 10);
  ASSERT_TRUE(rowHas(d, 3, "No files tagged")) << d.screen.Dump();
  d.Click(24, static_cast<int>(d.screen.Row(24).find("Q/Esc")) + 2);
  ASSERT_TRUE(rowHas(d, 24, "1/1 P1/1 T:0")) << d.screen.Dump();
}

// The pager: the wheel turns pages, the right half of "PgUp/PgDn" is
// PgDn, "ESC/Q" leaves. The help closes on a click. The scope question
// takes a click on "A=Area" as A, and "ESC=Cancel" as Esc.
TEST(EveryScreen, TheMouseInThePagerTheHelpAndTheQuestions) {
  DoorScreen d;
  ASSERT_TRUE(twoAreas(d));
  ASSERT_TRUE(testsupport::StartWithMouse(d));
  d.Send("v");
  ASSERT_TRUE(rowHas(d, 24, " Pg 1/4 ")) << d.screen.Dump();
  d.Click(10, 10, 5);
  ASSERT_TRUE(rowHas(d, 24, " Pg 2/4 ")) << d.screen.Dump();
  d.Click(24, static_cast<int>(d.screen.Row(24).find("PgUp/PgDn")) + 8);
  ASSERT_TRUE(rowHas(d, 24, " Pg 3/4 ")) << d.screen.Dump();
  d.Click(24, static_cast<int>(d.screen.Row(24).find("ESC/Q")) + 1);
  ASSERT_TRUE(rowHas(d, 24, " N Days ")) << d.screen.Dump();

  d.Send("?");
  ASSERT_TRUE(d.WaitText(" Press any key to return")) << d.screen.Dump();
  d.Click(12, 40);
  ASSERT_TRUE(rowHas(d, 24, " N Days ")) << d.screen.Dump();

  d.Send("kline\r");
  ASSERT_TRUE(rowHas(d, 24, "Scope: A=Area")) << d.screen.Dump();
  d.Click(24, static_cast<int>(d.screen.Row(24).find("ESC=Cancel")) + 1);
  ASSERT_TRUE(rowHas(d, 24, " N Days ")) << d.screen.Dump();
  EXPECT_TRUE(rowHas(d, 1, "Docs"));
  d.Send("kread\r");
  ASSERT_TRUE(rowHas(d, 24, "Scope: A=Area")) << d.screen.Dump();
  d.Click(24, static_cast<int>(d.screen.Row(24).find("A=Area")) + 1);
  ASSERT_TRUE(rowHas(d, 1, "Key read")) << d.screen.Dump();
}

// In a listing A returns to the area, as C does; in the area it opens the
// area list.
TEST(EveryScreen, AInAListingReturnsToTheArea) {
  DoorScreen d;
  ASSERT_TRUE(twoAreas(d));
  ASSERT_TRUE(d.Start());
  d.Send("kread\ra");
  ASSERT_TRUE(rowHas(d, 1, "Key read")) << d.screen.Dump();
  d.Send("a");
  ASSERT_TRUE(rowHas(d, 1, "Docs")) << d.screen.Dump();
  d.Settle();
  EXPECT_NE(d.screen.Row(24).find(" N Days "), std::string::npos) << d.screen.Dump();
  d.Send("a");
  ASSERT_TRUE(rowHas(d, 24, "Enter=Open area")) << d.screen.Dump();
}

// Five idle minutes at a question end the visit; the area list waits
// thirty. The door's clock runs a thousand times fast: the question ends
// within a second, the area list is still there then.
TEST(EveryScreen, IdleLimitsOfAQuestionAndOfTheAreaList) {
  ASSERT_TRUE(testsupport::FastClockAvailable()) << "scripts/install-deps.sh installs faketime";
  struct Case {
    const char* name;
    std::string keys;
    std::string shown;
    bool endsSoon;  // within 1000 s of the door's time
  } cases[] = {
      {"question", "k", "Keyword (name/desc): ", true},
      {"area list", "a", "Enter=Open area", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorScreen d;
    ASSERT_TRUE(twoAreas(d));
    ASSERT_TRUE(fixture::WriteBytes(d.node + "/brovex.ini", "cat @\r\nlog = door.log\r\n"));
    d.opt.env = testsupport::FastClockEnv(1000);
    ASSERT_TRUE(d.Start());
    d.Send(c.keys);
    ASSERT_TRUE(rowHas(d, 24, c.shown)) << d.screen.Dump();
    if (c.endsSoon) {
      EXPECT_EQ(d.door->Wait(1000ms), 0);
    } else {
      std::this_thread::sleep_for(1000ms);
      EXPECT_TRUE(d.door->Running());
      EXPECT_EQ(d.door->Wait(20s), 0);
    }
    EXPECT_EQ(testsupport::LastLogEvent(d.node + "/door.log"), "end: idle limit")
        << readFile(d.node + "/door.log");
  }
}

}  // namespace
