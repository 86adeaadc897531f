#include "preview/look.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "base/cp437.h"
#include "preview/cellfile.h"
#include "preview/drawn.h"
#include "preview/preview.h"
#include "preview/sauce.h"
#include "sys/fs.h"

namespace preview {

namespace {

std::string hex(std::string_view s) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() * 2);
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool unhex(std::string_view s, std::string& out) {
  if (s.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int hi = nibble(s[i]), lo = nibble(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

bool screenSize(std::string_view s, int lo, int hi, int& n) {
  return std::from_chars(s.data(), s.data() + s.size(), n).ec == std::errc{} && n >= lo && n <= hi;
}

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

}  // namespace

std::vector<std::string> LookArgs(std::string_view path, std::string_view name,
                                  std::string_view date, int rows, int cols) {
  return {std::string(kLookMode), hex(path),           hex(name), hex(date),
          std::to_string(rows),   std::to_string(cols)};
}

int LookMain(const std::vector<std::string>& args) {
  std::string path, name, date;
  int rows = 0, cols = 0;
  if (args.size() != 7 || !unhex(args[2], path) || !unhex(args[3], name) || !unhex(args[4], date) ||
      !screenSize(args[5], 3, 1000, rows) || !screenSize(args[6], 1, 1000, cols)) {
    std::fputs("brovex: the look was started wrongly\n", stdout);
    return 2;
  }
  std::string text;
  auto info = sys::Stat(path);
  if (!info || info->isDir) {
    text = Shown(name, false) + ": cannot be read\n";
  } else {
    FileSource src(path, info->size);
    std::string why;
    if (std::string cells = drawn(name, src, rows, cols, why); !cells.empty()) {
      std::fwrite(cells.data(), 1, cells.size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    Limits limits;
    std::string artDiz;
    limits.artDiz = &artDiz;
    // Room under the door's bound on a viewer's output for the lines
    // around the text.
    limits.maxText = sys::kMaxCaptured - (64 << 10);
    text = Describe({.name = name, .date = date}, src, limits);
    if (!why.empty()) text += "\nThe picture cannot be drawn: " + why + "\n";
    if (!artDiz.empty()) text = artAboveListing(name, artDiz, text);
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace preview
