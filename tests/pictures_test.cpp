// PNG, GIF and JPEG into half blocks, through the decoders the door links:
// pictures of known colours written with the libraries' own encoders
// (support/drawings.h) and checked cell by cell, then headers that lie and
// data cut short.
#include <gtest/gtest.h>

#include "preview/drawn.h"
#include "preview/halfblock.h"
#include "preview/pixels.h"
#include "support/drawings.h"

namespace preview {
namespace {

using testsupport::Gif;
using testsupport::Jpeg;
using testsupport::Png;
using testsupport::PngForm;
using testsupport::Rgb;
using testsupport::Sixteen;

// The same picture and cells as the BMP test: 4 x 4 pixels of the
// palette's own colours at 4 columns by 2 rows.
const std::vector<int> kIndex = {1, 15, 14, 3, 1, 0, 13, 7, 4, 2, 0, 12, 4, 11, 0, 0};
const Cell kWant[2][4] = {
    {{kFullBlock, 1, 1}, {kUpperHalf, 15, 0}, {kLowerHalf, 13, 6}, {kUpperHalf, 3, 7}},
    {{kFullBlock, 4, 4}, {kLowerHalf, 11, 2}, {kFullBlock, 0, 0}, {kUpperHalf, 12, 0}},
};

void expectKnownCells(const Drawn& d, const std::string& what) {
  ASSERT_EQ(d.why, "") << what;
  ASSERT_EQ(d.cells.width, 4) << what;
  ASSERT_EQ(d.cells.height, 2) << what;
  for (int r = 0; r < 2; ++r) {
    for (int x = 0; x < 4; ++x) {
      const Cell& got = d.cells.At(r, x);
      EXPECT_EQ(got, kWant[r][x]) << what << " cell " << r << "," << x << ": " << int(got.ch)
                                  << " fg " << int(got.fg) << " bg " << int(got.bg);
    }
  }
}

TEST(Pictures, KnownColoursCellByCell) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"PNG RGB", Png(4, 4, kIndex, PngForm::Truecolour)},
      {"PNG palette", Png(4, 4, kIndex, PngForm::Palette)},
      {"PNG RGBA, opaque", Png(4, 4, kIndex, PngForm::TruecolourAlpha)},
      {"PNG interlaced", Png(4, 4, kIndex, PngForm::Truecolour, true)},
      {"GIF", Gif(4, 4, kIndex)},
      {"GIF interlaced", Gif(4, 4, kIndex, {.interlace = true})},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.what;
    auto d = LookAsCells("SHOT", c.bytes, 4, 2);
    ASSERT_TRUE(d.has_value()) << c.what;
    EXPECT_EQ(d->kind, Drawn::Kind::Picture);
    expectKnownCells(*d, c.what);
  }
  auto d = LookAsCells("SHOT.PNG", Png(4, 4, kIndex, PngForm::Palette), 4, 2);
  EXPECT_EQ(d->title, "SHOT.PNG \u2014 PNG picture, 4 x 4 pixels, up to 256 colours");
}

TEST(Pictures, LargerPicturesShrinkAndInterlacedOnesAddUp) {
  // 64 x 64 in four quadrants of red, green, blue and grey, shrunk to
  // 4 x 4 pixels: each quadrant is two cells wide and one high.
  std::vector<int> quads(64 * 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x)
      quads[static_cast<size_t>(y * 64 + x)] =
          (y < 32 ? 1 : 4) + (x < 32 ? 0 : 1) * (y < 32 ? 1 : 3);
  }
  // red 1, green 2 / blue 4, grey 7
  std::vector<Rgb> rgb;
  for (int i : quads) rgb.push_back(Sixteen(i));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"PNG", Png(64, 64, quads, PngForm::Truecolour)},
      {"PNG interlaced", Png(64, 64, quads, PngForm::Palette, true)},
      {"GIF interlaced", Gif(64, 64, quads, {.interlace = true})},
      {"JPEG at 1/8", Jpeg(64, 64, rgb)},
  };
  const uint8_t want[2][2] = {{1, 2}, {4, 7}};
  for (const auto& c : cases) {
    auto d = LookAsCells("Q", c.bytes, 4, 2);
    ASSERT_TRUE(d.has_value()) << c.what;
    ASSERT_EQ(d->why, "") << c.what;
    ASSERT_EQ(d->cells.width, 4) << c.what;
    for (int r = 0; r < 2; ++r) {
      for (int x = 0; x < 4; ++x) {
        const uint8_t k = want[r][x / 2];
        EXPECT_EQ(d->cells.At(r, x), (Cell{kFullBlock, k, k})) << c.what << " " << r << "," << x;
      }
    }
  }
}

