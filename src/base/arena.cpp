#include "base/arena.h"

#include <cstring>

namespace text {

char* Arena::Allocate(size_t n) {
  if (n <= left_) {
    char* p = next_;
    next_ += n;
    left_ -= n;
    return p;
  }
  // A large piece gets a block of its own, so the rest of the current block
  // is not thrown away for it.
  if (n > kBlockSize / 4) {
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(n));
    return blocks_.back().get();
  }
  blocks_.push_back(std::make_unique_for_overwrite<char[]>(kBlockSize));
  next_ = blocks_.back().get() + n;
  left_ = kBlockSize - n;
  return blocks_.back().get();
}

std::string_view Arena::Copy(std::string_view s) {
  if (s.empty()) return {};
  char* p = Allocate(s.size());
  std::memcpy(p, s.data(), s.size());
  return {p, s.size()};
}

}  // namespace text
