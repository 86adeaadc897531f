// Pictures as CP437 half blocks: each cell shows two pixels, the upper
// half block (0xDF) in the foreground colour over the background colour,
// so a cell is two square pixels on a terminal's cell of 1:2. The sixteen
// text-mode colours, Floyd-Steinberg dithered; backgrounds only from the
// eight that every terminal gives, so of two bright pixels of a cell one
// gives way to its nearest dark colour.
#pragma once

#include <array>
#include <cstdint>

#include "preview/cells.h"
#include "preview/pixels.h"

namespace preview {

inline constexpr uint8_t kUpperHalf = 0xDF;
inline constexpr uint8_t kLowerHalf = 0xDC;
inline constexpr uint8_t kFullBlock = 0xDB;

// The text-mode palette, in SGR order.
const std::array<std::array<uint8_t, 3>, 16>& TextPalette();

// Cells of width pixels.width and height half of pixels.height, rounded up
// (the missing lower half of an odd last row is black).
Cells ToHalfBlocks(const Pixels& pixels);

}  // namespace preview
