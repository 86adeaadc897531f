/*
 * Case-maps, folds and trims UTF-8 text, reads decimal numbers and cuts a buffer into lines. Case
 * mapping has a byte-by-byte path for pure ASCII; other text runs through mapRunes, which decodes,
 * maps and encodes one character at a time. The folding functions share one rule, so their results
 * can be compared with each other. The number parsers either refuse bad input or turn it into 0 or
 * a limit.
 */
#include "base/text.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace base {

namespace {

// i must be below s.size(). Bytes that utf8proc rejects give U+FFFD and move i by just one, so a
// loop over damaged text still ends and resumes at the next byte.
char32_t decode(std::string_view s, size_t& i) {
  utf8proc_int32_t c = 0;
  auto n = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(s.data() + i),
                            static_cast<utf8proc_ssize_t>(s.size() - i), &c);
  if (n < 1) {
    ++i;
    return 0xFFFD;
  }
  i += static_cast<size_t>(n);
  return static_cast<char32_t>(c);
}

void encode(std::string& out, char32_t c) {
  utf8proc_uint8_t buf[4];
  auto n = utf8proc_encode_char(static_cast<utf8proc_int32_t>(c), buf);
  out.append(reinterpret_cast<const char*>(buf), static_cast<size_t>(n));
}

// Most BBS text is ASCII, where every case mapping is the ASCII one; the
// Unicode tables are consulted only for the rest.
bool isASCII(std::string_view s) { return IsASCII(s); }

template <typename F>
std::string mapRunes(std::string_view s, F f) {
  std::string out;
  // A first guess only: the result can grow, as one invalid byte becomes the three bytes of
  // U+FFFD.
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) encode(out, f(decode(s, i)));
  return out;
}

}  // namespace

bool IsSpace(char32_t c) {
  switch (c) {
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r':
    case ' ':
    case 0x85:
    case 0xA0:
      return true;
  }
  // The switch has named the white space below U+0100, so the rest of Latin-1 skips the category
  // lookup.
  if (c < 0x100) return false;
  auto cat = utf8proc_category(static_cast<utf8proc_int32_t>(c));
  return cat == UTF8PROC_CATEGORY_ZS || cat == UTF8PROC_CATEGORY_ZL || cat == UTF8PROC_CATEGORY_ZP;
}

std::string_view TrimSpace(std::string_view s) {
  // An ASCII byte is a whole character, so the common case needs no
  // decoding.
  auto asciiSpace = [](unsigned char b) { return b == ' ' || (b >= '\t' && b <= '\r'); };
  // Most names and descriptions begin and end with a visible ASCII
  // character.
  auto visible = [](char c) { return c > ' ' && c < 0x7F; };
  if (s.empty() || (visible(s.front()) && visible(s.back()))) return s;
  size_t start = 0;
  while (start < s.size()) {
    auto b = static_cast<unsigned char>(s[start]);
    if (b < 0x80) {
      if (!asciiSpace(b)) break;
      ++start;
      continue;
    }
    size_t i = start;
    // decode moves i, not start, so a visible character stays in the result; U+00A0 (C2 A0) moves
    // start by two.
    if (!IsSpace(decode(s, i))) break;
    start = i;
  }
  size_t end = s.size();
  while (end > start) {
    auto last = static_cast<unsigned char>(s[end - 1]);
    if (last < 0x80) {
      if (!asciiSpace(last)) break;
      --end;
      continue;
    }
    // Step back to the start of the last character.
    size_t b = end - 1;
    while (b > start && (static_cast<unsigned char>(s[b]) & 0xC0) == 0x80 && end - b < 4) --b;
    size_t i = b;
    char32_t c = decode(s, i);
    // The character must end exactly at end. In "x" C2 A0 A0 the step back lands on C2, decoding
    // stops at 3 instead of 4, and the stray byte is kept.
    if (i != end || !IsSpace(c)) break;
    end = b;
  }
  return s.substr(start, end - start);
}

std::string ToLowerASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    // Bytes from 0x80 up do not match, so UTF-8 sequences come through whole.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string ToUpperASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string ToUpper(std::string_view s) {
  if (isASCII(s)) return ToUpperASCII(s);
  return mapRunes(s, [](char32_t c) {
    return static_cast<char32_t>(utf8proc_toupper(static_cast<utf8proc_int32_t>(c)));
  });
}

