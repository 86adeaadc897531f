// What the built-in viewer costs before it can draw: a 1 MB ANSI art file
// read whole into cells (the first page needs all of it, as a later cursor
// move may draw on it), the same file from V to its first frame (the look
// started as the door starts it, its cell file checked, the frame
// painted), and pictures decoded shrunk to an 80 x 24 screen. Prints
// medians of the runs in milliseconds and the cells kept.
#include <cstdio>
#include <string>
#include <vector>

#include "benchkit.h"
#include "preview/cellfile.h"
#include "preview/drawn.h"
#include "preview/halfblock.h"
#include "preview/look.h"
#include "support/fixture.h"
#include "support/random.h"
#include "support/tempdir.h"
#include "ui/painter.h"
#include "ui/screens.h"

namespace {

// Art as the packs hold it: colour changes, cursor moves, block glyphs and
// CR LF, in lines of 80 columns, to 1 MB.
std::string art(size_t size) {
  testsupport::Rand rnd(1);
  std::string s;
  const char kGlyphs[] = "\xDB\xDC\xDF\xB0\xB1\xB2 \xC4\xCD\x03";
  while (s.size() < size) {
    int col = 0;
    while (col < 80) {
      switch (rnd.Below(6)) {
        case 0:
          s += "\x1b[" + std::to_string(rnd.Int(0, 1)) + ";" + std::to_string(rnd.Int(30, 37)) +
               ";" + std::to_string(rnd.Int(40, 47)) + "m";
          break;
        case 1: {
          int n = rnd.Int(1, 4);
          if (col + n >= 80) n = 1;
          s += "\x1b[" + std::to_string(n) + "C";
          col += n;
          break;
        }
        default:
          s += kGlyphs[rnd.Index(sizeof kGlyphs - 1)];
          ++col;
      }
    }
    s += "\r\n";
  }
  return s;
}

template <typename F>
double medianMs(int runs, F f) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    auto t0 = benchkit::Clock::now();
    f();
    ms.push_back(benchkit::Ms(benchkit::Clock::now() - t0));
  }
  return benchkit::Median(ms);
}

// A BMP of w x h, 24 bits, made of stripes: the door's own decoder, whose
// cost is its rows.
std::string bmp(uint32_t w, uint32_t h) {
  auto le = [](std::string& s, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  };
  const uint32_t stride = (w * 3 + 3) / 4 * 4;
  std::string s = "BM";
  le(s, 54 + stride * h, 4);
  le(s, 0, 4);
  le(s, 54, 4);
  le(s, 40, 4);
  le(s, w, 4);
  le(s, h, 4);
  le(s, 1, 2);
  le(s, 24, 2);
  for (int i = 0; i < 6; ++i) le(s, 0, 4);
  std::string row(stride, '\0');
  for (uint32_t x = 0; x < w; ++x) row[x * 3] = static_cast<char>(x * 255 / w);
  for (uint32_t y = 0; y < h; ++y) s += row;
  return s;
}

}  // namespace

int main() {
  const std::string a = art(size_t{1} << 20);
  size_t rows = 0;
  double ms = medianMs(20, [&] {
    auto d = preview::LookAsCells("BIG.ANS", a, 80, 24);
    rows = static_cast<size_t>(d->cells.height);
  });
  std::printf("art 1 MB to cells: %.2f ms median, %zu rows of 80 (%zu KB of cells)\n", ms, rows,
              rows * 80 * sizeof(preview::Cell) / 1024);

  testsupport::TempDir tmp;
  const std::string path = tmp.Join("BIG.ANS");
  if (!fixture::WriteBytes(path, a)) return 1;
  size_t frameBytes = 0, cellBytes = 0;
  bool ok = true;
  double first = medianMs(10, [&] {
    sys::Captured c =
        sys::StartProgram(BROVEX_LOOK_EXE, preview::LookArgs(path, "BIG.ANS", "", 24, 80),
                          tmp.path(), preview::kLookBounds)
            ->Finish();
    cellBytes = c.output.size();
    auto f = preview::DecodeCells(c.output);
    if (!f) {
      ok = false;
      return;
    }
    auto screen = ui::NewArtView("BIG.ANS", std::move(*f));
    ui::Grid g(24, 80);
    screen->Draw(g);
    ui::Painter p;
    frameBytes = p.Frame(g).size();
  });
  if (!ok) {
    std::printf("art 1 MB: the look gave no cells\n");
    return 1;
  }
  std::printf(
      "art 1 MB, V to first frame (look process, %zu KB cell file checked, %zu-byte frame): "
      "%.2f ms median\n",
      cellBytes / 1024, frameBytes, first);
  for (uint32_t side : {640u, 2000u, 6000u}) {
    const std::string b = bmp(side, side * 3 / 4);
    double bm = medianMs(5, [&] { (void)preview::LookAsCells("P.BMP", b, 80, 22); });
    std::printf("BMP %u x %u (%zu KB) to 80 x 22 cells: %.2f ms median\n", side, side * 3 / 4,
                b.size() / 1024, bm);
  }
  return 0;
}
