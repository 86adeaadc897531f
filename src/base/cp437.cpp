/*
 * Converts text between CP437 bytes and UTF-8. Towards UTF-8, kHigh gives the code point of a byte
 * from 0x80 up and AppendUTF8 encodes it; on the way back, DecodeUTF8 yields one code point at a
 * time and the reverse table, derived from kHigh, finds its byte. Wholly ASCII text is the same in
 * both forms, so some functions handle it without decoding. The two length functions mirror the
 * conversions and must change along with them.
 */
#include "base/cp437.h"

#include <unordered_map>

#include "base/text.h"

namespace base {

namespace {

// The upper half of code page 437 as the Unicode consortium maps it.
constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The map is never deleted, so code that runs while static objects are destroyed can still use it.
// As a local static it is also ready for a caller that runs during start-up before kReverseAtStart
// is set.
const std::unordered_map<char32_t, unsigned char>& reverseTable() {
  static const auto* table = [] {
    auto* m = new std::unordered_map<char32_t, unsigned char>();
    for (int i = 0; i < 128; ++i) (*m)[kHigh[i]] = static_cast<unsigned char>(0x80 + i);
    return m;
  }();
  return *table;
}

// Built before main runs, so the table is read-only once the door starts.
[[maybe_unused]] const auto& kReverseAtStart = reverseTable();

}  // namespace

// The mask keeps any i inside the table: 128 reads entry 0.
char32_t CP437High(int i) { return kHigh[i & 0x7F]; }

// The range of c picks the shortest form: U+2591 needs three bytes and becomes E2 96 91.
void AppendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reads s[i] unchecked, so i must be below s.size(). A failure steps past one byte only, so the
// byte after a broken lead is decoded afresh: E2 41 gives U+FFFD and then "A".
char32_t DecodeUTF8(std::string_view s, size_t& i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b0 = byte(i);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t c = 0, min = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return 0xFFFD;
  }
  if (i + static_cast<size_t>(len) > s.size()) {
    ++i;
    return 0xFFFD;
  }
  for (int k = 1; k < len; ++k) {
    unsigned char b = byte(i + static_cast<size_t>(k));
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFD;
    }
    c = (c << 6) | (b & 0x3F);
  }
  // Well-formed lead and continuation bytes can still spell a bad value: E0 80 80 yields 0, below
  // the three-byte minimum of 0x800, and ED A0 80 yields the surrogate U+D800.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<size_t>(len);
  return c;
}

std::string cp437ToString(std::string_view bytes) {
  std::string out;
  appendCP437(out, bytes);
  return out;
}

void appendCP437(std::string& out, std::string_view bytes) {
  // Past this test at least one byte is 0x80 or above, which is what stops the scan for the ASCII
  // prefix below.
  if (base::IsASCII(bytes)) {
    out.append(bytes);
    return;
  }
  size_t ascii = 0;
  while (static_cast<unsigned char>(bytes[ascii]) < 0x80) ++ascii;
  out.append(bytes.substr(0, ascii));
  out.reserve(out.size() + utf8LenOfCP437(bytes.substr(ascii)));
  for (char ch : bytes.substr(ascii)) {
    auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else {
      AppendUTF8(out, kHigh[b - 0x80]);
    }
  }
}

size_t utf8LenOfCP437(std::string_view bytes) {
  // Starts at one per byte and adds only the extra ones: 41 B0 counts 2 + 2 = 4, as B0 becomes a
  // three-byte character.
  size_t n = bytes.size();
  if (base::IsASCII(bytes)) return n;
  for (char ch : bytes) {
    auto b = static_cast<unsigned char>(ch);
    // Every upper-half character lies below U+0800 (two bytes) or below
    // U+10000 (three).
    if (b >= 0x80) n += kHigh[b - 0x80] < 0x800 ? 1 : 2;
  }
  return n;
}

size_t cp437Len(std::string_view s) {
  if (base::IsASCII(s)) return s.size();
  size_t n = 0;
  size_t i = 0;
  while (i < s.size()) {
    if (static_cast<unsigned char>(s[i]) < 0x80) {
      ++i;
    } else {
      DecodeUTF8(s, i);
    }
    ++n;
  }
  return n;
}

std::string stringToCP437(std::string_view text) {
  const auto& rev = reverseTable();
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t c = DecodeUTF8(text, i);
    if (c < 0x80) {
      out += static_cast<char>(c);
      continue;
    }
    auto it = rev.find(c);
    // U+FFFD has no entry in the table, so an invalid byte comes out as "?" without a test of its
    // own.
    out += it == rev.end() ? '?' : static_cast<char>(it->second);
  }
  return out;
}

}  // namespace base
