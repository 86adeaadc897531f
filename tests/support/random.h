// The one random generator of the tests, tools and benchmarks: the same
// starting value gives the same numbers on every platform and compiler
// (the standard library's distributions do not promise that), so a failing
// run of a randomised test, or a benchmark's data, can be had again.
#pragma once

#include <cstddef>
#include <cstdint>

namespace testsupport {

// SplitMix64: small, fast and good enough for test data.
class Rand {
 public:
  explicit Rand(uint64_t start) : s_(start) {}
  uint64_t Next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 to n-1; n must be above 0. The bias of the modulo is far below what
  // test data can show.
  uint64_t Below(uint64_t n) { return Next() % n; }
  // An index into something of n elements; n must be above 0.
  size_t Index(size_t n) { return static_cast<size_t>(Below(n)); }
  // lo to hi, both included; hi below lo gives lo.
  int64_t Between(int64_t lo, int64_t hi) {
    if (hi <= lo) return lo;
    return lo + static_cast<int64_t>(Below(static_cast<uint64_t>(hi - lo) + 1));
  }
  // A narrower Between for the common case of small ranges.
  int Int(int lo, int hi) { return static_cast<int>(Between(lo, hi)); }

 private:
  uint64_t s_;
};

}  // namespace testsupport
