#include "ui/clean.h"

namespace ui {

std::string cleanText(std::string_view text, bool keepLF) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
      // Parameters and intermediates run up to a final byte in 0x40-0x7E;
      // an unfinished sequence at the end is dropped whole.
      size_t j = i + 2;
      while (j < text.size() && static_cast<unsigned char>(text[j]) >= 0x20 &&
             static_cast<unsigned char>(text[j]) <= 0x3F) {
        ++j;
      }
      i = j < text.size() && static_cast<unsigned char>(text[j]) >= 0x40 &&
                  static_cast<unsigned char>(text[j]) <= 0x7E
              ? j
              : j - 1;
      continue;
    }
    auto b = static_cast<unsigned char>(c);
    if (c == '\n' && keepLF) {
      out += c;
    } else if (b < 0x20 || b == 0x7F) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace ui