char32_t LowerRune(char32_t c) {
  return static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c)));
}

std::string ToLower(std::string_view s) {
  if (isASCII(s)) return ToLowerASCII(s);
  return mapRunes(s, LowerRune);
}

char32_t FoldRune(char32_t c) {
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  // Simple case folding maps every member of a case orbit to one
  // representative; lower-casing the upper case gets there for all but a
  // handful of letters, which utf8proc's own tables settle.
  auto u = utf8proc_toupper(static_cast<utf8proc_int32_t>(c));
  // Final sigma U+03C2 goes up to U+03A3 and down to U+03C3, the same result as for the ordinary
  // small sigma.
  return static_cast<char32_t>(utf8proc_tolower(u));
}

std::string Fold(std::string_view s) {
  if (isASCII(s)) return ToLowerASCII(s);
  return mapRunes(s, FoldRune);
}

void AppendFold(std::string& out, std::string_view s) {
  // Folding other text can change its byte length, so it cannot be written in place. s must not
  // point into out, whose buffer may move as it grows.
  if (!isASCII(s)) {
    out += Fold(s);
    return;
  }
  // Sized once and written in place: a directory of tens of thousands of
  // names is folded name by name.
  const size_t at = out.size();
  out.resize(at + s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    out[at + i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
}

bool EqualFold(std::string_view a, std::string_view b) { return Fold(a) == Fold(b); }

bool ParseInt64(std::string_view s, int64_t& out) {
  bool neg = false;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == s.size()) return false;
  uint64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    uint64_t d = static_cast<uint64_t>(s[i] - '0');
    // Tests v * 10 + d against the 64-bit maximum before computing it, since unsigned arithmetic
    // would wrap silently.
    if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) return false;
    v = v * 10 + d;
  }
  // The negative side reaches one further: -9223372036854775808 is accepted, the same digits
  // without the sign are not. out is untouched on failure.
  uint64_t limit = neg ? uint64_t{1} << 63 : (uint64_t{1} << 63) - 1;
  if (v > limit) return false;
  out = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
  return true;
}

int32_t ParseInt32Clamped(std::string_view s) {
  bool neg = false;
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (i == s.size()) return 0;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    // Past 2^40 the value is beyond both 32-bit limits, so it stops growing and cannot overflow.
    // Later characters are still checked: 99999999999999x gives 0, not the limit.
    if (v < (int64_t{1} << 40)) v = v * 10 + (s[i] - '0');
  }
  if (neg) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

uint64_t ParseUint64Clamped(std::string_view s) {
  if (s.empty()) return 0;
  uint64_t v = 0;
  bool over = false;
  for (char c : s) {
    if (c < '0' || c > '9') return 0;
    uint64_t d = static_cast<uint64_t>(c - '0');
    // Once set, over stays set and v is frozen, but the loop goes on because a later non-digit
    // must still give 0.
    if (v > (std::numeric_limits<uint64_t>::max() - d) / 10) over = true;
    if (!over) v = v * 10 + d;
  }
  return over ? std::numeric_limits<uint64_t>::max() : v;
}

Lines SplitLines(std::string_view data, size_t maxLine) {
  Lines out;
  size_t pos = 0;
  while (pos < data.size()) {
    size_t nl = data.find('\n', pos);
    // The line end counts towards the bound: with maxLine 65536, 65535 bytes and an LF pass, one
    // byte more fails.
    size_t withEnd = (nl == std::string_view::npos ? data.size() : nl + 1) - pos;
    if (withEnd > maxLine) {
      out.tooLong = true;
      return out;
    }
    std::string_view line =
        data.substr(pos, nl == std::string_view::npos ? data.size() - pos : nl - pos);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.lines.emplace_back(line);
    // Data that ends in LF leaves through the loop condition instead, so "a" LF gives one line and
    // no empty one after it.
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return out;
}

const base::Error& ErrLineTooLong() {
  static const base::Error e = base::NewError("line too long");
  return e;
}

}  // namespace base
