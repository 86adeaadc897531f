// The JPEG decoder over any bytes, then the half blocks of what it gave:
// a picture no larger than the area asked for, or a reason; never a crash,
// a hang or memory in proportion to the size a header claims.
#include "preview/halfblock.h"
#include "preview/pixels.h"
#include "support/fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A small bound, so that the fuzzer spends its time on the decoder's
  // paths rather than on big pictures' rows.
  preview::PictureLimits limits;
  limits.maxPixels = uint64_t{1} << 20;
  auto px = preview::DecodeJpeg(bytes, 80, 44, limits);
  if (!px) {
    FUZZ_CHECK(!px.error().Text().empty());
    return 0;
  }
  FUZZ_CHECK(px->width >= 1 && px->width <= 80 && px->height >= 1 && px->height <= 44);
  FUZZ_CHECK(px->rgb.size() ==
             static_cast<size_t>(px->width) * static_cast<size_t>(px->height) * 3);
  preview::Cells cells = preview::ToHalfBlocks(*px);
  FUZZ_CHECK(cells.width == px->width && cells.height == (px->height + 1) / 2);
  for (const preview::Cell& c : cells.cells) FUZZ_CHECK(c.fg < 16 && c.bg < 8);
  return 0;
}
