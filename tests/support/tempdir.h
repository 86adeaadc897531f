// Scratch directories and whole-file reads for tests, tools and benchmarks.
#pragma once

#include <string>

namespace testsupport {

// A fresh directory, removed with everything in it when the object goes.
// Its name is short (/tmp/bvXXXXXX), since the BBS's records hold 40 bytes
// of path and fixtures put theirs below it. Paths are native (slashes); on
// Windows "/tmp" is a directory at the root of the current drive.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path()/rel.
  std::string Join(const std::string& rel) const { return path_ + "/" + rel; }
  // path()/rel, made with its parents.
  std::string Mkdir(const std::string& rel) const;
  // Writes data to path()/rel, making its parents; returns the path.
  std::string Write(const std::string& rel, const std::string& data) const;

 private:
  std::string path_;
};

// The working directory set to dir for the object's life, as the BBS starts
// a door in its node directory. Throws when it cannot change there, which
// fails the test that asked.
class InDir {
 public:
  explicit InDir(const std::string& dir);
  ~InDir();
  InDir(const InDir&) = delete;
  InDir& operator=(const InDir&) = delete;

 private:
  std::string old_;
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

}  // namespace testsupport
