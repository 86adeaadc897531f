// 16-byte vectors only: GCC for Windows does not keep the stack aligned
// for 32-byte ones.
#include "elebbs/textscan.h"

namespace elebbs {

size_t scanText(const char* p, size_t n, size_t m, unsigned char first, unsigned char last,
                std::vector<uint32_t>& loose, std::vector<uint32_t>& cand) {
  return textscan::Blocks<textscan::V16>(p, n, m, first, last, loose, cand);
}

}  // namespace elebbs
