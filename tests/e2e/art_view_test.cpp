// V on ANSI art and pictures with no viewer command: the look draws them
// and the door shows the cells, read back here through the terminal
// emulator as a caller's terminal shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "support/archives.h"
#include "support/doorscreen.h"
#include "support/drawings.h"

namespace {

using namespace std::string_literals;
using testsupport::DoorScreen;

struct File {
  std::string name;
  std::string bytes;
};

void setup(DoorScreen& d, const std::vector<File>& files, const std::string& ini = "") {
  d.bbs.AddArea({.num = 1, .name = "Art", .security = 60000});
  for (const File& f : files) {
    d.bbs.AddFile(1, {.name = f.name,
                      .size = static_cast<uint32_t>(f.bytes.size()),
                      .description = "a file",
                      .onDisk = false});
    (void)fixture::WriteBytes(d.bbs.AreaDir(1) + "/" + f.name, f.bytes);
  }
  d.CallerIn(1);
  (void)fixture::WriteBytes(d.node + "/brovex.ini", ini);
}

std::string dump(const testsupport::Cell& c) {
  return "'" + c.ch + "' fg " + std::to_string(c.fg) + " bg " + std::to_string(c.bg) +
         (c.bold ? " bold" : "") + (c.blink ? " blink" : "");
}

// The art's escape sequences are interpreted, its iCE flag makes blink a
// bright background, and its SAUCE names the art on the title row and is
// never shown as text.
TEST(ArtView, AnsiArtWithSauceAndIceColours) {
  DoorScreen d;
  const std::string art =
      "\x1b[2J\x1b[1;33;44mHI\x1b[0m\x1b[5;42mX\x1b[0m\x1b[3;10H\x1b[36mC"
      "\x1b[5;41m\x1b[1;70H\x1b[1;37mLAST\r\n\xDB\xB0\x1b[0m" +
      testsupport::Sauce("Sunset", "Artist", "Group", 80, 1);
  setup(d, {{"SUNSET.ANS", art}});
  ASSERT_TRUE(d.Start());
  d.Send("v");
  ASSERT_TRUE(d.WaitText("Sunset by Artist / Group")) << d.screen.Dump();
  EXPECT_EQ(d.screen.Text(1, 1, 44), " VIEW: SUNSET.ANS \u2500 Sunset by Artist / Group");
  EXPECT_FALSE(d.screen.Contains("SAUCE")) << d.screen.Dump();
  EXPECT_FALSE(d.screen.Contains("19960401")) << d.screen.Dump();
  struct Want {
    int row, col;
    const char* ch;
    int fg, bg;
    bool bold, blink;
  } want[] = {
      {2, 1, "H", 3, 4, true, false},      {2, 2, "I", 3, 4, true, false},
      {2, 3, "X", 7, 10, false, false},    {4, 10, "C", 6, 0, false, false},
      {2, 70, "L", 7, 9, true, false},     {3, 1, "\u2588", 7, 9, true, false},
      {3, 2, "\u2591", 7, 9, true, false},
  };
  for (const Want& w : want) {
    testsupport::Cell c = d.screen.At(w.row, w.col);
    EXPECT_TRUE(c.ch == w.ch && c.fg == w.fg && c.bg == w.bg && c.bold == w.bold &&
                c.blink == w.blink)
        << w.row << "," << w.col << ": " << dump(c);
  }
  d.Send("q");
  ASSERT_TRUE(d.WaitText("Description")) << d.screen.Dump();
}

// An NFO's glyphs of the control range show, each as a look-alike, and none
// of those bytes reaches the terminal, where it would act as a control
// (ENQ makes PuTTY answer with keys).
TEST(ArtView, NfoControlRangeGlyphs) {
  DoorScreen d;
  setup(d, {{"GROUP.NFO", "\x03\x04\x05\x06 group \x01\x07\x0e\x10\x1a"s}});
  ASSERT_TRUE(d.Start());
  (void)d.TakeNew();
  d.Send("v");
  ASSERT_TRUE(d.WaitText(" VIEW: GROUP.NFO")) << d.screen.Dump();
  d.Settle();
  EXPECT_EQ(d.screen.Text(2, 1, 15), "v+&* group o\u2219d>") << d.screen.Dump();
  const std::string sent = d.TakeNew();
  for (char c : sent) {
    auto b = static_cast<unsigned char>(c);
    EXPECT_FALSE(b < 0x20 && b != 0x1b && b != '\r' && b != '\n' && b != '\b')
        << "control byte " << static_cast<int>(b) << " sent";
  }
}

// The frame that first needs a look-alike for a glyph of the control range
// asks who the terminal is, once. CTerm then gets every glyph it does not
// act on as it stands (BEL stays a look-alike), at once and from then on;
// PuTTY's answer changes nothing.
TEST(ArtView, NfoGlyphsForTerminalsThatDrawThem) {
  struct Case {
    const char* who;
    std::string answer;
    std::vector<std::string> resent;  // at the answer: the glyphs alone
    std::string want;                 // the row, sent whole
  } cases[] = {
      {"CTerm",
       "\x1b[=67;84;101;114;109;1;316c",
       {"\x03\x04\x05\x06", "\x01\xf9\x0e\x10"},
       "\x03\x04\x05\x06 group \x01\xf9\x0e\x10"},
      {"PuTTY",
       "\x1b[?6c",
       {},
       "v+&* group o\xf9"
       "d>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    DoorScreen d;
    setup(d, {{"GROUP.NFO", "\x03\x04\x05\x06 group \x01\x07\x0e\x10\x1a"s}});
    ASSERT_TRUE(d.Start());
    EXPECT_EQ(d.door->Received().find("\x1b[c"), std::string::npos) << "asked before any glyph";
    d.Send("v");
    ASSERT_TRUE(d.WaitFor([&](const testsupport::VtScreen&) {
      return d.door->Received().find("\x1b[c") != std::string::npos;
    })) << d.screen.Dump();
    ASSERT_TRUE(d.WaitText("v+&* group o\u2219d>")) << d.screen.Dump();
    d.Settle();
    (void)d.TakeNew();
    d.Send(c.answer);
    d.Settle();
    const std::string answered = d.TakeNew();
    for (const std::string& glyphs : c.resent) {
      EXPECT_NE(answered.find(glyphs), std::string::npos) << testing::PrintToString(answered);
    }
    EXPECT_EQ(answered.find("group"), std::string::npos) << testing::PrintToString(answered);
    if (c.resent.empty()) {
      EXPECT_EQ(answered, "");
    }
    // Raw glyphs have put the emulator's cursor out of step: the bytes tell.
    d.Send("q");
    d.Settle();
    d.Send("v");
    d.Settle();
    const std::string again = d.TakeNew();
    EXPECT_NE(again.find(c.want), std::string::npos) << testing::PrintToString(again);
    EXPECT_EQ(again.find("\x1b[c"), std::string::npos) << "asked twice";
  }
}

// Screens without such glyphs never ask who the terminal is: the bytes of
// every other screen stay as they were.
TEST(ArtView, NoGlyphsNoQuestion) {
  DoorScreen d;
  d.answers = true;
  setup(d, {{"README.TXT", "plain text \xdb\xb0 and box \xc4\xb3\r\n"s}});
  ASSERT_TRUE(d.Start());
  d.Send("v");
  ASSERT_TRUE(d.WaitText("plain text")) << d.screen.Dump();
  d.Send("q");
  ASSERT_TRUE(d.WaitText("Description")) << d.screen.Dump();
  d.Send("?");
  d.Settle();
  EXPECT_EQ(d.door->Received().find("\x1b[c"), std::string::npos);
}

// Four known colours in quadrants, in each kind of picture the look draws:
// fitted and centred, every cell of a quadrant in its colour, and the kind,
// size and colours on the title row.
TEST(ArtView, PictureCellByCell) {
  using testsupport::Rgb;
  // Red, green / blue, bright white, as indices of the sixteen.
  const int quadrant[4] = {1, 2, 4, 15};
  auto quadrants = [&](int side) {
    std::vector<int> idx;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        idx.push_back(quadrant[(y < side / 2 ? 0 : 2) + (x < side / 2 ? 0 : 1)]);
      }
    }
    return idx;
  };
  auto rgb = [](const std::vector<int>& idx) {
    std::vector<Rgb> px;
    for (int i : idx) px.push_back(testsupport::Sixteen(i));
    return px;
  };
  struct Case {
    const char* name;
    std::string bytes;
    const char* title;
  } cases[] = {
      {"FLAG.BMP", testsupport::Bmp24(2, 2, rgb(quadrants(2))),
       "BMP picture, 2 x 2 pixels, 16.7 million colours"},
      {"FLAG.PNG", testsupport::Png(2, 2, quadrants(2), testsupport::PngForm::Palette),
       "PNG picture, 2 x 2 pixels, up to 256 colours"},
      {"FLAG.GIF", testsupport::Gif(2, 2, quadrants(2)), "GIF picture, 2 x 2 pixels, 16 colours"},
      // Each quadrant whole blocks of 8 x 8, so that no block of the
      // compression mixes two colours.
      {"FLAG.JPG", testsupport::Jpeg(16, 16, rgb(quadrants(16))),
       "JPEG picture, 16 x 16 pixels, 16.7 million colours"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    DoorScreen d;
    setup(d, {{k.name, k.bytes}});
    ASSERT_TRUE(d.Start());
    d.Send("v");
    ASSERT_TRUE(d.WaitText(k.title)) << d.screen.Dump();
    const std::string title = " VIEW: "s + k.name + " \u2500 " + k.title;
    // One column a character: UTF-8's continuation bytes take none.
    const auto cols =
        std::count_if(title.begin(), title.end(), [](char b) { return (b & 0xC0) != 0x80; });
    EXPECT_EQ(d.screen.Text(1, 1, static_cast<int>(cols)), title);
    // Where the picture landed: the cells that are not blank.
    int top = 0, left = 0, bottom = 0, right = 0;
    for (int r = 2; r <= 24; ++r) {
      for (int c = 1; c <= 80; ++c) {
        if (d.screen.At(r, c).ch == " ") continue;
        if (top == 0) top = r;
        if (left == 0 || c < left) left = c;
        bottom = r;
        right = std::max(right, c);
      }
    }
    ASSERT_GT(top, 0) << d.screen.Dump();
    EXPECT_LE(std::abs((left - 1) - (79 - right)), 1) << "not centred: " << left << ".." << right;
    EXPECT_LE(std::abs((top - 2) - (24 - bottom)), 1) << "not centred: " << top << ".." << bottom;
    EXPECT_GE(bottom - top, 19) << "not fitted: " << top << ".." << bottom;
    // Every cell more than a cell away from the lines between the
    // quadrants is a full block of its quadrant's colour.
    const int rows = bottom - top + 1, width = right - left + 1;
    int checked = 0;
    std::string wrong;
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) {
        const int dr = 2 * (r - top) + 1 - rows, dc = 2 * (c - left) + 1 - width;
        if (std::abs(dr) <= 2 || std::abs(dc) <= 2) continue;
        const int want = quadrant[(dr < 0 ? 0 : 2) + (dc < 0 ? 0 : 1)];
        const testsupport::Cell got = d.screen.At(r, c);
        ++checked;
        if (got.ch != "\u2588" || got.fg != (want & 7) || got.bold != (want > 7)) {
          if (wrong.size() < 400)
            wrong += std::to_string(r) + "," + std::to_string(c) + ": " + dump(got) + "; ";
        }
      }
    }
    EXPECT_GE(checked, 4 * 9 * 20) << d.screen.Dump();
    EXPECT_EQ(wrong, "") << d.screen.Dump();
  }
}

