#include "base/display.h"

#include <charconv>

#include "base/cp437.h"

namespace base {

namespace {

// to_chars rounds correctly on every platform; the C runtime's printf on
// Windows does not always.
std::string fixed(double v, int decimals, std::string_view unit) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string out(buf, r.ptr);
  out += ' ';
  out += unit;
  return out;
}

}  // namespace

// A character is a byte once the text is CP437, so the byte count of the
// conversion is the width.
size_t Width(std::string_view utf8) { return cp437Len(utf8); }

std::string PadTo(std::string_view utf8, int width) {
  size_t i = 0;
  int count = 0;
  while (i < utf8.size() && count < width) {
    DecodeUTF8(utf8, i);
    ++count;
  }
  std::string out(utf8.substr(0, i));
  if (count < width) out.append(static_cast<size_t>(width - count), ' ');
  return out;
}

std::string truncateCP437(std::string_view bytes, int width, char mark) {
  if (width < 1) return {};
  auto w = static_cast<size_t>(width);
  if (bytes.size() > w) {
    std::string out(bytes.substr(0, w));
    out.back() = mark;
    return out;
  }
  std::string out(bytes);
  out.resize(w, ' ');
  return out;
}

std::string PadCP437(std::string_view text, int width) {
  return truncateCP437(stringToCP437(text), width, '.');
}

std::string PadName(std::string_view text, int width) {
  return truncateCP437(stringToCP437(text), width, '>');
}

std::string Thousands(uint64_t n) {
  std::string digits = std::to_string(n);
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
    digits.insert(static_cast<size_t>(at), ",");
  }
  return digits;
}

std::string FormatSize(uint64_t n) {
  constexpr uint64_t kKB = 1024, kMB = kKB * 1024, kGB = kMB * 1024;
  if (n >= kGB) return fixed(static_cast<double>(n) / static_cast<double>(kGB), 2, "GB");
  if (n >= 10 * kMB) return fixed(static_cast<double>(n) / static_cast<double>(kMB), 0, "MB");
  if (n >= kMB) return fixed(static_cast<double>(n) / static_cast<double>(kMB), 1, "MB");
  if (n >= kKB) return std::to_string(n / kKB) + " KB";
  return std::to_string(n) + " bytes";
}

std::vector<std::string> WrapText(std::string_view text, int width) {
  if (width < 1) width = 1;
  const size_t w = static_cast<size_t>(width);
  const std::string all = stringToCP437(text);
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
      for (size_t p = w; p >= w / 3 + 1; --p) {
        if (line[p] == ' ') {
          cut = p;
          break;
        }
      }
      out.push_back(cp437ToString(line.substr(0, cut)));
      line.remove_prefix(cut);
      if (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    }
    out.push_back(cp437ToString(line));
  }
  return out;
}

}  // namespace base
