// The cell file between the look and the door: what is written is read
// back cell for cell, and the door refuses anything else, field by field,
// and every cut-short file.
#include "preview/cellfile.h"

#include <gtest/gtest.h>

namespace preview {
namespace {

// Six cells for a 3 by 2 grid, since the count has to equal width times height. Their first fields
// include 0x00, 0x03, 0x1B and 0xFF, bytes a text format might treat as special, so the body must
// travel as raw bytes.
CellFile sample(bool ice) {
  CellFile f{
      .picture = false, .title = "A.ANS \u2014 T", .iceColours = ice, .cut = true, .cells = {}};
  f.cells.width = 3;
  f.cells.height = 2;
  f.cells.cells = {{0x03, 15, 0, false}, {'x', 1, 7, true},   {0xDB, 9, 4, false},
                   {0x00, 0, 0, false},  {0xFF, 7, 0, false}, {0x1B, 14, 6, true}};
  if (ice) {
    // With ice colours no cell blinks: a blinking cell gets 8 added to its background instead. The
    // 'x' cell goes from background 7 to 15, the 0x1B cell from 6 to 14.
    for (Cell& c : f.cells.cells) {
      if (c.blink) c.bg = static_cast<uint8_t>(c.bg + 8);
      c.blink = false;
    }
  }
  return f;
}

TEST(CellFile, ReadsBackWhatWasWritten) {
  for (bool ice : {false, true}) {
    const CellFile f = sample(ice);
    auto got = DecodeCells(EncodeCells(f));
    ASSERT_TRUE(got) << got.error().Text();
    EXPECT_EQ(got->title, f.title);
    EXPECT_EQ(got->iceColours, ice);
    EXPECT_TRUE(got->cut);
    EXPECT_FALSE(got->picture);
    EXPECT_EQ(got->cells.width, 3);
    EXPECT_EQ(got->cells.height, 2);
    EXPECT_EQ(got->cells.cells, f.cells.cells) << "ice " << ice;
  }
}

TEST(CellFile, RefusesWhatTheLookCannotHaveMeant) {
  const std::string m(kCellsMagic);
  // The exact body of a 2 by 1 file, two bytes a cell. The literal is split because "\x07b" would
  // be read as the single escape 0x7B.
  const std::string cells2 =
      "a\x07"
      "b\x07";
  // Each size case isolates its rule: width 1001 comes with the full 2002 bytes, so only the width
  // limit can refuse it.
  struct Case {
    const char* name;
    std::string bytes;
    std::string want;
  } cases[] = {
      {"no magic", "BROVEX-CELLS 2\nart 1 1 0 0\nt\nA\x07", "not a cell file"},
      {"kind", m + "movie 2 1 0 0\nt\n" + cells2, "bad cell file header"},
      {"width not a number", m + "art 2x 1 0 0\nt\n" + cells2, "bad cell file header"},
      {"signed", m + "art +2 1 0 0\nt\n" + cells2, "bad cell file header"},
      {"flag", m + "art 2 1 2 0\nt\n" + cells2, "bad cell file header"},
      {"width 0", m + "art 0 1 0 0\nt\n", "bad cell file size"},
      {"height 0", m + "art 2 0 0 0\nt\n", "bad cell file size"},
      {"too wide", m + "art 1001 1 0 0\nt\n" + std::string(2002, 'a'), "bad cell file size"},
      {"a cell short", m + "art 2 1 0 0\nt\nab", "bad cell file size"},
      {"a byte over", m + "art 2 1 0 0\nt\n" + cells2 + "z", "bad cell file size"},
      {"huge claim", m + "art 1000 9999999 0 0\nt\n" + cells2, "bad cell file size"},
      {"control in title", m + "art 2 1 0 0\nt\x1b[2J\n" + cells2, "bad cell file title"},
      {"long title", m + "art 2 1 0 0\n" + std::string(513, 't') + "\n" + cells2,
       "bad cell file title"},
  };
  for (const Case& c : cases) {
    auto got = DecodeCells(c.bytes);
    ASSERT_FALSE(got) << c.name;
    EXPECT_EQ(got.error().Text(), c.want) << c.name;
  }
  // Every file cut short of its end is refused.
  const std::string whole = EncodeCells(sample(true));
  // Only the refusal is checked, as the error depends on where the cut falls.
  for (size_t n = 0; n < whole.size(); ++n) {
    EXPECT_FALSE(DecodeCells(std::string_view(whole).substr(0, n))) << "cut at " << n;
  }
}

}  // namespace
}  // namespace preview
