/*
 * Turns sizes, counts and descriptions into display text, with no state shared between calls;
 * wrapping cuts CP437 bytes and converts each finished piece back.
 */
#include "elebbs/format.h"

#include <charconv>

#include "elebbs/codec.h"
#include "base/cp437.h"

namespace elebbs {

namespace {

// to_chars rounds correctly on every platform; the C runtime's printf on
// Windows does not always.
std::string fixed(double v, int decimals, std::string_view unit) {
  char buf[64];
  // The largest uint64_t in GB is 17179869184.00, 14 characters, so buf holds any size passed
  // here.
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string out(buf, r.ptr);
  out += ' ';
  out += unit;
  return out;
}

}  // namespace

std::string FormatSize(uint64_t n) {
  constexpr uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
  if (n >= kGB) return fixed(static_cast<double>(n) / static_cast<double>(kGB), 2, "GB");
  if (n >= 10 * kMB) return fixed(static_cast<double>(n) / static_cast<double>(kMB), 0, "MB");
  if (n >= kMB) return fixed(static_cast<double>(n) / static_cast<double>(kMB), 1, "MB");
  // Integer division drops the remainder: 2047 gives "1 KB".
  if (n >= kKB) return std::to_string(n / kKB) + " KB";
  return std::to_string(n) + " bytes";
}

std::string FormatComma(uint32_t n) {
  std::string digits = std::to_string(n);
  if (digits.size() < 4) return digits;
  size_t first = digits.size() % 3;
  // Without this, 123456 would start with an empty group and a comma.
  if (first == 0) first = 3;
  std::string out = digits.substr(0, first);
  for (size_t i = first; i < digits.size(); i += 3) {
    out += ',';
    out.append(digits, i, 3);
  }
  return out;
}

std::vector<std::string> WrapText(std::string_view text, int width) {
  // A width of at least 1 makes each cut remove a byte, so the inner loop ends.
  if (width < 1) width = 1;
  const size_t w = static_cast<size_t>(width);
  const std::string all = base::stringToCP437(text);
  std::string_view b = all;
  std::vector<std::string> out;
  while (!b.empty()) {
    std::string_view line;
    const size_t lf = b.find('\n');
    if (lf == std::string_view::npos) {
      line = b;
      b = {};
    } else {
      line = b.substr(0, lf);
      b.remove_prefix(lf + 1);
    }
    while (line.size() > w) {
      // Break at the rightmost space that still leaves the line at least a
      // third full; a longer word is cut at the width.
      size_t cut = w;
      // line[w] exists because the line is longer than w; a space there allows a full-width piece.
      // At width 80, p runs from 80 down to 27.
      for (size_t p = w; p >= w / 3 + 1; --p) {
        if (line[p] == ' ') {
          cut = p;
          break;
        }
      }
      out.push_back(base::cp437ToString(line.substr(0, cut)));
      line.remove_prefix(cut);
      // Only the space at the break goes; further ones start the next piece.
      if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
    // An empty line is kept as "", but a final LF adds none.
    out.push_back(base::cp437ToString(line));
  }
  return out;
}

}  // namespace elebbs
