/*
 * Reduces pixels to the sixteen text-mode colours and packs each vertical pair into one cell.
 * ToHalfBlocks works in two passes: the first picks a palette index for every pixel while
 * dithering, the second joins rows 2r and 2r+1 and chooses the block character. Backgrounds stay
 * below 8 throughout, which decides both the character and which colour gives way.
 */
#include "preview/halfblock.h"

#include <algorithm>

namespace preview {

namespace {

int distance(const int* p, const std::array<uint8_t, 3>& c) {
  int d = 0;
  for (int k = 0; k < 3; ++k) {
    const int e = p[k] - c[k];
    d += e * e;
  }
  return d;
}

// Searches first to last inclusive; on a tie the lower index stays. The range 0 to 7 limits the
// choice to the dark colours.
uint8_t nearest(const int* p, int first, int last) {
  uint8_t best = static_cast<uint8_t>(first);
  int bestD = distance(p, TextPalette()[first]);
  for (int i = first + 1; i <= last; ++i) {
    const int d = distance(p, TextPalette()[i]);
    if (d < bestD) {
      bestD = d;
      best = static_cast<uint8_t>(i);
    }
  }
  return best;
}

}  // namespace

const std::array<std::array<uint8_t, 3>, 16>& TextPalette() {
  static const std::array<std::array<uint8_t, 3>, 16> kPalette = {{
      {0, 0, 0},
      {170, 0, 0},
      {0, 170, 0},
      {170, 85, 0},
      {0, 0, 170},
      {170, 0, 170},
      {0, 170, 170},
      {170, 170, 170},
      {85, 85, 85},
      {255, 85, 85},
      {85, 255, 85},
      {255, 255, 85},
      {85, 85, 255},
      {255, 85, 255},
      {85, 255, 255},
      {255, 255, 255},
  }};
  return kPalette;
}

Cells ToHalfBlocks(const Pixels& px) {
  Cells out;
  out.width = px.width;
  out.height = (px.height + 1) / 2;
  out.cells.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  if (px.width <= 0 || px.height <= 0) return out;
  const auto w = static_cast<size_t>(px.width), h = static_cast<size_t>(px.height);
  // Each pixel's colour with the error passed on to it; a shown picture is
  // a screenful, so the whole of it fits.
  std::vector<int> work(px.rgb.begin(), px.rgb.end());
  std::vector<uint8_t> index(w * h);
  for (size_t y = 0; y < h; ++y) {
    for (size_t x = 0; x < w; ++x) {
      int* p = work.data() + (y * w + x) * 3;
      // Errors added by earlier pixels can push a channel outside 0-255. They only ever go right
      // or down, so a pixel is final once the scan reaches it.
      for (int k = 0; k < 3; ++k) p[k] = std::clamp(p[k], 0, 255);
      const uint8_t c = nearest(p, 0, 15);
      index[y * w + x] = c;
      for (int k = 0; k < 3; ++k) {
        // A grey of 100 becomes colour 8 (85), leaving 15 per channel: 6 goes right, 2 down left,
        // 4 down and 0 down right, as the division drops fractions.
        const int e = p[k] - TextPalette()[c][k];
        auto spread = [&](size_t xx, size_t yy, int part) {
          if (xx < w && yy < h) work[(yy * w + xx) * 3 + static_cast<size_t>(k)] += e * part / 16;
        };
        spread(x + 1, y, 7);
        spread(x - 1, y + 1, 3);  // wraps past 0 to a huge index: dropped
        spread(x, y + 1, 5);
        spread(x + 1, y + 1, 1);
      }
    }
  }
  for (int r = 0; r < out.height; ++r) {
    for (int x = 0; x < out.width; ++x) {
      const size_t top = static_cast<size_t>(2 * r) * w + static_cast<size_t>(x);
      const bool hasLower = static_cast<size_t>(2 * r + 1) < h;
      uint8_t t = index[top], b = hasLower ? index[top + w] : 0;
      if (t >= 8 && b >= 8 && t != b) {
        // Two bright colours: the one whose dark stand-in is nearer its
        // pixel gives way.
        int tq[3], bq[3];
        for (int k = 0; k < 3; ++k) {
          // Taken from the picture itself, not from work, which holds the dithered values.
          tq[k] = px.rgb[top * 3 + static_cast<size_t>(k)];
          bq[k] = px.rgb[(top + w) * 3 + static_cast<size_t>(k)];
        }
        const uint8_t td = nearest(tq, 0, 7), bd = nearest(bq, 0, 7);
        // Compares the error each swap would add. White over grey 85: white to colour 7 adds
        // 21675, grey to colour 3 adds 14450, so the lower pixel gives way. On a tie the upper one
        // does.
        if (distance(tq, TextPalette()[td]) - distance(tq, TextPalette()[t]) <=
            distance(bq, TextPalette()[bd]) - distance(bq, TextPalette()[b])) {
          t = td;
        } else {
          b = bd;
        }
      }
      Cell& c = out.At(r, x);
      // Where t and b differ, at most one is still bright, and it must be the foreground: 2 over
      // 12 becomes a lower half block, 12 on 2.
      if (t == b) {
        c = {.ch = kFullBlock, .fg = t, .bg = static_cast<uint8_t>(t < 8 ? t : 0)};
      } else if (b < 8) {
        c = {.ch = kUpperHalf, .fg = t, .bg = b};
      } else {
        c = {.ch = kLowerHalf, .fg = b, .bg = t};
      }
    }
  }
  return out;
}

}  // namespace preview
