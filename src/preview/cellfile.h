// How the look hands drawn art or a picture to the door: a format of the
// door's own, so that nothing the upload holds (its escape sequences, its
// SAUCE text as bytes) travels to the door, let alone on to the caller.
// The door reads it from a child it does not trust any more than the
// upload: every field is checked before a cell is taken.
//
//   "BROVEX-CELLS 1\n"
//   "<art|picture> <width> <height> <ice 0|1> <cut 0|1>\n"
//   "<title, UTF-8, no control bytes>\n"
//   width x height cells, row by row, two bytes each: the CP437 byte, then
//   the PC text-mode attribute (foreground in the low nibble, background
//   in bits 4-6, bit 7 blink, or with ice set the background's bright half)
#pragma once

#include <string>
#include <string_view>

#include "base/error.h"
#include "preview/cells.h"

namespace preview {

inline constexpr std::string_view kCellsMagic = "BROVEX-CELLS 1\n";

struct CellFile {
  bool picture = false;
  std::string title;
  bool iceColours = false;
  bool cut = false;
  Cells cells;
};

// The bounds a reader holds a cell file to: a screen of art is never
// wider than this, and the whole never larger than the output the door
// takes from a look.
inline constexpr int kMaxCellCols = 1000;
inline constexpr size_t kMaxTitle = 512;

std::string EncodeCells(const CellFile& f);
// Whether bytes claim to be a cell file at all (the look's other output
// is text to page).
inline bool IsCellFile(std::string_view bytes) { return bytes.starts_with(kCellsMagic); }
base::Result<CellFile> DecodeCells(std::string_view bytes);

}  // namespace preview
