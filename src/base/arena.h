// Storage for many small pieces of text that live and die together, such as
// the names in a directory of tens of thousands of files. Pieces are copied
// into large blocks: adding one never moves the others, so views of them
// stay valid, and the memory used is about what the pieces take. (A string
// grown piece by piece would copy itself into new memory over and over.)
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace text {

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;

  // Room for n bytes, not initialised, kept until the arena goes.
  char* Allocate(size_t n);
  // A copy of s kept in the arena.
  std::string_view Copy(std::string_view s);

 private:
  static constexpr size_t kBlockSize = 64 * 1024;

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  size_t left_ = 0;
};

}  // namespace text
