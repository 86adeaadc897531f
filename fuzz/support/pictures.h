// What every picture decoder's fuzz target checks: over any bytes a
// decoder gives a picture no larger than the area asked for, or a reason,
// and its half blocks stay in the text colours; never a crash, a hang or
// memory in proportion to the size a header claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "preview/halfblock.h"
#include "preview/pixels.h"
#include "support/fuzzing.h"

namespace fuzzing {

using Decoder = base::Result<preview::Pixels> (*)(std::string_view, int, int,
                                                  const preview::PictureLimits&);

inline void CheckDecoder(Decoder decode, const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // A small bound, so that the fuzzer spends its time on the decoder's
  // paths rather than on big pictures' rows.
  preview::PictureLimits limits;
  limits.maxPixels = uint64_t{1} << 20;
  auto px = decode(bytes, 80, 44, limits);
  if (!px) {
    FUZZ_CHECK(!px.error().Text().empty());
    return;
  }
  FUZZ_CHECK(px->width >= 1 && px->width <= 80 && px->height >= 1 && px->height <= 44);
  FUZZ_CHECK(px->rgb.size() ==
             static_cast<size_t>(px->width) * static_cast<size_t>(px->height) * 3);
  preview::Cells cells = preview::ToHalfBlocks(*px);
  FUZZ_CHECK(cells.width == px->width && cells.height == (px->height + 1) / 2);
  for (const preview::Cell& c : cells.cells) FUZZ_CHECK(c.fg < 16 && c.bg < 8);
}

}  // namespace fuzzing
