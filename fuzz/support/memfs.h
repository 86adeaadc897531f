// An in-memory file system for the fuzz targets: the readers under test
// find the bytes the fuzzer made at the paths they look at, without a disk
// in the way, and every run starts from nothing. Paths are taken in the
// door's spelling (backslashes or slashes); directories exist implicitly
// above every file and can also be made empty.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "sys/fs.h"

namespace fuzzing {

class MemFS : public sys::FileSystem {
 public:
  // Installs itself as the door's file system for its lifetime.
  MemFS();
  ~MemFS() override;
  MemFS(const MemFS&) = delete;
  MemFS& operator=(const MemFS&) = delete;

  void Put(std::string_view path, std::string_view bytes);
  void Mkdir(std::string_view path);
  // The bytes at path, or nullptr.
  const std::string* Get(std::string_view path) const;

  base::Result<sys::FileInfo> Stat(const std::string& path) override;
  base::Result<std::string> ReadFile(const std::string& path) override;
  base::Status WriteFile(const std::string& path, std::string_view data) override;
  base::Status WriteFileAtomic(const std::string& path, std::string_view data) override;
  base::Status Remove(const std::string& path) override;
  base::Result<std::vector<sys::DirEntry>> ListDir(const std::string& path) override;

  // "/a/b" for "\a\\b\", "a/./b" -> "a/b"; "" stays "".
  static std::string Norm(std::string_view path);

 private:
  bool isDir(const std::string& norm) const;

  std::map<std::string, std::string> files_;
  std::set<std::string> dirs_;
  sys::FileSystem* prev_ = nullptr;
};

}  // namespace fuzzing
