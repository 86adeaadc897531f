// brovex-look: the built-in viewer's program (look.h). It writes the
// pager's text of one upload to standard output, or art or a picture as a
// cell file (preview/cellfile.h), for the door that started it to show;
// the door holds it to its bounds and stops it at will. Exit codes: 0 when the text was written, 1
// when it could not be, 2 when the program was not started by the door.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "preview/cellfile.h"
#include "preview/drawn.h"
#include "preview/look.h"
#include "preview/preview.h"
#include "preview/sauce.h"
#include "sys/env.h"
#include "sys/fs.h"
#include "version.h"

namespace preview {
namespace {

// Where a file is read whole to be drawn: art is small, and a picture past
// this costs more memory to hold than a look may use.
constexpr size_t kMaxDrawnFile = size_t{24} << 20;
// The start that tells a picture or art from the rest.
constexpr size_t kHead = size_t{256} << 10;

base::Result<std::string> readSome(FileSource& src, uint64_t offset, size_t n) {
  std::string b(n, '\0');
  size_t got = 0;
  while (got < n) {
    auto r = src.ReadAt(offset + got, b.data() + got, n - got);
    if (!r) return base::Fail(r.error());
    if (*r == 0) break;
    got += *r;
  }
  b.resize(got);
  return b;
}

// Art or a picture as a cell file; empty when the file is neither, cannot
// be read, or a picture could not be drawn (then why says why, and the
// file is described as text).
std::string drawn(std::string_view name, FileSource& src, int rows, int cols, std::string& why) {
  const uint64_t size = src.Size();
  auto head = readSome(src, 0, static_cast<size_t>(std::min<uint64_t>(size, kHead)));
  if (!head) return {};
  bool sauce = false;
  if (size >= kSauceSize) {
    auto tail = readSome(src, size - kSauceSize, kSauceSize);
    sauce = tail && tail->starts_with("SAUCE");
  }
  if (DescribePicture(*head).empty() &&
      !IsArt(name, std::string_view(*head).substr(0, 4096), sauce)) {
    return {};
  }
  if (size > kMaxDrawnFile) return {};
  auto bytes = size <= head->size() ? std::move(head) : readSome(src, 0, static_cast<size_t>(size));
  if (!bytes) return {};
  // Room in the door's bound on a look's output for the header, at two
  // bytes a cell.
  ArtLimits art;
  art.maxCells = (sys::kMaxCaptured - 4096) / 2;
  // The last column stays free: a picture is drawn whole on any terminal.
  auto d = LookAsCells(name, *bytes, cols - 1, rows - 1, {}, art);
  if (!d) return {};
  if (d->cells.cells.empty()) {
    why = d->why;
    return {};
  }
  return EncodeCells({.picture = d->kind == Drawn::Kind::Picture,
                      .title = d->title,
                      .iceColours = d->iceColours,
                      .cut = d->cut,
                      .cells = std::move(d->cells)});
}

// An archive whose FILE_ID.DIZ is ANSI art: the art on top, then the
// listing's lines as plain cells below it, so that one screen shows both.
std::string artAboveListing(std::string_view name, std::string_view diz, std::string_view text) {
  ArtLimits limits;
  limits.maxRows = 200;
  Art art = ReadArt(diz, false, limits);
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(base::stringToCP437(text.substr(at, end - at)));
    at = end + 1;
  }
  CellFile f{.picture = false,
             .title = ArtTitle(name, art.sauce),
             .iceColours = art.iceColours,
             .cut = false,
             .cells = {}};
  Cells& c = f.cells;
  c.width = std::max(art.cells.width, 80);
  // Within the door's bound on a look's output, at two bytes a cell.
  const size_t room = (sys::kMaxCaptured - 4096) / 2 / static_cast<size_t>(c.width);
  lines.resize(std::min(lines.size(), room - static_cast<size_t>(art.cells.height) - 1));
  c.height = art.cells.height + 1 + static_cast<int>(lines.size());
  c.cells.resize(static_cast<size_t>(c.width) * static_cast<size_t>(c.height));
  for (int r = 0; r < art.cells.height; ++r) {
    for (int x = 0; x < art.cells.width; ++x) c.At(r, x) = art.cells.At(r, x);
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    const int r = art.cells.height + 1 + static_cast<int>(i);
    for (int x = 0; x < c.width && static_cast<size_t>(x) < lines[i].size(); ++x) {
      c.At(r, x).ch = static_cast<uint8_t>(lines[i][static_cast<size_t>(x)]);
    }
  }
  return EncodeCells(f);
}

int look(const LookRequest& req) {
  std::string text;
  auto info = sys::Stat(req.path);
  if (!info || info->isDir) {
    text = Shown(req.name, false) + ": cannot be read\n";
  } else {
    FileSource src(req.path, info->size);
    std::string why;
    if (std::string cells = drawn(req.name, src, req.rows, req.cols, why); !cells.empty()) {
      std::fwrite(cells.data(), 1, cells.size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    Limits limits;
    std::string artDiz;
    limits.artDiz = &artDiz;
    // Room under the door's bound on a viewer's output for the lines
    // around the text.
    limits.maxText = sys::kMaxCaptured - (64 << 10);
    text = Describe({.name = req.name, .date = req.date}, src, limits);
    if (!why.empty()) text += "\nThe picture cannot be drawn: " + why + "\n";
    if (!artDiz.empty()) text = artAboveListing(req.name, artDiz, text);
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace
}  // namespace preview

int main(int argc, char** argv) {
  std::vector<std::string> args = sys::Args(argc, argv);
  // The sysop's check that the program beside the door runs and is the
  // door's own release.
  if (args.size() == 2 && (args[1] == "-version" || args[1] == "--version")) {
    std::printf("%s %s\n", std::string(preview::kLookProgram).c_str(),
                std::string(brovex::Version()).c_str());
    return 0;
  }
  auto req = preview::ParseLookArgs(args);
  if (!req) {
    std::fprintf(stdout, "%s\n", req.error().Text().c_str());
    return 2;
  }
  return preview::look(*req);
}
