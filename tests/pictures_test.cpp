// PNG, GIF and JPEG into half blocks, through the decoders the door links:
// pictures of known colours written here with the libraries' own encoders
// and checked cell by cell, then headers that lie and data cut short.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdio>

#include "preview/halfblock.h"
#include "preview/drawn.h"
#include "preview/pixels.h"

namespace preview {
namespace {

using Rgb = std::array<uint8_t, 3>;
Rgb pal(int i) { return TextPalette()[static_cast<size_t>(i)]; }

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

void pngWrite(png_structp png, png_bytep data, size_t n) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), n);
}
void pngFlush(png_structp) {}

// type: PNG_COLOR_TYPE_RGB, _RGB_ALPHA or _PALETTE (indices of the sixteen).
std::string png(int w, int h, const std::vector<int>& idx, int type, bool interlace = false,
                uint8_t alpha = 255) {
  std::string out;
  png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(p);
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_write_struct(&p, &info);
    return "";
  }
  png_set_write_fn(p, &out, pngWrite, pngFlush);
  png_set_IHDR(p, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8, type,
               interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (int i = 0; i < 16; ++i) palette.push_back({pal(i)[0], pal(i)[1], pal(i)[2]});
  if (type == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(p, info, palette.data(), 16);
  png_write_info(p, info);
  const size_t bpp = type == PNG_COLOR_TYPE_PALETTE ? 1 : type == PNG_COLOR_TYPE_RGB ? 3 : 4;
  std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(h));
  std::vector<png_bytep> ptrs;
  for (int y = 0; y < h; ++y) {
    auto& r = rows[static_cast<size_t>(y)];
    for (int x = 0; x < w; ++x) {
      const int i = idx[static_cast<size_t>(y * w + x) % idx.size()];
      if (bpp == 1) {
        r.push_back(static_cast<uint8_t>(i));
      } else {
        const Rgb c = pal(i);
        r.insert(r.end(), c.begin(), c.end());
        if (bpp == 4) r.push_back(alpha);
      }
    }
    ptrs.push_back(r.data());
  }
  png_write_image(p, ptrs.data());
  png_write_end(p, info);
  png_destroy_write_struct(&p, &info);
  return out;
}

int gifWrite(GifFileType* g, const GifByteType* data, int n) {
  static_cast<std::string*>(g->UserData)
      ->append(reinterpret_cast<const char*>(data), static_cast<size_t>(n));
  return n;
}

// A GIF of the sixteen colours; the frame at (left, top) of a screen of
// sw x sh, with an optional transparent index, and a second frame after
// it that must not be drawn.
std::string gif(int w, int h, const std::vector<int>& idx, int sw, int sh, int left = 0,
                int top = 0, int transparent = -1, bool interlace = false) {
  std::string out;
  int err = 0;
  GifFileType* g = EGifOpen(&out, gifWrite, &err);
  std::vector<GifColorType> colours;
  for (int i = 0; i < 16; ++i) colours.push_back({pal(i)[0], pal(i)[1], pal(i)[2]});
  ColorMapObject* map = GifMakeMapObject(16, colours.data());
  EGifSetGifVersion(g, true);
  EGifPutScreenDesc(g, sw, sh, 4, 0, map);
  if (transparent >= 0) {
    GraphicsControlBlock gcb{0, false, 0, transparent};
    GifByteType ext[4];
    EGifGCBToExtension(&gcb, ext);
    EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext);
  }
  for (int frame = 0; frame < 2; ++frame) {
    EGifPutImageDesc(g, left, top, w, h, interlace && frame == 0, nullptr);
    std::vector<int> order;
    if (interlace && frame == 0) {
      for (int p : {0, 4, 2, 1}) {
        for (int y = p; y < h; y += (p == 0 || p == 4) ? 8 : p == 2 ? 4 : 2) order.push_back(y);
      }
    } else {
      for (int y = 0; y < h; ++y) order.push_back(y);
    }
    for (int y : order) {
      std::vector<GifPixelType> line;
      for (int x = 0; x < w; ++x) {
        line.push_back(
            static_cast<GifPixelType>(frame == 0 ? idx[static_cast<size_t>(y * w + x)] : 15));
      }
      EGifPutLine(g, line.data(), w);
    }
  }
  EGifCloseFile(g, &err);
  GifFreeMapObject(map);
  return out;
}

// A JPEG at the best quality, no chroma subsampling.
std::string jpeg(int w, int h, const std::vector<Rgb>& px) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buf, &size);
  c.image_width = static_cast<JDIMENSION>(w);
  c.image_height = static_cast<JDIMENSION>(h);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 100, TRUE);
  for (int i = 0; i < c.num_components; ++i) {
    c.comp_info[i].h_samp_factor = 1;
    c.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(w) * 3);
  while (c.next_scanline < c.image_height) {
    for (int x = 0; x < w; ++x) {
      const Rgb& p = px[static_cast<size_t>(c.next_scanline) * static_cast<size_t>(w) +
                        static_cast<size_t>(x)];
      std::copy(p.begin(), p.end(), row.begin() + x * 3);
    }
    JSAMPROW r[1] = {row.data()};
    jpeg_write_scanlines(&c, r, 1);
  }
  jpeg_finish_compress(&c);
  std::string out(reinterpret_cast<char*>(buf), size);
  jpeg_destroy_compress(&c);
  std::free(buf);
  return out;
}

