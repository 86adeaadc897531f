#include "elebbs/textscan.h"

namespace elebbs {

#if defined(__x86_64__) || defined(__i386__)
// Processors since 2013 have 32-byte vectors; text files are the bulk of
// what a search reads, so the wider scan is chosen where it runs.
__attribute__((target("avx2"))) static size_t scanAVX2(const char* p, size_t n, size_t m,
                                                       unsigned char first, unsigned char last,
                                                       std::vector<uint32_t>& loose,
                                                       std::vector<uint32_t>& cand) {
  return textscan::Blocks<textscan::V32>(p, n, m, first, last, loose, cand);
}
#endif

size_t scanText(const char* p, size_t n, size_t m, unsigned char first, unsigned char last,
                std::vector<uint32_t>& loose, std::vector<uint32_t>& cand) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return scanAVX2(p, n, m, first, last, loose, cand);
#endif
  return textscan::Blocks<textscan::V16>(p, n, m, first, last, loose, cand);
}

}  // namespace elebbs
