// The screen fits the caller's terminal, through the real door and a
// terminal emulator of each size: the door asks the terminal its size,
// draws its first frame without waiting (at the screen length the caller
// gave the BBS), and draws again at the size the terminal answers. A
// terminal that answers nothing, or nonsense, keeps the first size; an
// answer among the caller's first keys loses none of them; Ctrl-L asks
// again; the local console is read for its size. At 80 x 24 the bytes are
// those a terminal that never answers gets.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/doorscreen.h"

namespace {

using namespace std::chrono_literals;
using testsupport::DoorScreen;
using testsupport::VtScreen;

constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1000l\x1b[?1006l";
constexpr const char* kLongName =
    "A.long.file.name.that.does.not.fit.the.list.of.an.eighty.column.screen.zip";

// An area of 60 files, the first with a long name and a long description.
void install(DoorScreen& d, uint16_t screenLength = 24) {
  d.bbs.AddGroup({.num = 1, .name = "DOS"});
  d.bbs.AddArea({.num = 3, .name = "Utilities", .group = 1});
  std::string desc;
  for (int i = 1; i <= 50; ++i) desc += "Description line " + std::to_string(i) + "\n";
  for (int i = 1; i <= 60; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "FILE%02d.ZIP", i);
    fixture::FileSpec f{.name = name, .size = 1000, .description = "About " + std::string(name)};
    if (i == 1) {
      f.longName = kLongName;
      f.description = desc;
    }
    d.bbs.AddFile(3, f);
  }
  d.CallerIn(3, 1, screenLength);
}

// The status line's counters are on the screen's last row.
bool countersAre(DoorScreen& d, const std::string& want) {
  return d.WaitFor([&](const VtScreen&) { return d.Counters() == want; }, 10s);
}

size_t count(const std::string& hay, std::string_view needle) {
  size_t n = 0;
  for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
  return n;
}

std::string without(std::string s, std::string_view cut) {
  for (size_t p = s.find(cut); p != std::string::npos; p = s.find(cut)) s.erase(p, cut.size());
  return s;
}

TEST(ScreenSize, TheTerminalsSizeIsUsed) {
  struct Case {
    int rows, cols;
    std::string counters;  // 60 files at (rows - 3) a page
    int separator;         // the list's right edge
  } cases[] = {
      {25, 80, "1/60 P1/3 T:0", 32},
      {50, 80, "1/60 P1/2 T:0", 32},
      {50, 132, "1/60 P1/2 T:0", 68},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + "x" + std::to_string(c.cols));
    DoorScreen d(c.rows, c.cols);
    d.answers = true;
    install(d);
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(countersAre(d, c.counters)) << d.screen.Dump();
    d.Settle();
    const VtScreen& s = d.screen;
    // The frame's corners and the list's last row.
    EXPECT_EQ(s.At(1, 1).ch, "\u250C");
    EXPECT_EQ(s.At(c.rows - 1, 1).ch, "\u2514");
    EXPECT_EQ(s.At(c.rows - 2, c.separator).ch, "\u2502");
    EXPECT_EQ(s.Text(c.rows - 2, 4, 13), c.rows == 25 ? "FILE22.ZIP" : "FILE47.ZIP");
    // The description has rows - 9 lines.
    EXPECT_EQ(s.Text(c.rows - 8, c.separator + 1, c.separator + 20),
              "Description line " + std::to_string(c.rows - 9) + (c.rows - 9 < 100 ? " " : ""));
    // A name longer than the column ends in ">"; at 132 the column is half
    // the screen, which the longest name would pass.
    EXPECT_EQ(s.Text(2, 4, c.separator - 1),
              std::string(kLongName).substr(0, static_cast<size_t>(c.separator - 5)) + ">");
    // The bottom-right cell is never written.
    EXPECT_EQ(s.At(c.rows, c.cols).bg, -1);
    EXPECT_EQ(s.At(c.rows, c.cols - 1).bg, 7);
    // The terminal answered: the mouse is on.
    EXPECT_EQ(count(d.door->Received(), kMouseOn), 1u);
    // Paging goes by the page shown.
    d.Send("\x1b[6~");
    const int page = c.rows - 3;
    EXPECT_TRUE(countersAre(
        d, std::to_string(page + 1) + "/60 P2/" + std::to_string((60 + page - 1) / page) + " T:0"));
  }
}