TEST(Pictures, GifFramePlacedOnItsScreenTransparencyBlack) {
  // A 2 x 2 frame of white at (2, 0) of a 4 x 2 screen, its index 1 (red)
  // transparent; the second frame (all white) is not drawn.
  auto d = LookAsCells(
      "F.GIF",
      Gif(2, 2, {15, 1, 15, 15}, {.screenW = 4, .screenH = 2, .left = 2, .transparent = 1}), 4, 1);
  ASSERT_TRUE(d && d->why.empty());
  ASSERT_EQ(d->cells.width, 4);
  EXPECT_EQ(d->cells.At(0, 0), (Cell{kFullBlock, 0, 0}));
  EXPECT_EQ(d->cells.At(0, 2), (Cell{kFullBlock, 15, 0}));
  EXPECT_EQ(d->cells.At(0, 3), (Cell{kLowerHalf, 15, 0}));
  // Transparent PNG pixels are seen over black.
  auto h = LookAsCells("H.PNG", Png(2, 2, {15}, PngForm::TruecolourAlpha, false, 0), 2, 1);
  ASSERT_TRUE(h && h->why.empty());
  EXPECT_EQ(h->cells.At(0, 0), (Cell{kFullBlock, 0, 0}));
}

// Headers that lie about the size, and pictures cut short: a reason or
// what was read, never a crash, a hang or an allocation of the claimed size.
TEST(Pictures, HostileHeaders) {
  std::string big = Png(8, 8, kIndex, PngForm::Truecolour);
  std::string gifBig = Gif(4, 4, kIndex);
  gifBig[6] = gifBig[7] = gifBig[8] = gifBig[9] = '\xFF';  // a 65535 x 65535 screen
  std::string jpegBig = Jpeg(16, 16, std::vector<Rgb>(256, Sixteen(2)));
  // The frame header's height and width follow FF C0, length, precision.
  size_t sof = jpegBig.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // 32767 x 32767: libjpeg's own bound is 65500.
  jpegBig[sof + 5] = jpegBig[sof + 7] = '\x7F';
  jpegBig[sof + 6] = jpegBig[sof + 8] = '\xFF';
  std::string pngPlain = Png(64, 64, kIndex, PngForm::Truecolour);
  std::string jpegPlain = Jpeg(64, 64, std::vector<Rgb>(64 * 64, Sixteen(4)));
  std::string gifPlain = Gif(64, 64, std::vector<int>(64 * 64, 2));

  struct Case {
    const char* what;
    std::string bytes;
    const char* why;  // nullptr: drawn, with whatever was read
  } cases[] = {
      {"PNG 30000 x 30000", testsupport::PngClaimingSize(big, 30000, 30000), "too large to draw"},
      {"PNG width 0", testsupport::PngClaimingSize(big, 0, 8), nullptr},
      {"PNG cut in its header", big.substr(0, 30), nullptr},
      {"PNG cut in its pixels", pngPlain.substr(0, pngPlain.size() / 2), nullptr},
      {"GIF 65535 x 65535", gifBig, "too large to draw"},
      {"GIF cut in its header", gifPlain.substr(0, 12), nullptr},
      {"GIF cut in its pixels", gifPlain.substr(0, gifPlain.size() / 2), nullptr},
      {"JPEG 32767 x 32767", jpegBig, "too large to draw"},
      {"JPEG cut short", jpegPlain.substr(0, jpegPlain.size() / 2), nullptr},
      {"JPEG of nothing but its marker", std::string("\xFF\xD8\xFF\xE0", 4), nullptr},
  };
  for (const auto& c : cases) {
    auto d = LookAsCells("X", c.bytes, 80, 22);
    ASSERT_TRUE(d.has_value()) << c.what;
    if (c.why) {
      EXPECT_EQ(d->why, c.why) << c.what;
      EXPECT_TRUE(d->cells.cells.empty()) << c.what;
    } else {
      // Either a reason or cells within the area: never both, never more.
      EXPECT_NE(d->why.empty(), d->cells.cells.empty()) << c.what << ": " << d->why;
      EXPECT_LE(d->cells.width, 80) << c.what;
      EXPECT_LE(d->cells.height, 22) << c.what;
    }
  }
  // Asked to stop, each decoder stops.
  PictureLimits stop{.stop = [] { return true; }};
  for (const std::string& b : {pngPlain, jpegPlain, gifPlain}) {
    auto px = DecodePicture(b, 80, 44, stop);
    ASSERT_FALSE(px.has_value());
    EXPECT_EQ(px.error().Text(), "stopped");
  }
}

}  // namespace
}  // namespace preview
