// Small text helpers shared by every package: white-space trimming in the
// Unicode sense, ASCII case, decimal parsing with clamping, and splitting a
// file into lines with the BBS tools' line-length bound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace base {

// Unicode white space: tab, LF, VT, FF, CR, space, U+0085, U+00A0 and the
// space, line and paragraph separators.
bool IsSpace(char32_t c);
// s without leading and trailing Unicode white space (s is UTF-8).
std::string_view TrimSpace(std::string_view s);

// Every byte below 0x80. Written to be vectorised: the door asks this of
// every name and description it searches.
inline bool IsASCII(std::string_view s) {
  unsigned char any = 0;
  for (char c : s) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

std::string ToLowerASCII(std::string_view s);
std::string ToUpperASCII(std::string_view s);
// Unicode case mapping of UTF-8 text (invalid bytes pass through as U+FFFD).
std::string ToUpper(std::string_view s);
std::string ToLower(std::string_view s);
// The Unicode (simple) lower case of one character: ToLower maps each
// character of a text through it.
char32_t LowerRune(char32_t c);
// Unicode simple case folding of one character: the one rule by which the
// keyword search, the wildcard glob and name orders ignore letter case. It
// maps one character to one, so a place in folded text is a place in the
// text.
char32_t FoldRune(char32_t c);
// Unicode simple case folding; equal results mean equal ignoring case.
std::string Fold(std::string_view s);
// Fold(s) appended to out, for callers folding many names into one buffer.
void AppendFold(std::string& out, std::string_view s);
bool EqualFold(std::string_view a, std::string_view b);
// A decimal integer with an optional sign. Empty or non-numeric text gives
// 0; a value outside the 32-bit range gives the nearest limit.
int32_t ParseInt32Clamped(std::string_view s);
// An unsigned decimal of up to 64 bits (no sign); non-numeric text gives 0,
// an overflow the largest value.
uint64_t ParseUint64Clamped(std::string_view s);
// A decimal integer with optional sign; false when s is not one or does not
// fit in 64 bits.
bool ParseInt64(std::string_view s, int64_t& out);

// Splits data into lines at LF and drops the CRs that end each line; a last
// line without LF counts. A line together with its line end may take at
// most maxLine bytes; a longer one fails with "line too long", and lines()
// then holds the lines before it.
struct Lines {
  std::vector<std::string> lines;
  bool tooLong = false;
};
Lines SplitLines(std::string_view data, size_t maxLine = 65536);
const base::Error& ErrLineTooLong();

}  // namespace base
