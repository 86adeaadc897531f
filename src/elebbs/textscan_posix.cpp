#include "elebbs/textscan.h"

#include <algorithm>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace elebbs {

#if defined(__x86_64__) || defined(__i386__)
namespace {

// Appends base + the place of each set bit of bits, lowest first.
inline void places(uint64_t bits, size_t base, std::vector<uint32_t>& out) {
  for (; bits != 0; bits &= bits - 1)
    out.push_back(static_cast<uint32_t>(base + static_cast<size_t>(__builtin_ctzll(bits))));
}

// Processors since 2013 have 32-byte vectors; text files are the bulk of
// what a search reads, so the wider scan is chosen where it runs. Written
// with the processor's own operations rather than the portable vectors:
// a comparison's result comes out as one bit per byte, where the portable
// form goes through memory lane by lane, several times slower.
__attribute__((target("avx2"))) size_t scanAVX2(const char* p, size_t n, size_t m,
                                                unsigned char first, unsigned char last,
                                                std::vector<uint32_t>& loose,
                                                std::vector<uint32_t>& cand) {
  const __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
  const __m256i caseBit = _mm256_set1_epi8(0x20);
  const __m256i vFirst = _mm256_set1_epi8(static_cast<char>(first));
  const __m256i vLast = _mm256_set1_epi8(static_cast<char>(last));
  const size_t reach = std::max<size_t>(m, 2);
  size_t i = 0;
  for (; i + 64 + reach <= n; i += 64) {
    // The CRs not followed by an LF, and the first/last matches, of the
    // 64 bytes at i, as bits.
    uint64_t l = 0, c = 0;
    for (size_t h = 0; h < 2; ++h) {
      const char* at = p + i + 32 * h;
      const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
      const __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
      const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + m - 1));
      const __m256i crs = _mm256_andnot_si256(_mm256_cmpeq_epi8(after, lf), _mm256_cmpeq_epi8(a, cr));
      const __m256i ends = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(a, caseBit), vFirst),
                                            _mm256_cmpeq_epi8(_mm256_or_si256(b, caseBit), vLast));
      l |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(crs))} << (32 * h);
      c |= uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(ends))} << (32 * h);
    }
    if ((l | c) == 0) continue;
    places(l, i, loose);
    places(c, i, cand);
  }
  return i;
}

}  // namespace
#endif

size_t scanText(const char* p, size_t n, size_t m, unsigned char first, unsigned char last,
                std::vector<uint32_t>& loose, std::vector<uint32_t>& cand) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) return scanAVX2(p, n, m, first, last, loose, cand);
#endif
  (void)p, (void)n, (void)m, (void)first, (void)last, (void)loose, (void)cand;
  return 0;
}

}  // namespace elebbs
