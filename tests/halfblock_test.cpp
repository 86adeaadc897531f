// Pictures into half blocks: BMPs laid byte by byte (the door's own
// decoder, on every platform), the fitting and shrinking, the dithering
// and the rule that backgrounds stay dark.
#include "preview/halfblock.h"

#include <gtest/gtest.h>

#include "preview/drawn.h"
#include "preview/pixels.h"

namespace preview {
namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb pal(int i) { return TextPalette()[static_cast<size_t>(i)]; }

void le16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8 & 0xFF);
}
void le32(std::string& s, uint32_t v) {
  le16(s, v & 0xFFFF);
  le16(s, v >> 16);
}

// A Windows BMP, 24 bits a pixel, bottom up (height negative: top down).
std::string bmp24(int w, int h, const std::vector<Rgb>& px, bool topDown = false) {
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) / 4 * 4;
  std::string s = "BM";
  le32(s, 54 + stride * static_cast<uint32_t>(h));
  le32(s, 0);
  le32(s, 54);  // pixels at
  le32(s, 40);
  le32(s, static_cast<uint32_t>(w));
  le32(s, static_cast<uint32_t>(topDown ? -h : h));
  le16(s, 1);
  le16(s, 24);
  for (int i = 0; i < 6; ++i) le32(s, 0);
  for (int sr = 0; sr < h; ++sr) {
    const int y = topDown ? sr : h - 1 - sr;
    std::string line;
    for (int x = 0; x < w; ++x) {
      const Rgb& c = px[static_cast<size_t>(y * w + x)];
      line += {static_cast<char>(c[2]), static_cast<char>(c[1]), static_cast<char>(c[0])};
    }
    line.resize(stride, '\0');
    s += line;
  }
  return s;
}

// The same as 8 bits a pixel with a palette of the sixteen, stored RLE8
// when asked.
std::string bmp8(int w, int h, const std::vector<int>& idx, bool rle) {
  std::string pixels;
  const uint32_t stride = (static_cast<uint32_t>(w) + 3) / 4 * 4;
  for (int sr = 0; sr < h; ++sr) {
    const int y = h - 1 - sr;
    if (rle) {
      for (int x = 0; x < w; ++x) {
        pixels += '\x01';
        pixels += static_cast<char>(idx[static_cast<size_t>(y * w + x)]);
      }
      pixels += std::string("\0\0", 2);  // end of line
    } else {
      std::string line;
      for (int x = 0; x < w; ++x) line += static_cast<char>(idx[static_cast<size_t>(y * w + x)]);
      line.resize(stride, '\0');
      pixels += line;
    }
  }
  if (rle) pixels += std::string("\0\x01", 2);
  const uint32_t at = 54 + 16 * 4;
  std::string s = "BM";
  le32(s, at + static_cast<uint32_t>(pixels.size()));
  le32(s, 0);
  le32(s, at);
  le32(s, 40);
  le32(s, static_cast<uint32_t>(w));
  le32(s, static_cast<uint32_t>(h));
  le16(s, 1);
  le16(s, 8);
  le32(s, rle ? 1 : 0);
  le32(s, 0);
  le32(s, 0);
  le32(s, 0);
  le32(s, 16);  // colours used
  le32(s, 0);
  for (int i = 0; i < 16; ++i) {
    s += {static_cast<char>(pal(i)[2]), static_cast<char>(pal(i)[1]), static_cast<char>(pal(i)[0]),
          '\0'};
  }
  return s + pixels;
}

// 4 x 4 pixels of the palette's own colours, so no error is passed on, and
// the cells they make at 4 columns by 2 rows.
const std::vector<int> kIndex = {
    1, 15, 14, 3,   //
    1, 0,  13, 7,   //
    4, 2,  0,  12,  //
    4, 11, 0,  0,
};
const Cell kWant[2][4] = {
    {{kFullBlock, 1, 1}, {kUpperHalf, 15, 0}, {kLowerHalf, 13, 6}, {kUpperHalf, 3, 7}},
    {{kFullBlock, 4, 4}, {kLowerHalf, 11, 2}, {kFullBlock, 0, 0}, {kUpperHalf, 12, 0}},
};

std::vector<Rgb> rgbOf(const std::vector<int>& idx) {
  std::vector<Rgb> out;
  for (int i : idx) out.push_back(pal(i));
  return out;
}

void expectKnownCells(const Cells& c, const std::string& what) {
  ASSERT_EQ(c.width, 4) << what;
  ASSERT_EQ(c.height, 2) << what;
  for (int r = 0; r < 2; ++r) {
    for (int x = 0; x < 4; ++x) {
      const Cell& got = c.At(r, x);
      EXPECT_EQ(got, kWant[r][x]) << what << " cell " << r << "," << x << ": " << int(got.ch)
                                  << " fg " << int(got.fg) << " bg " << int(got.bg);
    }
  }
}

TEST(HalfBlocks, BmpsOfKnownColoursCellByCell) {
  const std::vector<Rgb> px = rgbOf(kIndex);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"24-bit bottom up", bmp24(4, 4, px)},
      {"24-bit top down", bmp24(4, 4, px, true)},
      {"8-bit palette", bmp8(4, 4, kIndex, false)},
      {"RLE8", bmp8(4, 4, kIndex, true)},
  };
  for (const auto& c : cases) {
    auto d = LookAsCells("SHOT.BMP", c.bytes, 4, 2);
    ASSERT_TRUE(d.has_value()) << c.what;
    EXPECT_EQ(d->kind, Drawn::Kind::Picture);
    ASSERT_EQ(d->why, "") << c.what;
    expectKnownCells(d->cells, c.what);
  }
  auto d = LookAsCells("SHOT.BMP", bmp8(4, 4, kIndex, false), 4, 2);
  EXPECT_EQ(d->title, "SHOT.BMP \u2014 BMP picture, 4 x 4 pixels, 16 colours");
}