// At 80 x 24 an answering terminal gets the bytes a silent one gets, key
// after key, but for the mouse turned on and off.
TEST(ScreenSize, At80x24TheBytesStayTheSame) {
  DoorScreen silent, answering;
  answering.answers = true;
  for (DoorScreen* d : {&silent, &answering}) {
    install(*d);
    ASSERT_TRUE(d->Start());
  }
  ASSERT_TRUE(answering.WaitFor(
      [&](const VtScreen&) { return count(answering.door->Received(), kMouseOn) == 1; }));
  for (const char* keys : {"\x1b[B", "\x1b[6~", " ", "\x1b[F", "\x1b[H", "?", "x", "\t", "z", "k",
                           "a", "b", "\x1b[D", "\r", "a", "\x1b", "\x0c", "q"}) {
    for (DoorScreen* d : {&silent, &answering}) {
      d->Send(keys);
      d->Settle(150ms);
    }
  }
  ASSERT_EQ(silent.door->Wait(10s), 0);
  ASSERT_EQ(answering.door->Wait(10s), 0);
  const std::string& got = answering.door->Received();
  EXPECT_TRUE(got.ends_with(std::string(kMouseOff) + "\x1b[0m\x1b[?25h\x1b[24;1H\x1b[K\r\n"));
  EXPECT_EQ(without(without(got, kMouseOn), kMouseOff), silent.door->Received());
}

// No answer, or one that makes no sense: the first size stays, keys work,
// and the mouse stays off. The screen length the caller gave the BBS is
// that first size.
TEST(ScreenSize, NoAnswerOrNonsenseKeepsTheFirstSize) {
  struct Case {
    const char* name;
    uint16_t screenLength;
    std::string answer;  // what the terminal sends after the first frame
    int rows;            // the rows drawn
  } cases[] = {
      {"no answer", 24, "", 24},
      {"no answer, screen length 50", 50, "", 50},
      {"screen length under 24", 10, "", 24},
      {"1 x 1", 24, "\x1b[1;1R", 24},
      {"999 x 999", 50, "\x1b[999;999R", 50},
      {"smaller than 80 x 24", 24, "\x1b[20;70R", 24},
      {"garbage", 24, "\x1b[24;R\x1b[;80R\x1b[x;yR", 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DoorScreen d(50, 80);
    install(d, c.screenLength);
    ASSERT_TRUE(d.Start());
    d.Send(c.answer);
    d.Send("\x1b[B");
    const int page = c.rows - 3;
    const std::string want = "2/60 P1/" + std::to_string((60 + page - 1) / page) + " T:0";
    ASSERT_TRUE(d.WaitFor([&](const VtScreen& s) {
      return s.Row(c.rows).find("  Q  " + want + " ") != std::string::npos;
    })) << d.screen.Dump();
    EXPECT_EQ(d.screen.At(c.rows - 1, 1).ch, "\u2514");
    EXPECT_EQ(d.door->Received().find(kMouseOn), std::string::npos);
    d.Send("q");
    EXPECT_EQ(d.door->Wait(10s), 0);
  }
}

// The answer comes in after the caller's first keys, and between them:
// every key is acted on, and the screen then fits.
TEST(ScreenSize, AnAnswerAmongTheFirstKeys) {
  DoorScreen d(50, 132);
  install(d);
  ASSERT_TRUE(d.Start());
  d.Send("\x1b[B\x1b[B\x1b[50;132R\x1b[B k");
  ASSERT_TRUE(d.WaitText("Keyword (name/desc):")) << d.screen.Dump();
  EXPECT_EQ(d.screen.Text(50, 1, 20), "Keyword (name/desc):");
  EXPECT_EQ(d.screen.CursorRow(), 50);
  d.Send("\x1b");
  // Three Downs, and Space tagged the fourth file and moved on.
  ASSERT_TRUE(countersAre(d, "5/60 P1/2 T:1")) << d.screen.Dump();
}

// A caller who resized the window presses Ctrl-L and gets a screen that
// fits.
TEST(ScreenSize, CtrlLAsksAgain) {
  DoorScreen d;
  d.answers = true;
  install(d);
  ASSERT_TRUE(d.Start());
  ASSERT_TRUE(countersAre(d, "1/60 P1/3 T:0"));
  d.screen.Resize(40, 100);
  d.Send("\x0c");
  ASSERT_TRUE(countersAre(d, "1/60 P1/2 T:0")) << d.screen.Dump();
  EXPECT_EQ(d.screen.At(39, 1).ch, "\u2514");
  EXPECT_EQ(d.screen.At(2, 52).ch, "\u2502");
}

// The sysop at the console: its size, read from the terminal.
TEST(ScreenSize, TheLocalConsolesSize) {
  DoorScreen d(30, 100);
  install(d);
  d.opt.link = doorproc::Link::Terminal;
  d.opt.args = {"-local"};
  d.opt.termRows = 30;
  d.opt.termCols = 100;
  d.opt.env = {"LANG=C", "LC_ALL", "LC_CTYPE"};
  ASSERT_TRUE(d.Start());
  ASSERT_TRUE(countersAre(d, "1/60 P1/3 T:0")) << d.screen.Dump();
  EXPECT_EQ(d.screen.At(29, 1).ch, "\u2514");
  // Nothing was asked of the terminal.
  EXPECT_EQ(d.door->Received().find("\x1b[6n"), std::string::npos);
  d.Send("q");
  EXPECT_EQ(d.door->Wait(10s), 0);
}

}  // namespace
