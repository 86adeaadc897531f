// Long file names from an area's directory. A header stores an 8.3 name;
// the file on disk may carry a longer one that begins with it. The lookup
// answers what one wildcard search "<dir>\<short>*" would: among the files
// (not directories) whose names begin with the short name, in directory
// order and at most 33 of them, the last one whose size equals the header's
// size (when that is not 0); failing that the only one, when there is just
// one; else nothing.
//
// An area is read with one DirLongNames, so a platform that can list the
// directory once (POSIX) answers every entry from that listing instead of
// searching the disk per entry.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace elebbs {

class DirLongNames {
 public:
  // Nothing is read until the first Find.
  explicit DirLongNames(const std::string& dir);
  ~DirLongNames();
  DirLongNames(const DirLongNames&) = delete;
  DirLongNames& operator=(const DirLongNames&) = delete;

  // The long name for a short name and size, or "" (also when the directory
  // cannot be read). The view stays valid until the next Find.
  std::string_view Find(std::string_view shortName, uint32_t size);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace elebbs
