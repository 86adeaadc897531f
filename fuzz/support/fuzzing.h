// What the fuzz targets share: the input layout of the targets that need
// several files from one input, and a check that stops the run (under the
// fuzzer and in the corpus replay alike) when a reader breaks a promise.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzzing {

// Separates the files of one input. Long and unlikely, so a file rarely
// holds it by chance; the fuzzer learns it from the starting inputs.
inline constexpr std::string_view kSplit = "\n=brovex-file=\n";

// Exactly n parts: missing ones are empty, and the last part keeps any
// further separators.
inline std::vector<std::string_view> Split(std::string_view data, size_t n) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < n) {
    size_t at = data.find(kSplit);
    if (at == std::string_view::npos) break;
    parts.push_back(data.substr(0, at));
    data.remove_prefix(at + kSplit.size());
  }
  parts.push_back(data);
  parts.resize(n);
  return parts;
}

inline std::string Join(const std::vector<std::string>& parts) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += kSplit;
    out += parts[i];
  }
  return out;
}

// A little-endian 16-bit number from the front of s, consumed.
inline uint16_t TakeU16(std::string_view& s) {
  uint16_t v = 0;
  for (int i = 0; i < 2 && !s.empty(); ++i) {
    v = static_cast<uint16_t>(v | static_cast<unsigned char>(s[0]) << (8 * i));
    s.remove_prefix(1);
  }
  return v;
}

[[noreturn]] inline void CheckFailed(const char* cond, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, cond);
  std::abort();
}

}  // namespace fuzzing

#define FUZZ_CHECK(cond) ((cond) ? (void)0 : ::fuzzing::CheckFailed(#cond, __FILE__, __LINE__))

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
