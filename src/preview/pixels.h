// Pictures shrunk as they are decoded. A picture is read a row at a time
// and each row is added into boxes of the size it will be shown at, so the
// memory a picture takes is its shown size and one row, whatever size its
// header claims: a 30,000 x 30,000 PNG costs a row of 30,000 pixels and a
// screenful of sums, not 3.6 GB.
//
// The decoders: libpng, libjpeg-turbo (asked for 1/2, 1/4 or 1/8 of the
// size where that still covers the screen, so big JPEGs cost a fraction),
// giflib (the first frame), and BMP read here, byte by byte. Each stops at
// damaged data with what it has not yet added left black, and at the
// caller's word through limits.stop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace preview {

struct PictureLimits {
  // Pictures larger than this are not decoded at all: decoding costs time
  // in proportion to the pixels, however few are shown.
  uint64_t maxPixels = uint64_t{1} << 26;
  // Asked between rows; true ends the decoding with "stopped".
  std::function<bool()> stop;
};

// 8-bit red, green, blue, row-major.
struct Pixels {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
};

// The size w x h shows at inside areaW x areaH, its aspect kept (at least
// one pixel each way).
void FitSize(uint64_t w, uint64_t h, int areaW, int areaH, int& outW, int& outH);

// Sums of source pixels per shown pixel.
class Shrinker {
 public:
  Shrinker(uint64_t srcW, uint64_t srcH, int outW, int outH);
  // count pixels of source row y from data (bytes apart each: 3 or more,
  // red, green, blue first), at columns x0, x0 + dx, ...
  void AddRow(uint64_t y, const uint8_t* data, size_t bytes, uint64_t count, uint64_t x0 = 0,
              uint64_t dx = 1);
  // The averages, at outW x outH (smaller pictures are enlarged, a source
  // pixel to a block). Boxes no pixel reached are black.
  Pixels Take() const;

 private:
  uint64_t srcW_, srcH_;
  int outW_, outH_;
  int accW_, accH_;            // the boxes: no more than the source has pixels
  std::vector<uint64_t> sum_;  // r, g, b, count per box
};

// Decoders: bytes of a whole file, the area to fit into in pixels.
base::Result<Pixels> DecodePng(std::string_view bytes, int areaW, int areaH,
                               const PictureLimits& limits);
base::Result<Pixels> DecodeJpeg(std::string_view bytes, int areaW, int areaH,
                                const PictureLimits& limits);
base::Result<Pixels> DecodeGif(std::string_view bytes, int areaW, int areaH,
                               const PictureLimits& limits);
base::Result<Pixels> DecodeBmp(std::string_view bytes, int areaW, int areaH,
                               const PictureLimits& limits);
// By the file's signature.
base::Result<Pixels> DecodePicture(std::string_view bytes, int areaW, int areaH,
                                   const PictureLimits& limits);

// The check every decoder makes once it knows the size.
base::Status CheckSize(uint64_t w, uint64_t h, const PictureLimits& limits);

}  // namespace preview
