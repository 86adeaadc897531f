// What the built-in viewer draws of ANSI art and pictures: a block of
// character cells that a screen copies into its own grid. The colours are
// the sixteen of the PC's text mode in SGR order (0 black, 1 red, 2 green,
// 3 brown, 4 blue, 5 magenta, 6 cyan, 7 white; 8-15 their bright forms), so
// that a screen maps them onto SGR 30-37/40-47 with bold for the bright
// foregrounds. The characters are CP437 bytes, the control range included
// as the glyphs the art means: which of those a caller's terminal can draw
// is the painter's business, not this block's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace preview {

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg = 7;  // 0-15
  // 0-15; 8-15 only where the art asks for iCE colours (bright
  // backgrounds in place of blinking), never for pictures.
  uint8_t bg = 0;
  bool blink = false;  // SGR 5 of art without iCE colours
  friend bool operator==(const Cell&, const Cell&) = default;
};

// Rows of cells, all of one width, row-major.
struct Cells {
  int width = 0;
  int height = 0;
  std::vector<Cell> cells;

  const Cell& At(int row, int col) const {
    return cells[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)];
  }
  Cell& At(int row, int col) {
    return cells[static_cast<size_t>(row) * static_cast<size_t>(width) + static_cast<size_t>(col)];
  }
};

}  // namespace preview