TEST(Pictures, KnownColoursCellByCell) {
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"PNG RGB", png(4, 4, kIndex, PNG_COLOR_TYPE_RGB)},
      {"PNG palette", png(4, 4, kIndex, PNG_COLOR_TYPE_PALETTE)},
      {"PNG RGBA, opaque", png(4, 4, kIndex, PNG_COLOR_TYPE_RGB_ALPHA)},
      {"PNG interlaced", png(4, 4, kIndex, PNG_COLOR_TYPE_RGB, true)},
      {"GIF", gif(4, 4, kIndex, 4, 4)},
      {"GIF interlaced", gif(4, 4, kIndex, 4, 4, 0, 0, -1, true)},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.bytes.empty()) << c.what;
    auto d = LookAsCells("SHOT", c.bytes, 4, 2);
    ASSERT_TRUE(d.has_value()) << c.what;
    EXPECT_EQ(d->kind, Drawn::Kind::Picture);
    expectKnownCells(*d, c.what);
  }
  auto d = LookAsCells("SHOT.PNG", png(4, 4, kIndex, PNG_COLOR_TYPE_PALETTE), 4, 2);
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
  for (int i : quads) rgb.push_back(pal(i));
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"PNG", png(64, 64, quads, PNG_COLOR_TYPE_RGB)},
      {"PNG interlaced", png(64, 64, quads, PNG_COLOR_TYPE_PALETTE, true)},
      {"GIF interlaced", gif(64, 64, quads, 64, 64, 0, 0, -1, true)},
      {"JPEG at 1/8", jpeg(64, 64, rgb)},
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
  auto d = LookAsCells("F.GIF", gif(2, 2, {15, 1, 15, 15}, 4, 2, 2, 0, 1), 4, 1);
  ASSERT_TRUE(d && d->why.empty());
  ASSERT_EQ(d->cells.width, 4);
  EXPECT_EQ(d->cells.At(0, 0), (Cell{kFullBlock, 0, 0}));
  EXPECT_EQ(d->cells.At(0, 2), (Cell{kFullBlock, 15, 0}));
  EXPECT_EQ(d->cells.At(0, 3), (Cell{kLowerHalf, 15, 0}));
  // Transparent PNG pixels are seen over black.
  auto h = LookAsCells("H.PNG", png(2, 2, {15}, PNG_COLOR_TYPE_RGB_ALPHA, false, 0), 2, 1);
  ASSERT_TRUE(h && h->why.empty());
  EXPECT_EQ(h->cells.At(0, 0), (Cell{kFullBlock, 0, 0}));
}

// Headers that lie about the size, and pictures cut short: a reason or
// what was read, never a crash, a hang or an allocation of the claimed size.
TEST(Pictures, HostileHeaders) {
  std::string big = png(8, 8, kIndex, PNG_COLOR_TYPE_RGB);
  // IHDR's width and height at 16 and 20, and its CRC made right again, so
  // that only the size lies.
  auto withSize = [](std::string s, uint32_t w, uint32_t h, size_t at) {
    for (int i = 0; i < 4; ++i) {
      s[at + static_cast<size_t>(i)] = static_cast<char>(w >> (24 - 8 * i));
      s[at + 4 + static_cast<size_t>(i)] = static_cast<char>(h >> (24 - 8 * i));
    }
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 12; i < 12 + 4 + 13; ++i) {
      crc ^= static_cast<uint8_t>(s[i]);
      for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    crc ^= 0xFFFFFFFF;
    for (int i = 0; i < 4; ++i)
      s[29 + static_cast<size_t>(i)] = static_cast<char>(crc >> (24 - 8 * i));
    return s;
  };
  std::string gifBig = gif(4, 4, kIndex, 4, 4);
  gifBig[6] = gifBig[7] = gifBig[8] = gifBig[9] = '\xFF';  // a 65535 x 65535 screen
  std::string jpegBig = jpeg(16, 16, std::vector<Rgb>(256, pal(2)));
  // The frame header's height and width follow FF C0, length, precision.
  size_t sof = jpegBig.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  // 32767 x 32767: libjpeg's own bound is 65500.
  jpegBig[sof + 5] = jpegBig[sof + 7] = '\x7F';
  jpegBig[sof + 6] = jpegBig[sof + 8] = '\xFF';
  std::string pngPlain = png(64, 64, kIndex, PNG_COLOR_TYPE_RGB);
  std::string jpegPlain = jpeg(64, 64, std::vector<Rgb>(64 * 64, pal(4)));
  std::string gifPlain = gif(64, 64, std::vector<int>(64 * 64, 2), 64, 64);

  struct Case {
    const char* what;
    std::string bytes;
    const char* why;  // nullptr: drawn, with whatever was read
  } cases[] = {
      {"PNG 30000 x 30000", withSize(big, 30000, 30000, 16), "too large to draw"},
      {"PNG width 0", withSize(big, 0, 8, 16), nullptr},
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