TEST(HalfBlocks, FittedWithTheAspectKept) {
  struct Case {
    uint64_t w, h;
    int areaW, areaH, wantW, wantH;
  } cases[] = {
      {640, 480, 80, 44, 59, 44},  // a screen picture in a 80 x 22 cell area
      {1000, 100, 80, 44, 80, 8},  // a banner
      {10, 1000, 80, 44, 1, 44},   // a thin column keeps a pixel
      {4, 4, 80, 44, 44, 44},      // small pictures grow
      {30000, 30000, 132, 96, 96, 96},
  };
  for (const auto& c : cases) {
    int w, h;
    FitSize(c.w, c.h, c.areaW, c.areaH, w, h);
    EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
  }
  // A 2 x 2 picture drawn in 4 x 2 cells is a 4 x 4 block picture, each
  // source pixel a 2 x 2 block: two cells wide, one cell high.
  std::vector<Rgb> px = {pal(1), pal(2), pal(4), pal(7)};
  auto d = LookAsCells("S.BMP", bmp24(2, 2, px), 4, 2);
  ASSERT_TRUE(d && d->why.empty());
  ASSERT_EQ(d->cells.width, 4);
  EXPECT_EQ(d->cells.At(0, 1), (Cell{kFullBlock, 1, 1}));
  EXPECT_EQ(d->cells.At(0, 2), (Cell{kFullBlock, 2, 2}));
  EXPECT_EQ(d->cells.At(1, 0), (Cell{kFullBlock, 4, 4}));
  EXPECT_EQ(d->cells.At(1, 3), (Cell{kFullBlock, 7, 7}));
}

TEST(HalfBlocks, ShrinkingAveragesAndDitheringMixes) {
  // 50% grey, 8 x 8, shrunk to 2 x 2: every shown pixel is the average
  // (128), which no colour of the sixteen is: the dither mixes black and
  // grey (or dark grey) rather than painting one flat colour.
  std::vector<Rgb> px(64, Rgb{128, 128, 128});
  auto d = LookAsCells("G.BMP", bmp24(8, 8, px), 8, 4);
  ASSERT_TRUE(d && d->why.empty());
  int bright = 0, dark = 0;
  for (const Cell& c : d->cells.cells) {
    for (uint8_t v : {c.fg, c.ch == kFullBlock ? c.fg : c.bg}) {
      if (v == 7 || v == 15) ++bright;
      if (v == 0 || v == 8) ++dark;
    }
  }
  EXPECT_GT(bright, 0);
  EXPECT_GT(dark, 0);
  // Two bright pixels of one cell never need a bright background.
  for (const Cell& c : d->cells.cells) EXPECT_LT(c.bg, 8);
}

TEST(HalfBlocks, HostileBmpHeaders) {
  auto header = [](int32_t w, int32_t h, uint16_t bpp, uint32_t compression, uint32_t at) {
    std::string s = "BM";
    le32(s, 0);
    le32(s, 0);
    le32(s, at);
    le32(s, 40);
    le32(s, static_cast<uint32_t>(w));
    le32(s, static_cast<uint32_t>(h));
    le16(s, 1);
    le16(s, bpp);
    le32(s, compression);
    for (int i = 0; i < 5; ++i) le32(s, 0);
    return s + std::string(64, '\x55');
  };
  struct Case {
    const char* what;
    std::string bytes;
    const char* why;  // "" when rows cut short are drawn black
  } cases[] = {
      {"2^31 x 2^31", header(0x7FFFFFFF, 0x7FFFFFFF, 24, 0, 54), "too large to draw"},
      {"height INT32_MIN", header(10, INT32_MIN, 24, 0, 54), "width or height out of range"},
      {"width 0", header(0, 10, 24, 0, 54), "width or height out of range"},
      {"7 bits", header(10, 10, 7, 0, 54), "7 bits per pixel with compression 0"},
      {"JPEG inside", header(10, 10, 24, 4, 54), "24 bits per pixel with compression 4"},
      {"pixels past the end", header(10, 10, 24, 0, 1u << 30), "no pixel data"},
      {"rows cut short", header(1000, 1000, 24, 0, 54), ""},
      {"cut in its header", std::string("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0", 18), ""},
  };
  for (const auto& c : cases) {
    auto px = DecodeBmp(c.bytes, 80, 44, {});
    if (std::string(c.why).empty() && px) {
      EXPECT_GT(px->width, 0) << c.what;
    } else if (std::string(c.why).empty()) {
      EXPECT_EQ(px.error().Text(), "cut short") << c.what;
    } else {
      ASSERT_FALSE(px.has_value()) << c.what;
      EXPECT_EQ(px.error().Text(), c.why) << c.what;
    }
  }
  // Stopped between rows.
  PictureLimits stop{.stop = [] { return true; }};
  auto s = DecodeBmp(bmp24(4, 4, rgbOf(kIndex)), 4, 4, stop);
  ASSERT_FALSE(s.has_value());
  EXPECT_EQ(s.error().Text(), "stopped");
}

}  // namespace
}  // namespace preview
