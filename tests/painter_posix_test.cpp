// The painter against a real terminal emulator: whatever chain of frames it
// is given, and whatever other writers put on the screen in between, the
// caller's screen after its bytes equals a screen that was sent the frame
// whole. Plus the moves and colour changes it picks, byte for byte, where
// the cheapest choice is plain. (libvterm is built on POSIX only.)
#include <gtest/gtest.h>

#include "support/random.h"
#include "support/vtscreen.h"
#include "ui/painter.h"

namespace ui {
namespace {

using testsupport::VtScreen;

Grid grid(std::string_view bytes) {
  Grid g;
  g.Play(bytes);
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

TEST(Painter, ForgottenRowsAreSentWhole) {
  Painter p;
  Grid g = grid("\x1b[5;1H\x1b[0;36mabc\x1b[24;1H\x1b[0;30;47mstatus");
  (void)p.Frame(g);
  p.ForgetRow(24);
  std::string out = p.Frame(g);
  // The prompt may have shown the cursor and left any colour in force.
  EXPECT_TRUE(out.starts_with("\x1b[?25l\x1b[24H\x1b[0;30;47mstatus")) << out;
  EXPECT_EQ(out.find("abc"), std::string::npos);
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
      // A prompt on the bottom row, in its own colours, cursor shown.
      p.ForgetRow(24);
      caller.Feed("\x1b[24;1H\x1b[?25h\x1b[0;30;47mKeyword: abc_\x1b[0m");
    } else if (other == 1) {
      int row = pick(2, 22);
      p.ForgetRow(row);
      caller.Feed("\x1b[" + std::to_string(row) + ";2H\x1b[0;30;47m" + std::string(75, 'L'));
    } else if (other == 2) {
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
