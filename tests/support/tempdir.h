// A scratch directory for one test, removed with everything in it when the
// object goes out of scope. Paths are native (slashes).
#pragma once

#include <string>

namespace testsupport {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path()/rel, creating parent directories as needed.
  std::string Mkdir(const std::string& rel) const;
  std::string Write(const std::string& rel, const std::string& data) const;
  std::string Join(const std::string& rel) const { return path_ + "/" + rel; }

 private:
  std::string path_;
};

// Makes a new directory base/prefixXXXXXX (base is made when missing) and
// returns its path; "" when none could be made.
std::string MakeUniqueDir(const std::string& base, const std::string& prefix);
// Whether the file system holding dir finds a file under another letter
// case (Windows, macOS): there "files.ra" and "FILES.RA" are one file, and
// a lookup's first spelling always wins.
bool IgnoresCase(const std::string& dir);
// Reads a whole file; empty when it cannot be read.
std::string ReadAll(const std::string& path);
// mkdir -p.
void MakeDirs(const std::string& path);

}  // namespace testsupport
