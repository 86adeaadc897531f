// The first pass of a keyword search over an area's text file: the places
// worth a closer look, found a vector of bytes at a time. The platform files
// choose the vector width the processor runs best.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace elebbs {

// Appends to loose the places of the CRs in p[0..n) not followed by an LF,
// and to cand the places where the byte, and the byte m - 1 further on,
// with the case bit (0x20) set are first and last; both in order. Returns
// where it stopped: the caller looks at the bytes from there on one by one.
size_t scanText(const char* p, size_t n, size_t m, unsigned char first, unsigned char last,
                std::vector<uint32_t>& loose, std::vector<uint32_t>& cand);

namespace textscan {

typedef unsigned char V16 __attribute__((vector_size(16)));

// scanText with vectors of type V, two per round with one test for both
// (most rounds end there).
template <typename V>
[[gnu::always_inline]] inline size_t Blocks(const char* p, size_t n, size_t m, unsigned char first,
                                            unsigned char last, std::vector<uint32_t>& loose,
                                            std::vector<uint32_t>& cand) {
  constexpr size_t W = sizeof(V);
  constexpr size_t kWords = W / 8;
  const V none = {};
  const V caseBit = none + 0x20, cr = none + '\r', lf = none + '\n';
  const V vFirst = none + first, vLast = none + last;
  // The set lanes of a comparison's result (lanes are all ones or all
  // zeros), in order.
  auto lanes = [](const V& mask, size_t base, std::vector<uint32_t>& out) {
    uint64_t word[kWords];
    std::memcpy(word, &mask, W);
    for (size_t h = 0; h < kWords; ++h) {
      for (uint64_t bits = word[h]; bits != 0;) {
        const auto lane = static_cast<size_t>(__builtin_ctzll(bits)) / 8;
        out.push_back(static_cast<uint32_t>(base + 8 * h + lane));
        bits &= ~(uint64_t{0xFF} << (8 * lane));
      }
    }
  };
  auto block = [&](size_t at, V& l, V& c) {
    V a, b, after;
    std::memcpy(&a, p + at, W);
    std::memcpy(&b, p + at + m - 1, W);
    std::memcpy(&after, p + at + 1, W);
    l = (a == cr) & (after != lf);
    c = ((a | caseBit) == vFirst) & ((b | caseBit) == vLast);
  };
  const size_t reach = std::max<size_t>(m, 2);
  size_t i = 0;
  for (; i + 2 * W + reach <= n; i += 2 * W) {
    V l0, c0, l1, c1;
    block(i, l0, c0);
    block(i + W, l1, c1);
    const V any = l0 | c0 | l1 | c1;
    uint64_t word[kWords];
    std::memcpy(word, &any, W);
    uint64_t all = 0;
    for (size_t h = 0; h < kWords; ++h) all |= word[h];
    if (all == 0) continue;
    lanes(l0, i, loose);
    lanes(c0, i, cand);
    lanes(l1, i + W, loose);
    lanes(c1, i + W, cand);
  }
  return i;
}

}  // namespace textscan
}  // namespace elebbs