// A picture whose header claims a size no look draws gets the description
// and a plain reason, never a broken screen, and never a look that runs out
// of its memory trying.
TEST(ArtView, HostileHeaderGivesACleanMessage) {
  std::string bmp = testsupport::Bmp24(1, 1, {{1, 2, 3}});
  // Width and height of 1,000,000 pixels each.
  bmp.replace(18, 4, "\x40\x42\x0f\x00"s);
  bmp.replace(22, 4, "\x40\x42\x0f\x00"s);
  std::string gif = testsupport::Gif(4, 4, std::vector<int>(16, 2));
  gif.replace(6, 4, "\xff\xff\xff\xff"s);  // a logical screen of 65,535 x 65,535
  struct Case {
    const char* name;
    std::string bytes;
    const char* described;
  } cases[] = {
      {"HUGE.BMP", bmp,
       "HUGE.BMP: BMP picture, 1,000,000 x 1,000,000 pixels, 16.7 million colours"},
      {"HUGE.PNG",
       testsupport::PngClaimingSize(testsupport::Png(8, 8, {2}, testsupport::PngForm::Truecolour),
                                    30000, 30000),
       "HUGE.PNG: PNG picture, 30,000 x 30,000 pixels, 16.7 million colours"},
      {"HUGE.GIF", gif, "HUGE.GIF: GIF picture, 65,535 x 65,535 pixels, 16 colours"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    DoorScreen d;
    setup(d, {{k.name, k.bytes}});
    ASSERT_TRUE(d.Start());
    d.Send("v");
    ASSERT_TRUE(d.WaitText(" Pg 1/1 ")) << d.screen.Dump();
    EXPECT_TRUE(d.screen.Contains(k.described)) << d.screen.Dump();
    EXPECT_TRUE(d.screen.Contains("The picture cannot be drawn: too large to draw"))
        << d.screen.Dump();
  }
}

// Art at its own width: 80 columns fill an 80-column screen, the last
// column included but for the screen's bottom-right cell; 160 columns
// scroll sideways, and screenfuls page.
TEST(ArtView, WideArtScrollsSidewaysAndPages) {
  DoorScreen d;
  std::string wide;
  for (int r = 0; r < 30; ++r) {
    std::string line(160, '.');
    line[0] = 'a' + static_cast<char>(r % 26);
    line[79] = 'Z';
    line[80] = 'R';
    line[159] = 'E';
    wide += line;  // no line ends: the SAUCE width wraps it
  }
  setup(d, {{"WIDE.ANS", wide + testsupport::Sauce("Wide", "", "", 160, 0)}});
  ASSERT_TRUE(d.Start());
  d.Send("v");
  ASSERT_TRUE(d.WaitText(" VIEW: WIDE.ANS")) << d.screen.Dump();
  d.Settle();
  EXPECT_EQ(d.screen.Text(2, 1, 1), "a");
  EXPECT_EQ(d.screen.Text(2, 80, 80), "Z") << d.screen.Dump();
  EXPECT_EQ(d.screen.Text(23, 80, 80), "Z") << d.screen.Dump();
  EXPECT_EQ(d.screen.Text(24, 79, 80), ". ") << d.screen.Dump();

  d.Send("\x1b[C");
  ASSERT_TRUE(d.WaitFor([](const auto& s) { return s.Text(2, 1, 1) == "R"; })) << d.screen.Dump();
  EXPECT_EQ(d.screen.Text(3, 80, 80), "E");
  d.Send("\x1b[6~");
  ASSERT_TRUE(d.WaitFor([](const auto& s) { return s.Text(9, 1, 1) == " "; })) << d.screen.Dump();
  EXPECT_EQ(d.screen.Text(2, 1, 1), "R");
  d.Send("\x1b[D");
  // The second screenful starts at the art's 24th row: "x".
  ASSERT_TRUE(d.WaitFor([](const auto& s) { return s.Text(2, 1, 1) == "x"; })) << d.screen.Dump();
  EXPECT_EQ(d.screen.Text(8, 1, 1), "d");  // row 30 of the art
  EXPECT_EQ(d.screen.Text(9, 1, 5), "     ");
  d.Send("\x1b[H");
  ASSERT_TRUE(d.WaitFor([](const auto& s) { return s.Text(2, 1, 1) == "a"; })) << d.screen.Dump();
  d.Send("\x1b");
  ASSERT_TRUE(d.WaitText("Description")) << d.screen.Dump();
}

// An archive whose FILE_ID.DIZ is ANSI art: the art drawn, the listing
// below it.
TEST(ArtView, AnsiFileIdDizInsideAnArchive) {
  DoorScreen d;
  std::string zip = testsupport::MakeArchive(
      testsupport::ArchiveKind::Zip,
      {{.name = "FILE_ID.DIZ", .data = "\x1b[1;31mRED\x1b[0;32m tool\x1b[0m\r\n"},
       {.name = "TOOL.EXE", .data = std::string(1234, 'x')}});
  setup(d, {{"TOOL.ZIP", zip}});
  ASSERT_TRUE(d.Start());
  d.Send("v");
  ASSERT_TRUE(d.WaitText(" VIEW: TOOL.ZIP")) << d.screen.Dump();
  d.Settle();
  EXPECT_EQ(d.screen.Text(2, 1, 8), "RED tool") << d.screen.Dump();
  testsupport::Cell r = d.screen.At(2, 1), t = d.screen.At(2, 5);
  EXPECT_TRUE(r.fg == 1 && r.bold) << dump(r);
  EXPECT_TRUE(t.fg == 2 && !t.bold) << dump(t);
  EXPECT_TRUE(d.screen.Contains("TOOL.ZIP: ZIP archive, 2 files")) << d.screen.Dump();
  EXPECT_TRUE(d.screen.Contains("TOOL.EXE")) << d.screen.Dump();
  EXPECT_FALSE(d.screen.Contains("[1;31m")) << d.screen.Dump();
}

// A name the sysop's command cannot be given is looked at by the built-in
// viewer, whose first line says why.
TEST(ArtView, RefusedNameFallsBackToTheBuiltInViewer) {
  DoorScreen d;
  setup(d, {{"A&B.TXT", "plain words\r\n"}}, "viewer = nf.exe view @\n");
  ASSERT_TRUE(d.Start());
  d.Send("v");
  ASSERT_TRUE(d.WaitText(" Pg 1/1 ")) << d.screen.Dump();
  EXPECT_EQ(d.screen.Text(2, 1, 70),
            "The viewer command cannot take this name: shown by the built-in viewer");
  EXPECT_TRUE(d.screen.Contains("plain words")) << d.screen.Dump();
}

// An error wider than the bottom row opens in the pager, whole, broken
// into lines, rather than being cut.
TEST(ArtView, ALongErrorIsNeverCut) {
  DoorScreen d;
  const std::string name = "docs/" + std::string(90, 'x') + ".txt";
  d.bbs.AddArea({.num = 1, .name = "Art", .security = 60000});
  d.bbs.AddFile(
      1,
      {.name = "DOCS.TXT", .size = 5, .description = "a file", .longName = name, .onDisk = false});
  d.CallerIn(1);
  (void)fixture::WriteBytes(d.node + "/brovex.ini", "");
  ASSERT_TRUE(d.Start());
  d.Send("v");
  ASSERT_TRUE(d.WaitText(" Pg 1/1 ")) << d.screen.Dump();
  EXPECT_EQ(d.screen.Text(2, 1, 11), "cannot view");
  EXPECT_EQ(d.screen.Text(3, 1, 79), "docs/" + std::string(74, 'x'));
  EXPECT_EQ(d.screen.Text(4, 1, 37), std::string(16, 'x') + ".txt: not a file name");
}

}  // namespace
