// The emulator the whole-door tests rely on reads what a terminal shows.
#include "support/vtscreen.h"

#include <gtest/gtest.h>

namespace {

TEST(VtScreen, ShowsCP437AndColours) {
  testsupport::VtScreen s;
  s.Feed("\x1b[?25l\x1b[2J\x1b[1;1H\x1b[0;36m\xDA\xC4\xC2\x1b[0m");
  s.Feed("\x1b[2;5H\x1b[1;33m\xFB" "ab\x1b[0m\x1b[3;1H\x1b[0;30;46mbar\x1b[0m");
  EXPECT_EQ(s.Text(1, 1, 3), "\u250C\u2500\u252C");
  EXPECT_EQ(s.Text(2, 5, 7), "\u221Aab");
  EXPECT_EQ(s.At(2, 5).fg, 3);
  EXPECT_TRUE(s.At(2, 5).bold);
  EXPECT_EQ(s.At(3, 1).fg, 0);
  EXPECT_EQ(s.At(3, 1).bg, 6);
  EXPECT_EQ(s.At(1, 1).fg, 6);
  EXPECT_FALSE(s.At(1, 1).bold);
  EXPECT_EQ(s.At(4, 1).fg, -1);
  EXPECT_FALSE(s.CursorVisible());
  s.Feed("\x9b\x9c");  // C1 range bytes are CP437 letters, not controls
  EXPECT_TRUE(s.Contains("\u00A2\u00A3"));
}

}  // namespace
