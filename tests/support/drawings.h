// Art and pictures laid byte by byte, for the tests of the built-in
// viewer's drawing: a SAUCE record as art tools append it, a Windows BMP of
// given pixels, and PNG, GIF and JPEG pictures written by the libraries'
// own encoders (drawings.cpp), so that the door's decoders meet what real
// painting programs write.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Ctrl-Z, an optional comment block of comments lines, and the 128-byte
// SAUCE record for ANSI character art of width columns; flags is TFlags
// (bit 0: iCE colours).
inline std::string Sauce(std::string_view title, std::string_view author, std::string_view group,
                         int width, uint8_t flags, int comments = 0) {
  std::string out(1, '\x1a');
  if (comments > 0) {
    out += "COMNT";
    for (int i = 0; i < comments; ++i) {
      std::string line = "comment " + std::to_string(i);
      line.resize(64, ' ');
      out += line;
    }
  }
  std::string rec = "SAUCE00";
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
  rec += static_cast<char>(width & 0xFF);
  rec += static_cast<char>(width >> 8);
  rec += std::string(6, '\0');  // TInfo2-4
  rec += static_cast<char>(comments);
  rec += static_cast<char>(flags);
  rec += std::string(22, '\0');
  return out + rec;
}

using Rgb = std::array<uint8_t, 3>;

inline void PutLE16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8 & 0xFF);
}
inline void PutLE32(std::string& s, uint32_t v) {
  PutLE16(s, v & 0xFFFF);
  PutLE16(s, v >> 16);
}

// A Windows BMP, 24 bits a pixel, bottom up (top down when asked, as a
// negative height says); px row-major from the top.
inline std::string Bmp24(int w, int h, const std::vector<Rgb>& px, bool topDown = false) {
  const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) / 4 * 4;
  std::string s = "BM";
  PutLE32(s, 54 + stride * static_cast<uint32_t>(h));
  PutLE32(s, 0);
  PutLE32(s, 54);  // pixels at
  PutLE32(s, 40);
  PutLE32(s, static_cast<uint32_t>(w));
  PutLE32(s, static_cast<uint32_t>(topDown ? -h : h));
  PutLE16(s, 1);
  PutLE16(s, 24);
  for (int i = 0; i < 6; ++i) PutLE32(s, 0);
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

// Colour index of the sixteen the door draws with (its text palette, in
// SGR order), as red, green, blue.
Rgb Sixteen(int index);

enum class PngForm { Truecolour, TruecolourAlpha, Palette };

// A PNG of w x h pixels, idx the pixels' indices into the sixteen, row-major
// from the top and repeated when shorter than the picture; Palette keeps
// them as indices into a palette of the sixteen. Empty if libpng refuses.
std::string Png(int w, int h, const std::vector<int>& idx, PngForm form, bool interlace = false,
                uint8_t alpha = 255);

// png with the IHDR's width and height replaced and its CRC made right
// again, so that only the size lies.
std::string PngClaimingSize(std::string png, uint32_t w, uint32_t h);

// Where a GIF's first frame lies on its logical screen; a screen of 0 x 0
// is the frame's own size.
struct GifFrame {
  int screenW = 0, screenH = 0;
  int left = 0, top = 0;
  int transparent = -1;  // an index of the sixteen, or none
  bool interlace = false;
};

// A GIF89a with the sixteen as its global colour table, the first frame of
// w x h pixels of indices idx (row-major from the top), then a second
// frame of all white that a viewer of the first frame must not draw.
std::string Gif(int w, int h, const std::vector<int>& idx, const GifFrame& frame = {});

// A JPEG of w x h pixels px, row-major from the top, at the best quality
// and without chroma subsampling: flat blocks of 8 x 8 come back within a
// step or two of their colour.
std::string Jpeg(int w, int h, const std::vector<Rgb>& px);

}  // namespace testsupport
