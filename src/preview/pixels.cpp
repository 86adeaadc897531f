/*
 * Averages source pixels into a picture of the size to be shown. A decoder, chosen by the file's
 * first bytes, passes its size through CheckSize, gets the shown size from FitSize and builds a
 * Shrinker with both. Each decoded row then goes through AddRow into running sums, and Take
 * divides them at the end. Rows may come in any order, since the sums only grow.
 */
#include "preview/pixels.h"

#include <algorithm>

namespace preview {

void FitSize(uint64_t w, uint64_t h, int areaW, int areaH, int& outW, int& outH) {
  w = std::max<uint64_t>(w, 1);
  h = std::max<uint64_t>(h, 1);
  const auto aw = static_cast<uint64_t>(std::max(areaW, 1));
  const auto ah = static_cast<uint64_t>(std::max(areaH, 1));
  // Compared as w/h against aw/ah without division; both sides stay below
  // 2^32 * 2^16, well inside 64 bits.
  if (w * ah >= h * aw) {
    // The width is the tighter side, so it fills the area and the height follows, rounded to
    // nearest. In the other branch 640 x 480 in 80 x 50 gives height 50 and width (32000 + 240) /
    // 480 = 67.
    outW = static_cast<int>(aw);
    outH = static_cast<int>(std::clamp<uint64_t>((h * aw + w / 2) / w, 1, ah));
  } else {
    outH = static_cast<int>(ah);
    outW = static_cast<int>(std::clamp<uint64_t>((w * ah + h / 2) / h, 1, aw));
  }
}

base::Status CheckSize(uint64_t w, uint64_t h, const PictureLimits& limits) {
  if (w == 0 || h == 0) return base::Fail("no pixels");
  // Each side is tested alone first, so that the product cannot wrap round 64 bits under the
  // default limit and pass as small.
  if (w > limits.maxPixels || h > limits.maxPixels || w * h > limits.maxPixels) {
    return base::Fail("too large to draw");
  }
  return {};
}

Shrinker::Shrinker(uint64_t srcW, uint64_t srcH, int outW, int outH)
    : srcW_(std::max<uint64_t>(srcW, 1)),
      srcH_(std::max<uint64_t>(srcH, 1)),
      outW_(std::max(outW, 1)),
      outH_(std::max(outH, 1)),
      accW_(static_cast<int>(std::min<uint64_t>(srcW_, static_cast<uint64_t>(outW_)))),
      accH_(static_cast<int>(std::min<uint64_t>(srcH_, static_cast<uint64_t>(outH_)))),
      sum_(static_cast<size_t>(accW_) * static_cast<size_t>(accH_) * 4, 0) {}

void Shrinker::AddRow(uint64_t y, const uint8_t* data, size_t bytes, uint64_t count, uint64_t x0,
                      uint64_t dx) {
  if (y >= srcH_ || count == 0) return;
  const auto accW = static_cast<uint64_t>(accW_);
  uint64_t* row =
      sum_.data() + static_cast<size_t>(y * static_cast<uint64_t>(accH_) / srcH_ * accW * 4);
  // The box of column x is x * accW / srcW; stepping x by dx steps that
  // quotient by a whole part and a remainder, so no pixel costs a division.
  uint64_t q = x0 * accW / srcW_, r = x0 * accW % srcW_;
  // With srcW_ 5 and accW 2, r runs 0, 2, 4, then 6 carries to 1 and q becomes 1: columns 0 to 2
  // share box 0, 3 and 4 box 1. Both r and rs are below srcW_, so one carry is enough.
  const uint64_t step = dx * accW, qs = step / srcW_, rs = step % srcW_;
  // The bound on q keeps columns past the right edge out of the next row's boxes.
  for (uint64_t i = 0; i < count && q < accW; ++i, data += bytes) {
    uint64_t* box = row + static_cast<size_t>(q) * 4;
    box[0] += data[0];
    box[1] += data[1];
    box[2] += data[2];
    box[3] += 1;
    q += qs;
    r += rs;
    if (r >= srcW_) {
      r -= srcW_;
      ++q;
    }
  }
}

Pixels Shrinker::Take() const {
  Pixels p;
  p.width = outW_;
  p.height = outH_;
  p.rgb.resize(static_cast<size_t>(outW_) * static_cast<size_t>(outH_) * 3);
  for (int y = 0; y < outH_; ++y) {
    const size_t ay =
        static_cast<size_t>(y) * static_cast<size_t>(accH_) / static_cast<size_t>(outH_);
    for (int x = 0; x < outW_; ++x) {
      const size_t ax =
          static_cast<size_t>(x) * static_cast<size_t>(accW_) / static_cast<size_t>(outW_);
      const uint64_t* box = sum_.data() + (ay * static_cast<size_t>(accW_) + ax) * 4;
      uint8_t* out =
          p.rgb.data() +
          (static_cast<size_t>(y) * static_cast<size_t>(outW_) + static_cast<size_t>(x)) * 3;
      for (int c = 0; c < 3; ++c) {
        // Adding half the count rounds to nearest.
        out[c] = static_cast<uint8_t>(box[3] == 0 ? 0 : (box[c] + box[3] / 2) / box[3]);
      }
    }
  }
  return p;
}

base::Result<Pixels> DecodePicture(std::string_view bytes, int areaW, int areaH,
                                   const PictureLimits& limits) {
  if (bytes.starts_with("GIF87a") || bytes.starts_with("GIF89a")) {
    return DecodeGif(bytes, areaW, areaH, limits);
  }
  if (bytes.starts_with("\x89PNG\r\n\x1a\n")) return DecodePng(bytes, areaW, areaH, limits);
  if (bytes.starts_with("\xFF\xD8\xFF")) return DecodeJpeg(bytes, areaW, areaH, limits);
  if (bytes.starts_with("BM")) return DecodeBmp(bytes, areaW, areaH, limits);
  return base::Fail("not a picture the door can draw");
}

}  // namespace preview
