#include "base/clean.h"

#include "base/cp437.h"

namespace base {

namespace {

bool isFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }

// Where the escape sequence that starts with the ESC at text[i] ends (one
// past it), or npos when the ESC starts none and stands alone. A sequence
// cut off by the end of the text runs to the end: the part that is there
// is dropped whole.
size_t escapeEnd(std::string_view text, size_t i) {
  constexpr size_t npos = std::string_view::npos;
  if (i + 1 >= text.size()) return npos;
  auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char b = at(i + 1);
  if (b == '[') {
    // Parameters and intermediates run up to a final byte in 0x40-0x7E.
    size_t j = i + 2;
    while (j < text.size() && at(j) >= 0x20 && at(j) <= 0x3F) ++j;
    if (j < text.size() && isFinal(at(j))) return j + 1;
    return j < text.size() ? j : text.size();
  }
  if (b == ']' || b == 'P' || b == 'X' || b == '^' || b == '_') {
    // A string: a title, a device control; it ends at BEL or ESC "\".
    for (size_t j = i + 2; j < text.size(); ++j) {
      if (at(j) == 0x07) return j + 1;
      if (at(j) == 0x1B) return j + 1 < text.size() && text[j + 1] == '\\' ? j + 2 : j;
    }
    return text.size();
  }
  // A character-set choice: ESC, one intermediate, one final byte.
  if (b >= 0x28 && b <= 0x2F && i + 2 < text.size() && at(i + 2) >= 0x30 && at(i + 2) <= 0x7E) {
    return i + 3;
  }
  // ESC c (reset), ESC 7 and 8, ESC M, ESC = and the like.
  if (b >= 0x30 && b <= 0x7E) return i + 2;
  return npos;
}

std::string decodeCP437(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      base::AppendUTF8(out, base::CP437High(b - 0x80));
    }
  }
  return out;
}

}  // namespace

std::string cleanText(std::string_view text, bool keepLF) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\x1b') {
      if (size_t end = escapeEnd(text, i); end != std::string_view::npos) {
        i = end - 1;
        continue;
      }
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

bool readsAsUTF8(std::string_view output) {
  for (size_t i = 0; i < output.size();) {
    if (static_cast<unsigned char>(output[i]) < 0x80) {
      ++i;
      continue;
    }
    size_t start = i;
    // A valid U+FFFD takes three bytes; an invalid byte gives it in one.
    if (base::DecodeUTF8(output, i) == 0xFFFD && i == start + 1) return false;
  }
  return true;
}

std::string cleanOutputLine(std::string_view bytes, bool utf8) {
  std::string text = utf8 ? std::string(bytes) : decodeCP437(bytes);
  std::string out;
  out.reserve(text.size());
  size_t col = 0;
  for (size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == '\x1b') {
      if (size_t end = escapeEnd(text, i); end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    auto b = static_cast<unsigned char>(c);
    if (c == '\t') {
      size_t to = (col / 8 + 1) * 8;
      out.append(to - col, ' ');
      col = to;
      ++i;
      continue;
    }
    if (b < 0x20 || b == 0x7F) {
      out += ' ';
      ++col;
      ++i;
      continue;
    }
    size_t start = i;
    char32_t cp = base::DecodeUTF8(text, i);
    if (cp >= 0x80 && cp <= 0x9F) {
      out += ' ';
    } else if (cp == 0xFFFD && i == start + 1) {
      base::AppendUTF8(out, cp);
    } else {
      out.append(text, start, i - start);
    }
    ++col;
  }
  return out;
}

}  // namespace base
