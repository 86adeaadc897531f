// The painter against a real terminal emulator: whatever chain of frames it
// is given, and whatever other writers put on the screen in between, the
// caller's screen after its bytes equals a screen that was sent the frame
// whole. Plus the moves and colour changes it picks, byte for byte, where
// the cheapest choice is plain. (libvterm is built on POSIX only.)
#include <gtest/gtest.h>

#include "support/gridplay.h"
#include "support/random.h"
#include "support/vtscreen.h"
#include "ui/painter.h"

namespace ui {
namespace {

using testsupport::VtScreen;

Grid grid(std::string_view bytes) {
  Grid g;
  testsupport::PlayANSI(g, bytes);
  return g;
}

TEST(Painter, PicksShortMovesAndColours) {
  Painter p;
  struct Step {
    const char* name;
    std::string frame;  // played onto a blank grid
    std::string want;   // what the painter sends
  } steps[] = {
      {"blank first frame", "", "\x1b[?25l\x1b[0m\x1b[2J"},
      {"nothing changed", "", ""},
      {"one cell", "\x1b[3;10HA", "\x1b[3;10HA"},
      {"a step right over a cell in the same colour", "\x1b[3;10HA\x1b[3;12HB", " B"},
      {"next line", "\x1b[3;10HA\x1b[3;12HB\x1b[4;1HC", "\r\nC"},
      {"a row up, bold red", "\x1b[3;10HA\x1b[3;12HB\x1b[4;1HC\x1b[2;1H\x1b[1;31mD",
       "\x1b[2H\x1b[1;31mD"},
      {"back to plain needs SGR 0", "\x1b[3;10HA\x1b[3;12HB\x1b[4;1HC\x1b[2;1H\x1b[1;31mD\x1b[0mE",
       "\x1b[0mE"},
      {"a colour added keeps the rest",
       "\x1b[3;10HA\x1b[3;12HB\x1b[4;1HC\x1b[2;1H\x1b[1;31mD\x1b[0mE"
       "\x1b[2;40H\x1b[44mF",
       "\x1b[37C\x1b[44mF"},
      {"cells cleared again", "", "\r\x1b[0m  \x1b[37C \r\n\x1b[9C   \r\n "},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(p.Frame(grid(s.frame)), s.want) << s.name;
  }
}

TEST(Painter, ColumnEightyIsNeverWritten) {
  Painter p;
  std::string full = "\x1b[1;1H\x1b[0;36m";
  full += std::string(85, 'x');
  std::string out = p.Frame(grid(full));
  EXPECT_EQ(out.find(std::string(80, 'x')), std::string::npos);
  EXPECT_NE(out.find(std::string(79, 'x')), std::string::npos);
}

TEST(Painter, ForgottenAndResentRowsAreSentWhole) {
  Painter p;
  Grid g = grid("\x1b[5;1H\x1b[0;36mabc\x1b[24;1H\x1b[0;30;47mstatus");
  (void)p.Frame(g);
  // A message raised again: its row alone, in the colours already set.
  p.Resend(24);
  std::string out = p.Frame(g);
  EXPECT_NE(out.find("status"), std::string::npos) << out;
  EXPECT_EQ(out.find("abc"), std::string::npos) << out;
  p.Forget();
  out = p.Frame(g);
  EXPECT_TRUE(out.starts_with("\x1b[?25l\x1b[0m\x1b[2J")) << out;
  EXPECT_NE(out.find("abc"), std::string::npos);
}

// Random frames in the browser's own vocabulary: positioned runs of text
// in the colours it uses, sometimes over a screen another writer changed.
TEST(Painter, ChainsOfFramesShowWhatAWholeFrameShows) {
  testsupport::Rand rnd(20261215);
  auto pick = [&rnd](int lo, int hi) { return rnd.Int(lo, hi); };
  const char* colours[] = {"\x1b[0;36m",    "\x1b[0;37m",    "\x1b[1;33m",
                           "\x1b[1;36m",    "\x1b[1;30m",    "\x1b[0;30;46m",
                           "\x1b[0;30;47m", "\x1b[0;37;41m", "\x1b[0m"};
  auto randomFrame = [&] {
    std::string f = "\x1b[?25l\x1b[0m\x1b[2J\x1b[1;1H";
    int runs = pick(0, 60);
    for (int i = 0; i < runs; ++i) {
      int col = pick(1, 79);
      f += "\x1b[" + std::to_string(pick(1, 24)) + ";" + std::to_string(col) + "H";
      f += colours[pick(0, 8)];
      int len = std::min(pick(1, 40), 80 - col);
      for (int k = 0; k < len; ++k) {
        int c = pick(0, 9);
        f += c < 4 ? ' ' : c < 8 ? static_cast<char>(pick('a', 'z')) : '\xC4';
      }
    }
    return f;
  };
  Painter p;
  VtScreen caller;
  for (int frame = 0; frame < 400; ++frame) {
    int other = pick(0, 9);
    if (other == 0) {
      // A row sent again, as a message raised again is.
      p.Resend(pick(1, 24));
    } else if (other == 1 || other == 2) {
      // Another program had the caller (a viewer, a download).
      p.Forget();
      caller.Feed("\x1b[2J\x1b[1;1Hsome other screen\r\nand more");
    }
    std::string f = randomFrame();
    caller.Feed(p.Frame(grid(f)));
    VtScreen whole;
    whole.Feed(f);
    std::string diff = testsupport::FirstDifference(caller, whole);
    ASSERT_EQ(diff, "") << "frame " << frame;
  }
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// The cursor is placed where a frame shows it and shown only then; cells
// are sent with it hidden; a move alone costs only the move.
TEST(Painter, PlacesAndShowsTheCursor) {
  Painter p;
  Grid g(24, 80);
  const Attr bar{0, 7, false};
  g.Put(24, 1, bar, "Key: ab");
  g.ShowCursor(24, 8);
  EXPECT_EQ(p.Frame(g), "\x1b[?25l\x1b[0m\x1b[2J\x1b[24H\x1b[30;47mKey: ab\x1b[?25h");
  g.ShowCursor(24, 6);
  EXPECT_EQ(p.Frame(g), "\x1b[2D");
  g.Put(24, 6, bar, "Xab");
  g.ShowCursor(24, 7);
  EXPECT_EQ(p.Frame(g), "\x1b[?25lXab\x1b[2D\x1b[?25h");
  Grid hidden = g;
  hidden.ShowCursor(0, 0);
  EXPECT_EQ(p.Frame(hidden), "\x1b[?25l");
  EXPECT_EQ(p.Frame(hidden), "");
}

// Frames of every size the door uses, one after another on a terminal of
// the largest, with the cursor now shown, now hidden: after each, the
// caller's screen and cursor are what the frame sent whole shows, and the
// last column is never written.
TEST(Painter, FramesOfAnySizeShowWhatAWholeFrameShows) {
  testsupport::Rand rnd(2026);
  auto pick = [&rnd](int lo, int hi) { return rnd.Int(lo, hi); };
  const Attr attrs[] = {{6, -1, false},
                        {7, -1, false},
                        {3, -1, true},
                        {0, 6, false},
                        {0, 7, false},
                        {7, 1, false},
                        {}};
  const int sizes[][2] = {{24, 80}, {25, 80}, {50, 80}, {50, 132}, {66, 160}};
  Painter p;
  VtScreen caller(66, 160);
  int rows = 24, cols = 80;
  for (int frame = 0; frame < 300; ++frame) {
    if (pick(0, 19) == 0) {
      const auto& s = sizes[pick(0, 4)];
      rows = s[0];
      cols = s[1];
    }
    Grid g(rows, cols);
    for (int runs = pick(0, 40); runs > 0; --runs) {
      std::string text(static_cast<size_t>(pick(1, 50)), ' ');
      for (char& c : text) c = pick(0, 3) == 0 ? ' ' : static_cast<char>(pick('a', 'z'));
      g.Put(pick(1, rows), pick(1, cols), attrs[pick(0, 6)], text);
    }
    if (pick(0, 2) == 0) g.ShowCursor(rows, pick(1, cols - 1));
    caller.Feed(p.Frame(g));
    VtScreen whole(66, 160);
    Painter fresh;
    whole.Feed(fresh.Frame(g));
    ASSERT_EQ(testsupport::FirstDifference(caller, whole, 66, 160), "") << "frame " << frame;
    ASSERT_EQ(caller.CursorVisible(), g.CursorShown()) << "frame " << frame;
    if (g.CursorShown()) {
      ASSERT_EQ(caller.CursorRow(), g.CursorRow()) << "frame " << frame;
      ASSERT_EQ(caller.CursorCol(), g.CursorCol()) << "frame " << frame;
    }
    for (int r = 1; r <= rows; ++r) ASSERT_EQ(caller.At(r, cols).ch, " ") << "frame " << frame;
  }
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

// Drawn art's cells: blink, bright backgrounds, bright foregrounds, any
// CP437 byte (the control range included) and the last column, in chains
// with the browser's plain frames. The caller's screen holds every cell as
// it was asked for (a control-range byte as its look-alike), the
// bottom-right cell is never written, and no byte of the control range but
// the moves' own reaches the terminal.
TEST(Painter, ArtCellsReachTheCallerAsAsked) {
  testsupport::Rand rnd(20261218);
  Painter p;
  VtScreen caller;
  for (int frame = 0; frame < 60; ++frame) {
    const bool art = frame % 3 != 2;
    Grid g;
    if (art) {
      g.UseLastColumn();
      for (int r = 1; r <= 24; ++r) {
        for (int c = 1; c <= 80; ++c) {
          if (rnd.Int(0, 3) == 0) continue;
          const bool ice = rnd.Int(0, 1) == 1;
          g.At(r, c) = Cell{static_cast<char>(rnd.Int(0, 255)),
                            Attr{.fg = static_cast<int8_t>(rnd.Int(0, 7)),
                                 .bg = static_cast<int8_t>(ice ? rnd.Int(8, 15) : rnd.Int(0, 7)),
                                 .bold = rnd.Int(0, 1) == 1,
                                 .blink = !ice && rnd.Int(0, 1) == 1}};
        }
      }
    } else {
      testsupport::PlayANSI(g,
                            "\x1b[3;5H\x1b[0;36mplain browser text\x1b[24;1H\x1b[0;30;47mstatus");
    }
    const std::string out = p.Frame(g);
    for (char ch : out) {
      auto b = static_cast<unsigned char>(ch);
      ASSERT_FALSE((b < 0x20 && b != 0x1b && b != '\r' && b != '\n' && b != '\b') || b == 0x7F)
          << "frame " << frame << " sent byte " << static_cast<int>(b);
    }
    caller.Feed(out);
    for (int r = 1; r <= 24; ++r) {
      for (int c = 1; c <= 80; ++c) {
        testsupport::Cell got = caller.At(r, c);
        if (r == 24 && c == 80) {
          ASSERT_EQ(got.ch, " ") << "frame " << frame << ": the bottom-right cell was written";
          continue;
        }
        const Cell& w = g.At(r, c);
        Grid one(1, 2);
        one.Put(1, 1, w.attr, std::string(1, WireByte(w.ch)));
        VtScreen want(1, 2);
        want.Feed(Painter().Frame(one));
        testsupport::Cell x = want.At(1, 1);
        ASSERT_TRUE(got.ch == x.ch && got.fg == x.fg && got.bg == x.bg && got.bold == x.bold &&
                    got.blink == x.blink)
            << "frame " << frame << " at " << r << "," << c << ": got '" << got.ch << "' " << got.fg
            << "/" << got.bg << (got.blink ? " blink" : "") << ", want '" << x.ch << "' " << x.fg
            << "/" << x.bg << (x.blink ? " blink" : "");
      }
    }
  }
}

// The frames every other screen sends keep their bytes: nothing but art
// asks for blink, bright backgrounds or the last column.
TEST(Painter, ArtAttributesAreSentOnlyWhenAsked) {
  Painter p;
  Grid g;
  g.At(1, 1) = Cell{'a', Attr{.fg = 7, .bg = 12, .bold = true, .blink = false}};
  g.At(1, 2) = Cell{'b', Attr{.fg = 7, .bg = 4, .bold = true, .blink = true}};
  g.At(1, 3) = Cell{'c', Attr{.fg = 7, .bg = 4, .bold = true, .blink = false}};
  EXPECT_EQ(p.Frame(g), "\x1b[?25l\x1b[0m\x1b[2J\x1b[H\x1b[1;37;104ma\x1b[5;44mb\x1b[0;1;37;44mc");
}

// A row of the control range's glyphs as each kind of terminal takes it
// (BEL a look-alike for all); a row without them changes in the same bytes
// for all.
TEST(Painter, ControlRangeGlyphsAsTheTerminalTakesThem) {
  Grid g;
  g.Put(2, 5, Attr{}, "\x03\x04 x\x07\x0e\x7f");
  g.Put(3, 1, Attr{}, "plain");
  Grid more = g;
  more.Put(3, 6, Attr{}, "er");
  struct Case {
    Glyphs glyphs;
    std::string start, cells;
  } cases[] = {
      {Glyphs::LookAlikes, "\x1b[?25l\x1b[0m\x1b[2J",
       "v+ x\xf9"
       "d^"},
      {Glyphs::CTerm, "\x1b[?25l\x1b[0m\x1b[2J", "\x03\x04 x\xf9\x0e\x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.glyphs));
    Painter p;
    (void)p.SetGlyphs(c.glyphs);
    EXPECT_EQ(p.Frame(g), c.start + "\x1b[2;5H" + c.cells + "\r\nplain");
    EXPECT_EQ(p.Frame(more), "er");
  }

  // Told who the terminal is, the painter sends again the glyphs it sent
  // as look-alikes, and nothing else.
  Painter p;
  (void)p.Frame(g);
  EXPECT_TRUE(p.StandInsSent());
  EXPECT_TRUE(p.SetGlyphs(Glyphs::CTerm));
  EXPECT_FALSE(p.SetGlyphs(Glyphs::CTerm));
  const std::string again = p.Frame(g);
  EXPECT_NE(again.find("\x03\x04 x\xf9\x0e\x7f"), std::string::npos) << again;
  EXPECT_EQ(again.find("plain"), std::string::npos) << again;
  EXPECT_EQ(p.Frame(g), "");

  // Frames without such glyphs give no cause to ask the terminal.
  Painter q;
  Grid plain;
  plain.Put(3, 1, Attr{}, "plain \xdb\xb0");
  (void)q.Frame(plain);
  EXPECT_FALSE(q.StandInsSent());
}

}  // namespace
}  // namespace ui
