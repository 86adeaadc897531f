#include "sys/glob.h"

#include <cstddef>

namespace sys {

namespace {

// Matches one byte against the set that starts at pattern[i] (just after
// "["); sets end after the first "]" that is not the set's first byte. On
// return i is past the set. A set without a closing "]" is taken literally.
bool matchSet(std::string_view pattern, size_t& i, unsigned char c, bool& ok) {
  size_t j = i;
  bool negate = false;
  if (j < pattern.size() && (pattern[j] == '!' || pattern[j] == '^')) {
    negate = true;
    ++j;
  }
  bool found = false;
  bool first = true;
  while (j < pattern.size() && (first || pattern[j] != ']')) {
    first = false;
    unsigned char lo = static_cast<unsigned char>(pattern[j]);
    unsigned char hi = lo;
    if (j + 2 < pattern.size() && pattern[j + 1] == '-' && pattern[j + 2] != ']') {
      hi = static_cast<unsigned char>(pattern[j + 2]);
      j += 2;
    }
    if (lo <= c && c <= hi) found = true;
    ++j;
  }
  if (j >= pattern.size()) {
    ok = false;  // unterminated: caller treats "[" as a literal
    return false;
  }
  ok = true;
  i = j + 1;
  return found != negate;
}

}  // namespace

bool GlobMatch(std::string_view pattern, std::string_view name) {
  size_t p = 0, n = 0;
  size_t starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size()) {
      char pc = pattern[p];
      if (pc == '*') {
        starP = ++p;
        starN = n;
        continue;
      }
      if (pc == '?') {
        ++p;
        ++n;
        continue;
      }
      if (pc == '[') {
        size_t q = p + 1;
        bool ok = false;
        bool hit = matchSet(pattern, q, static_cast<unsigned char>(name[n]), ok);
        if (ok) {
          if (hit) {
            p = q;
            ++n;
            continue;
          }
        } else if (name[n] == '[') {
          ++p;
          ++n;
          continue;
        }
      } else if (pc == name[n]) {
        ++p;
        ++n;
        continue;
      }
    }
    if (starP == std::string_view::npos) return false;
    p = starP;
    n = ++starN;
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace sys
