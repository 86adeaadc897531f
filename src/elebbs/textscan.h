// The first pass of a keyword search over an area's text file: the places
// worth a closer look. Kept as processor-specific code because it measured
// worth it: with it a keyword search over every area took well under half
// the time it took through the standard library's searchers (a lower-cased
// copy and std::boyer_moore_horspool_searcher, plus memchr for the CRs).
// tests/textscan_test.cpp holds it to a byte-by-byte reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace elebbs {

// Appends to loose the places of the CRs in p[0..n) not followed by an LF,
// and to cand the places where the byte, and the byte m - 1 further on,
// with the case bit (0x20) set are first and last; both in order. Returns
// where it stopped, which is 0 where the processor has no fast way: the
// caller looks at the bytes from there on one by one.
size_t scanText(const char* p, size_t n, size_t m, unsigned char first, unsigned char last,
                std::vector<uint32_t>& loose, std::vector<uint32_t>& cand);

}  // namespace elebbs
