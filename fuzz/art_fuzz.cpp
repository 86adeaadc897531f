// ANSI art over any bytes: the canvas stays within its bounds, no cell
// holds a byte the art obeys (ESC, CR, LF, TAB, Ctrl-Z), and the SAUCE
// text read from the end is clean of control bytes.
#include "preview/ansiart.h"
#include "preview/drawn.h"
#include "support/fuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  preview::ArtLimits limits{.maxCols = 200, .maxRows = 300, .maxCells = 20000};
  preview::Art art = preview::ReadArt(bytes, size > 0 && data[0] & 1, limits);
  const preview::Cells& c = art.cells;
  FUZZ_CHECK(c.width >= 1 && c.width <= 200);
  FUZZ_CHECK(static_cast<size_t>(c.width) * static_cast<size_t>(c.height) <= 20000);
  FUZZ_CHECK(c.cells.size() == static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
  for (const preview::Cell& cell : c.cells) {
    FUZZ_CHECK(cell.ch != 0x1B && cell.ch != '\r' && cell.ch != '\n' && cell.ch != '\t' &&
               cell.ch != 0x1A);
    FUZZ_CHECK(cell.fg < 16 && cell.bg < 16);
  }
  for (const std::string* s : {&art.sauce.title, &art.sauce.author, &art.sauce.group}) {
    for (char ch : *s) FUZZ_CHECK(static_cast<unsigned char>(ch) >= 0x20);
  }
  FUZZ_CHECK(art.sauce.contentEnd <= size);
  return 0;
}
