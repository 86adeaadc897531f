/*
 * Turns a CellFile into one byte string and back. EncodeCells writes the magic, a header line, a
 * title line and then two bytes per cell. DecodeCells reads them in the same order, with one
 * position moving through the bytes as each header field is taken. It refuses a bad header, size
 * or title before making room for a single cell, so a failure yields no partial picture.
 */
#include "preview/cellfile.h"

#include <charconv>

namespace preview {

namespace {

// With ice, bit 7 carries the background's bright half: fg 15 on bg 9 gives 0x1F, then 0x9F.
// Without ice it carries blink, and a background of 8 or more keeps only its low three bits.
uint8_t attribute(const Cell& c, bool ice) {
  auto a = static_cast<uint8_t>((c.fg & 15) | ((c.bg & 7) << 4));
  if (ice ? c.bg >= 8 : c.blink) a |= 0x80;
  return a;
}

// The next field up to sep; moves at past it. Empty when sep never comes.
std::string_view field(std::string_view b, size_t& at, char sep) {
  size_t end = b.find(sep, at);
  // at stays where it was, and the empty field then fails number or flag in the caller.
  if (end == std::string_view::npos) return {};
  std::string_view f = b.substr(at, end - at);
  at = end + 1;
  return f;
}

// A decimal number of at most 7 digits, nothing else.
bool number(std::string_view s, int& n) {
  if (s.empty() || s.size() > 7) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return std::from_chars(s.data(), s.data() + s.size(), n).ec == std::errc{};
}

bool flag(std::string_view s, bool& b) {
  if (s != "0" && s != "1") return false;
  b = s == "1";
  return true;
}

}  // namespace

std::string EncodeCells(const CellFile& f) {
  std::string out(kCellsMagic);
  out += f.picture ? "picture " : "art ";
  out += std::to_string(f.cells.width) + " " + std::to_string(f.cells.height) + " ";
  out += f.iceColours ? "1 " : "0 ";
  out += f.cut ? "1\n" : "0\n";
  // Control bytes become spaces, since a newline here would end the title early and DecodeCells
  // refuses the others.
  for (char c : f.title.substr(0, kMaxTitle)) {
    out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
  }
  out += '\n';
  out.reserve(out.size() + f.cells.cells.size() * 2);
  for (const Cell& c : f.cells.cells) {
    out += static_cast<char>(c.ch);
    out += static_cast<char>(attribute(c, f.iceColours));
  }
  return out;
}

base::Result<CellFile> DecodeCells(std::string_view b) {
  if (!IsCellFile(b)) return base::Fail("not a cell file");
  size_t at = kCellsMagic.size();
  CellFile f;
  std::string_view kind = field(b, at, ' ');
  int width = 0, height = 0;
  // The order of these tests is the order of the fields: each call to field moves at on to the
  // next.
  if ((kind != "art" && kind != "picture") || !number(field(b, at, ' '), width) ||
      !number(field(b, at, ' '), height) || !flag(field(b, at, ' '), f.iceColours) ||
      !flag(field(b, at, '\n'), f.cut)) {
    return base::Fail("bad cell file header");
  }
  f.picture = kind == "picture";
  if (width < 1 || width > kMaxCellCols || height < 1) return base::Fail("bad cell file size");
  size_t titleEnd = b.find('\n', at);
  if (titleEnd == std::string_view::npos || titleEnd - at > kMaxTitle) {
    return base::Fail("bad cell file title");
  }
  f.title = std::string(b.substr(at, titleEnd - at));
  for (char c : f.title) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return base::Fail("bad cell file title");
  }
  at = titleEnd + 1;
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  // Checked by division: a height near the limit times a width must not
  // wrap around to a small number.
  if ((b.size() - at) / 2 != count || (b.size() - at) % 2 != 0 ||
      count / static_cast<size_t>(width) != static_cast<size_t>(height)) {
    return base::Fail("bad cell file size");
  }
  f.cells.width = width;
  f.cells.height = height;
  // count has been matched against the bytes really present, so a false header cannot ask for more
  // cells than were sent.
  f.cells.cells.resize(count);
  for (size_t i = 0; i < count; ++i) {
    auto a = static_cast<uint8_t>(b[at + 2 * i + 1]);
    Cell& c = f.cells.cells[i];
    c.ch = static_cast<uint8_t>(b[at + 2 * i]);
    c.fg = a & 15;
    c.bg = (a >> 4) & 7;
    // The reverse of attribute: 0x9F is fg 15 on bg 1, which becomes bg 9 with ice and otherwise
    // stays 1 and blinks.
    if (a & 0x80) {
      if (f.iceColours) {
        c.bg = static_cast<uint8_t>(c.bg + 8);
      } else {
        c.blink = true;
      }
    }
  }
  return f;
}

}  // namespace preview
