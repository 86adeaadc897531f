// ANSI art turned into cells, as the DOS ANSI driver and the art scene's
// viewers drew it: cursor moves, colours and every CP437 glyph, on a canvas
// as wide as the art was drawn (its SAUCE width, else 80 columns) and as
// long as the art runs. Nothing of the file is passed on as it stands:
// escape sequences are obeyed or dropped here, and only cells come out.
//
// The bytes that art uses as controls are ESC (sequences), CR, LF, TAB and
// Ctrl-Z (the end of the art; SAUCE follows it). Every other byte, the
// control range included, is the glyph CP437 draws for it (NFO files use
// the hearts, arrows and smileys of 0x01-0x1F).
//
// Uploads are hostile: the canvas is bounded in rows, columns and cells, a
// sequence in length and parameters, and a cursor sent far away is held
// at the canvas's edge instead of growing it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "preview/cells.h"
#include "preview/sauce.h"

namespace preview {

struct ArtLimits {
  int maxCols = 1000;
  int maxRows = 10000;
  // Rows are cut further where width times rows would pass this.
  size_t maxCells = size_t{2} << 20;
};

struct Art {
  Cells cells;
  Sauce sauce;
  bool iceColours = false;
  // The art went on past maxRows (or maxCells); what fits is kept.
  bool cut = false;
};

// bytes: the whole file. ice: iCE colours whatever SAUCE says (an .ICE
// file's name says so).
Art ReadArt(std::string_view bytes, bool ice = false, const ArtLimits& limits = {});

// Whether a file by this name and with these first bytes is art to draw
// as cells rather than text to page: .ANS and .ICE always; .ASC, .NFO,
// .DIZ and .TXT when they hold an escape sequence or a SAUCE record, or
// (NFO, DIZ, ASC) glyphs of the control range.
bool IsArt(std::string_view name, std::string_view head, bool hasSauce);

}  // namespace preview
