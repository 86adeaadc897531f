// ANSI art into cells: transcripts of art bytes in, cells out, with SAUCE
// records laid byte by byte and hostile input that must stay bounded.
#include "preview/ansiart.h"

#include <gtest/gtest.h>

#include "preview/drawn.h"
#include "support/random.h"

namespace preview {
namespace {

// A SAUCE record for character art, with an optional comment block, as
// art tools append it after a Ctrl-Z.
std::string sauce(std::string_view title, std::string_view author, std::string_view group,
                  int width, uint8_t flags, int comments = 0) {
  // The trailer starts with the Ctrl-Z, then the optional comment block, then the record. The
  // record's own byte count tells how many comment lines stand before it, so both must come from
  // the same argument.
  std::string out(1, '\x1a');
  if (comments > 0) {
    out += "COMNT";
    for (int i = 0; i < comments; ++i) {
      std::string line = "comment " + std::to_string(i);
      // Each comment line has a fixed length, blank-filled, with no line break between lines.
      line.resize(kSauceCommentLine, ' ');
      out += line;
    }
  }
  std::string rec = "SAUCE00";
  // Fields have no separators: each is filled with blanks, or cut, to exactly len bytes. One byte
  // too many here would shift every field after it.
  auto text = [&](std::string_view s, size_t len) {
    std::string f(s);
    f.resize(len, ' ');
    rec += f;
  };
  text(title, 35);
  text(author, 20);
  text(group, 20);
  rec += "19960401";
  rec += std::string(4, '\0');  // file size: not read
  rec += '\x01';                // character data
  rec += '\x01';                // ANSI
  // The width goes in low byte first: 160 becomes A0 00, and 65535 becomes FF FF.
  rec += static_cast<char>(width & 0xFF);
  rec += static_cast<char>(width >> 8);
  rec += std::string(6, '\0');  // TInfo2-4
  rec += static_cast<char>(comments);
  // Bit 0 of the flags asks for iCE colours. The tests pass 1 to switch them on and 0 to leave
  // them off.
  rec += static_cast<char>(flags);
  rec += std::string(22, '\0');
  // The pieces add up to 7 + 35 + 20 + 20 + 8 + 4 + 1 + 1 + 2 + 6 + 1 + 1 + 22 = 128 bytes. EXPECT
  // is used because ASSERT cannot stand in a function that returns a value.
  EXPECT_EQ(rec.size(), kSauceSize);
  return out + rec;
}

// Row r of the art as its characters, trailing blanks dropped.
std::string row(const Cells& c, int r) {
  std::string s;
  // A row below the canvas reads as "", the same as a blank row, so a test that cares about the
  // difference must check the height as well.
  if (r >= c.height) return s;
  for (int x = 0; x < c.width; ++x) s += static_cast<char>(c.At(r, x).ch);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Each case gives art bytes and the rows they must leave. In the CUF and CUB case, a lands in
// column 0, the cursor goes from 1 to 4 for b, then from 5 back to 3 for c, which gives "a  cb".
// EL 1 includes the cursor's own cell: from column 3 it blanks columns 0 to 3 and leaves "ef". ED
// 2 blanks the cells but keeps the height, hence the empty second row.
TEST(AnsiArt, CursorMovesPlaceTheText) {
  struct Case {
    const char* name;
    std::string art;
    std::vector<std::string> rows;
  } cases[] = {
      {"CR LF", "ab\r\ncd", {"ab", "cd"}},
      {"LF alone starts the line", "ab\ncd", {"ab", "cd"}},
      {"CUP and HVP count from 1", "\x1b[2;3Hx\x1b[1;1fy", {"y", "  x"}},
      {"CUP without numbers is home", "zz\x1b[Hy", {"yz"}},
      {"CUF and CUB", "a\x1b[3Cb\x1b[2Dc", {"a  cb"}},
      {"CUD and CUU", "a\x1b[2Bb\x1b[1Ac", {"a", "  c", " b"}},
      {"CUU stops at the top", "a\x1b[9Ab", {"ab"}},
      {"save and restore", "a\x1b[sbc\x1b[uX", {"aXc"}},
      {"EL erases to the line's end", "abcdef\x1b[3D\x1b[K", {"abc"}},
      {"EL 1 erases from its start", "abcdef\x1b[3D\x1b[1K", {"    ef"}},
      {"ED 2 clears and homes", "abc\r\ndef\x1b[2Jx", {"x", ""}},
      {"tab to the next eighth column", "a\tb", {"a       b"}},
      {"the 80th column wraps at once", std::string(80, 'x') + "y", {std::string(80, 'x'), "y"}},
      {"a move far right stops at the edge", "\x1b[999Cz", {std::string(79, ' ') + "z"}},
      {"unknown sequences draw nothing",
       "a\x1b[?7h\x1b[255;1tb\x1b[2Mc\x1b"
       "7d",
       {"abcd"}},
      {"Ctrl-Z ends the art",
       "ab\x1a"
       "cd",
       {"ab"}},
  };
  for (const auto& c : cases) {
    Art a = ReadArt(c.art);
    EXPECT_EQ(a.cells.width, 80) << c.name;
    // ASSERT, because with a wrong height the row comparison below would only repeat the same
    // failure, or miss surplus rows.
    ASSERT_EQ(a.cells.height, static_cast<int>(c.rows.size())) << c.name;
    for (size_t r = 0; r < c.rows.size(); ++r) {
      EXPECT_EQ(row(a.cells, static_cast<int>(r)), c.rows[r]) << c.name << " row " << r;
    }
  }
}

// Colours keep the ANSI order, with red 1 and blue 4, and a bright one adds 8, so bold red is 9.
// Blink under iCE does the same to the background: 6 becomes 14. Reverse swaps the base colours
// but leaves bold on the foreground: 34 on 42 becomes 2 + 8 = 10 on 4. In 31;38;5;1 the 5 and the
// 1 belong to the 38 and must not turn on blink or bold.
TEST(AnsiArt, ColoursAsTheDosDriverDrewThem) {
  struct Case {
    const char* name;
    std::string art;
    bool ice;
    Cell want;  // of the last character drawn, 'x'
  } cases[] = {
      {"plain", "x", false, {'x', 7, 0, false}},
      {"bold red on blue", "\x1b[1;31;44mx", false, {'x', 9, 4, false}},
      {"bold survives a colour change", "\x1b[1m\x1b[32mx", false, {'x', 10, 0, false}},
      {"reset", "\x1b[1;33;45m\x1b[0mx", false, {'x', 7, 0, false}},
      {"empty SGR resets", "\x1b[1;33m\x1b[mx", false, {'x', 7, 0, false}},
      {"blink", "\x1b[5;46mx", false, {'x', 7, 6, true}},
      {"blink under iCE is a bright background", "\x1b[5;46mx", true, {'x', 7, 14, false}},
      {"reverse", "\x1b[1;34;42;7mx", false, {'x', 10, 4, false}},
      {"aixterm bright colours", "\x1b[93;104mx", true, {'x', 11, 12, false}},
      {"256-colour arguments are no codes", "\x1b[31;38;5;1mx", false, {'x', 1, 0, false}},
  };
  for (const auto& c : cases) {
    Art a = ReadArt(c.art, c.ice);
    ASSERT_EQ(a.cells.height, 1) << c.name;
    EXPECT_EQ(a.cells.At(0, 0), c.want) << c.name;
  }
  // Erasing paints the background the pen holds.
  Art e = ReadArt("\x1b[44m\x1b[K");
  // The K reaches the last column, so column 79 is already a blank on blue although no character
  // was drawn.
  EXPECT_EQ(e.cells.At(0, 79), (Cell{' ', 7, 4, false}));
}

// Five of the 256 byte values steer the drawing and are left out. The other 251 must land one per
// cell, in order, filling three rows of 80 and 11 cells of a fourth.
TEST(AnsiArt, EveryGlyphButTheArtsControlsIsDrawn) {
  std::string all;
  for (int b = 0; b < 256; ++b) {
    if (b != 0x1B && b != '\r' && b != '\n' && b != '\t' && b != 0x1A) all += static_cast<char>(b);
  }
  Art a = ReadArt(all);
  ASSERT_EQ(a.cells.width, 80);
  size_t i = 0;
  for (int r = 0; r < a.cells.height; ++r) {
    for (int x = 0; x < 80 && i < all.size(); ++x, ++i) {
      const auto want = static_cast<uint8_t>(all[i]);
      // NUL draws as the blank it is in CP437.
      EXPECT_EQ(a.cells.At(r, x).ch, want == 0 ? ' ' : want) << "byte " << int(want);
    }
  }
  // Without this, a canvas with too few rows would end the loops early and the bytes never
  // compared would pass unnoticed.
  EXPECT_EQ(i, all.size());
}

TEST(AnsiArt, SauceIsReadNotDrawn) {
  // The second row is made of control bytes that are glyphs in art, so it also shows that the text
  // before the trailer is kept to its last byte.
  std::string art = "\x1b[5;41mX\r\n\x03\x04\x05\x06";
  Art a = ReadArt(art + sauce("Sunset", "Artist", "Group", 80, 1, 2));
  EXPECT_TRUE(a.sauce.found);
  EXPECT_EQ(a.sauce.title, "Sunset");
  EXPECT_EQ(a.sauce.author, "Artist");
  EXPECT_EQ(a.sauce.group, "Group");
  EXPECT_TRUE(a.iceColours);
  // The content ends where the Ctrl-Z stands, ahead of the two comment lines and the record.
  EXPECT_EQ(a.sauce.contentEnd, art.size());
  ASSERT_EQ(a.cells.height, 2);
  // The record's flag turns blink into a bright background: 41 gives 1, plus 8 is 9, and the blink
  // mark is off.
  EXPECT_EQ(a.cells.At(0, 0), (Cell{'X', 7, 9, false}));
  EXPECT_EQ(row(a.cells, 1), "\x03\x04\x05\x06");
  EXPECT_EQ(ArtTitle("SUNSET.ANS", a.sauce), "SUNSET.ANS \u2014 Sunset by Artist / Group");

  struct Case {
    const char* title;
    const char* author;
    const char* group;
    const char* want;
  } titles[] = {
      {"", "", "", "A.ANS"},
      {"T", "", "", "A.ANS \u2014 T"},
      {"", "Au", "", "A.ANS \u2014 by Au"},
      {"", "", "Gr", "A.ANS \u2014 Gr"},
      {"T", "", "Gr", "A.ANS \u2014 T / Gr"},
  };
  for (const auto& t : titles) {
    // A width of 0 in the record means none was given, so the default of 80 applies.
    Art b = ReadArt("x" + sauce(t.title, t.author, t.group, 0, 0));
    EXPECT_EQ(ArtTitle("A.ANS", b.sauce), t.want) << t.want;
    EXPECT_FALSE(b.iceColours);
    EXPECT_EQ(b.cells.width, 80);  // no width given
  }
}

TEST(AnsiArt, WideArtKeepsItsWidth) {
  // Column 150 counted from 1 is cell 149, where z goes. Ten of the twenty w fill cells 150 to 159
  // and the other ten wrap to the next row.
  Art a = ReadArt("\x1b[1;150Hz" + std::string(20, 'w') + sauce("", "", "", 160, 0));
  ASSERT_EQ(a.cells.width, 160);
  EXPECT_EQ(a.cells.At(0, 149).ch, 'z');
  EXPECT_EQ(a.cells.At(0, 159).ch, 'w');
  EXPECT_EQ(row(a.cells, 1), std::string(10, 'w'));  // wrapped at 160, not 80
}

TEST(AnsiArt, HostileArtStaysBounded) {
  // The cell limit is the tighter one here: at 100 columns, 1000 cells allow 10 rows, well under
  // the 50 of maxRows.
  ArtLimits small{.maxCols = 100, .maxRows = 50, .maxCells = 1000};
  // A width of 65535, a cursor sent down a million rows, a number of 400
  // digits, a sequence that never ends.
  std::string hostile =
      "\x1b[1000000B"
      "a\x1b[" +
      std::string(400, '9') + "Cb\x1b[" + std::string(5000, '1') + "x" + std::string(3000, '\n') +
      "z";
  Art a = ReadArt(hostile + sauce("", "", "", 65535, 0), false, small);
  EXPECT_EQ(a.cells.width, 100);
  EXPECT_LE(a.cells.height, 10);  // 1000 cells at 100 columns
  EXPECT_TRUE(a.cut);

  // Any bytes: the cells never hold the bytes the art obeys, and the
  // canvas never passes its bounds.
  testsupport::Rand rnd(37);
  // These are the bytes that build sequences. Drawing three bytes in four from them lets random
  // input reach the cursor and erase code often, where evenly random bytes would seldom form a
  // sequence.
  const char kAlphabet[] = "\x1b[;0123456789ABCDHJKfmsu\r\n\t\x1a\x03 x?";
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const size_t n = rnd.Index(400);
    for (size_t i = 0; i < n; ++i) {
      // The array's size counts its closing zero byte, hence the minus one.
      bytes += rnd.Below(4) == 0 ? static_cast<char>(rnd.Below(256))
                                 : kAlphabet[rnd.Index(sizeof kAlphabet - 1)];
    }
    Art r = ReadArt(bytes, rnd.Below(2) == 1, small);
    ASSERT_LE(r.cells.width, 100) << round;
    ASSERT_LE(static_cast<size_t>(r.cells.width) * static_cast<size_t>(r.cells.height), 1000u);
    // The cell store must match the reported size exactly, since readers find a cell from the
    // width and height.
    ASSERT_EQ(r.cells.cells.size(),
              static_cast<size_t>(r.cells.width) * static_cast<size_t>(r.cells.height));
    for (const Cell& c : r.cells.cells) {
      ASSERT_TRUE(c.ch != 0x1B && c.ch != '\r' && c.ch != '\n' && c.ch != '\t' && c.ch != 0x1A)
          << round;
      // Eight base colours and their bright forms make 16, so whatever numbers an SGR carried, a
      // pen colour must stay usable as an index into a palette of 16.
      ASSERT_LT(c.fg, 16);
      ASSERT_LT(c.bg, 16);
    }
  }
}

// The name, the first bytes and a SAUCE record decide together. ANS and ICE names count whatever
// they hold, even nothing. A text file needs an escape sequence or a record, and one stray heart
// is not enough. An EXE is refused even with both.
TEST(AnsiArt, WhichFilesAreArt) {
  struct Case {
    const char* name;
    std::string head;
    bool sauce;
    bool art;
  } cases[] = {
      {"LOGO.ANS", "plain", false, true},
      {"logo.ice", "", false, true},
      {"README.TXT", "plain text\r\n", false, false},
      {"README.TXT", "a \x1b[1mbold\x1b[0m word", false, true},
      {"README.TXT", "with a record", true, true},
      {"README.TXT", "a heart \x03", false, false},
      {"GROUP.NFO", "\x03 hearts \x03", false, true},
      {"FILE_ID.DIZ", "plain\r\n", false, false},
      {"FILE_ID.DIZ", "\x1b[32mgreen", false, true},
      {"ART.ASC", "\x10 arrows \x11", false, true},
      {"PROG.EXE", "\x1b[31m", true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsArt(c.name, c.head, c.sauce), c.art) << c.name << " " << c.head;
  }
}

TEST(AnsiArt, LookAsCellsDrawsArtAndLeavesTextAlone) {
  auto d = LookAsCells("LOGO.ICE", "\x1b[5;44mA", 80, 24);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->kind, Drawn::Kind::Art);
  EXPECT_EQ(d->title, "LOGO.ICE");
  // No SAUCE record sets the flag here, yet LOGO.ICE is drawn with iCE colours, so 44 with blink
  // becomes background 4 + 8 = 12.
  EXPECT_TRUE(d->iceColours);
  EXPECT_EQ(d->cells.At(0, 0), (Cell{'A', 7, 12, false}));
  // An empty result leaves the file to be shown some other way. It is no error.
  EXPECT_FALSE(LookAsCells("README.TXT", "just text\r\n", 80, 24).has_value());
  EXPECT_FALSE(LookAsCells("TOOL.ZIP", "PK\x03\x04", 80, 24).has_value());
}

}  // namespace
}  // namespace preview
