#include "preview/look.h"

#include <cstdio>

#include "preview/preview.h"
#include "sys/fs.h"

namespace preview {

namespace {

std::string hex(std::string_view s) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(s.size() * 2);
  for (char c : s) {
    auto b = static_cast<unsigned char>(c);
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

int nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool unhex(std::string_view s, std::string& out) {
  if (s.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    int hi = nibble(s[i]), lo = nibble(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
  }
  return true;
}

}  // namespace

std::vector<std::string> LookArgs(std::string_view path, std::string_view name,
                                  std::string_view date) {
  return {std::string(kLookMode), hex(path), hex(name), hex(date)};
}

int LookMain(const std::vector<std::string>& args) {
  std::string path, name, date;
  if (args.size() != 5 || !unhex(args[2], path) || !unhex(args[3], name) || !unhex(args[4], date)) {
    std::fputs("brovex: the look was started wrongly\n", stdout);
    return 2;
  }
  std::string text;
  auto info = sys::Stat(path);
  if (!info || info->isDir) {
    text = Shown(name, false) + ": cannot be read\n";
  } else {
    FileSource src(path, info->size);
    Limits limits;
    // Room under the door's bound on a viewer's output for the lines
    // around the text.
    limits.maxText = sys::kMaxCaptured - (64 << 10);
    text = Describe({.name = name, .date = date}, src, limits);
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace preview
