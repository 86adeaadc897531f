#include "comm/consoletext.h"

#include "base/text.h"
#include "base/cp437.h"

namespace comm {

namespace {

// The length a UTF-8 lead byte announces; 0 for a byte that cannot lead.
size_t seqLen(unsigned char b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

}  // namespace

void UTF8Input::Feed(std::string_view in, std::string& out) {
  tail_.append(in);
  // Hold back a last character that has not arrived whole yet; everything
  // before it is complete (or invalid, which the conversion marks "?").
  size_t cut = tail_.size();
  for (size_t back = 1; back <= 3 && back <= tail_.size(); ++back) {
    size_t i = tail_.size() - back;
    auto b = static_cast<unsigned char>(tail_[i]);
    if ((b & 0xC0) == 0x80) continue;
    size_t want = seqLen(b);
    if (want > back) cut = i;
    break;
  }
  out += base::stringToCP437(std::string_view(tail_).substr(0, cut));
  tail_.erase(0, cut);
}

size_t cp437PrefixFor(std::string_view src, size_t n) {
  size_t used = 0;
  for (size_t i = 0; i < src.size(); ++i) {
    used += base::cp437ToString(src.substr(i, 1)).size();
    if (used > n) return i;
  }
  return src.size();
}

bool localeIsUTF8(std::string_view name) {
  std::string s = base::ToLowerASCII(name);
  return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
}

}  // namespace comm
