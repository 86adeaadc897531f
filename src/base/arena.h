// Storage for many small pieces of text that live and die together, such as
// the names in a directory or a file area of tens of thousands of files.
// Pieces are copied into blocks of up to 64 KiB that never move, so the
// store grows without copying what it holds (a string grown piece by piece
// would copy itself into new memory over and over) and the memory used is
// about what the pieces take. A piece is named by a 32-bit position, which
// keeps the records that point into an arena small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

namespace base {

class Arena {
 public:
  // A piece's block in the high 16 bits, its place in the block in the low.
  // A place inside a piece is the piece's position plus the offset.
  using Pos = uint32_t;
  // The most one Add stores; more is cut.
  static constexpr size_t kMaxPiece = size_t{64} << 10;

  Arena() = default;
  Arena(const Arena& o);
  Arena& operator=(const Arena&) = delete;

  // Copies the parts side by side into one block; where they start (0 for
  // nothing). An arena holds up to 4 GiB.
  Pos Add(std::initializer_list<std::string_view> parts);
  std::string_view View(Pos at, size_t len) const {
    if (len == 0) return {};
    return {blocks_[at >> 16].bytes.get() + (at & 0xFFFF), len};
  }
  // Every piece gone; the blocks are given back.
  void Clear();

 private:
  struct Block {
    std::unique_ptr<char[]> bytes;
    size_t size = 0, used = 0;
  };
  std::vector<Block> blocks_;
};

}  // namespace base
