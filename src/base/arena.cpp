#include "base/arena.h"

#include <algorithm>
#include <cstring>

namespace base {

Arena::Arena(const Arena& o) : nextBlock_(o.nextBlock_) {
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
    const size_t size = std::max(n, nextBlock_);
    blocks_.push_back({std::make_unique_for_overwrite<char[]>(size), size, 0});
    nextBlock_ = kMaxPiece;
  }
  Block& b = blocks_.back();
  const Pos at = static_cast<Pos>(((blocks_.size() - 1) << 16) | b.used);
  for (std::string_view p : parts) {
    const size_t take = std::min(p.size(), n);
    std::memcpy(b.bytes.get() + b.used, p.data(), take);
    b.used += take;
    n -= take;
  }
  return at;
}

void Arena::Reserve(size_t n) { nextBlock_ = std::clamp<size_t>(n, 1, kMaxPiece); }

void Arena::Clear() {
  blocks_.clear();
  nextBlock_ = kMaxPiece;
}

}  // namespace base
