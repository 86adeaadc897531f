/*
 * Copies each added piece into the last block, or into a fresh 64 KiB one when it does not fit
 * there, so a piece never spans two blocks.
 */
#include "base/arena.h"

#include <algorithm>
#include <cstring>

namespace base {

Arena::Arena(const Arena& o) {
  for (const Block& b : o.blocks_) {
    Block copy{std::make_unique_for_overwrite<char[]>(b.size), b.size, b.used};
    std::memcpy(copy.bytes.get(), b.bytes.get(), b.used);
    blocks_.push_back(std::move(copy));
  }
}

Arena::Pos Arena::Add(std::initializer_list<std::string_view> parts) {
  size_t n = 0;
  for (std::string_view p : parts) n += p.size();
  n = std::min(n, kMaxPiece);
  if (n == 0) return 0;
  if (blocks_.empty() || blocks_.back().size - blocks_.back().used < n) {
    blocks_.push_back({std::make_unique_for_overwrite<char[]>(kMaxPiece), kMaxPiece, 0});
  }
  Block& b = blocks_.back();
  // Taken before the loop moves used. Room is left in the block here, so used is below 65536 and
  // fits the low 16 bits: the second block with 5 bytes used gives 65541.
  const Pos at = static_cast<Pos>(((blocks_.size() - 1) << 16) | b.used);
  for (std::string_view p : parts) {
    const size_t take = std::min(p.size(), n);
    std::memcpy(b.bytes.get() + b.used, p.data(), take);
    b.used += take;
    n -= take;
  }
  return at;
}

void Arena::Clear() { blocks_.clear(); }

}  // namespace base
