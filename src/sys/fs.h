// The file system as the door sees it. Paths given here follow the door's
// internal Windows rules (backslashes); the platform implementation turns
// them into native paths at the call. Byte contents travel in std::string.
//
// Every call goes through the current FileSystem, which tests may replace to
// inject failures (a write that fails half way, a directory that cannot be
// listed).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace sys {

struct FileInfo {
  bool isDir = false;
  uint64_t size = 0;
};

struct DirEntry {
  std::string name;
  bool isDir = false;
};

// A file open for reading from its start on, for a reader that takes it a
// part at a time and would otherwise open it once per part.
class ReadHandle {
 public:
  virtual ~ReadHandle() = default;
  // The next n bytes (fewer at the end of the file) into out, replacing
  // what it held; its storage is reused.
  virtual base::Status Read(std::string& out, size_t n) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Follows symbolic links. A missing path is an error whose Is(ErrNotExist()).
  virtual base::Result<FileInfo> Stat(const std::string& path) = 0;
  virtual base::Result<std::string> ReadFile(const std::string& path) = 0;
  // ReadFileHead into out (at most limit bytes), for readers of many files
  // that keep one buffer: out's storage is reused where the platform can.
  // On failure out is empty. This default goes through ReadAt.
  virtual base::Status ReadFileInto(const std::string& path, std::string& out, size_t limit);
  // At most limit bytes from offset on; fewer at the end of the file. The
  // door reads files that other programs wrote and never trusts their size.
  // The default reads the whole file and cuts; platforms read only the part.
  virtual base::Result<std::string> ReadAt(const std::string& path, uint64_t offset, size_t limit);
  // Opens a file for reading part by part; fails as ReadFileInto does on a
  // file it cannot open. This default reads each part through ReadAt.
  virtual base::Result<std::unique_ptr<ReadHandle>> OpenRead(const std::string& path);
  // Creates or truncates, permissions rw for everyone (less the umask).
  virtual base::Status WriteFile(const std::string& path, std::string_view data) = 0;
  // Writes a temporary file beside path, flushes it to disk and renames it
  // over path, so readers see the old content or the new, never a torn one.
  virtual base::Status WriteFileAtomic(const std::string& path, std::string_view data) = 0;
  virtual base::Status Remove(const std::string& path) = 0;
  // Creates the directory; one that is there already is success. This
  // default refuses: a file system that cannot make one has nowhere to
  // put new files.
  virtual base::Status MakeDir(const std::string& path);
  // Entries in the order the platform gives them, without "." and "..".
  virtual base::Result<std::vector<DirEntry>> ListDir(const std::string& path) = 0;
  // ListDir's entries handed to f one at a time (name, is a directory), for
  // directories of tens of thousands of files where the list itself would
  // be the biggest cost. The name is valid during the call only. This
  // default goes through ListDir; a platform streams the directory.
  virtual base::Status EachDirEntry(const std::string& path,
                                    const std::function<void(std::string_view, bool)>& f);
};

// The file system in use; the platform's own unless a test replaced it.
FileSystem& FS();
// Replaces the file system in use (nullptr puts the platform's back) and
// returns the previous one.
FileSystem* SetFS(FileSystem* fs);
// The platform's own file system.
FileSystem& PlatformFS();

inline base::Result<FileInfo> Stat(const std::string& path) { return FS().Stat(path); }
inline base::Result<std::string> ReadFile(const std::string& path) { return FS().ReadFile(path); }
inline base::Status ReadFileInto(const std::string& path, std::string& out,
                                 size_t limit = SIZE_MAX) {
  return FS().ReadFileInto(path, out, limit);
}
inline base::Result<std::string> ReadAt(const std::string& path, uint64_t offset, size_t limit) {
  return FS().ReadAt(path, offset, limit);
}
inline base::Result<std::unique_ptr<ReadHandle>> OpenRead(const std::string& path) {
  return FS().OpenRead(path);
}
// The file's first limit bytes; *more, when given, tells whether it holds
// further bytes.
base::Result<std::string> ReadFileHead(const std::string& path, size_t limit, bool* more = nullptr);
inline base::Status WriteFile(const std::string& path, std::string_view data) {
  return FS().WriteFile(path, data);
}
inline base::Status WriteFileAtomic(const std::string& path, std::string_view data) {
  return FS().WriteFileAtomic(path, data);
}
inline base::Status Remove(const std::string& path) { return FS().Remove(path); }
inline base::Status MakeDir(const std::string& path) { return FS().MakeDir(path); }
inline base::Result<std::vector<DirEntry>> ListDir(const std::string& path) {
  return FS().ListDir(path);
}
inline base::Status EachDirEntry(const std::string& path,
                                 const std::function<void(std::string_view, bool)>& f) {
  return FS().EachDirEntry(path, f);
}

// Names in dir that match pattern under GlobMatch, in directory order. A
// directory that cannot be listed gives an empty list.
std::vector<std::string> Glob(const std::string& dir, std::string_view pattern);

// The sentinel for "no such file or directory".
const base::Error& ErrNotExist();

// The path as the platform spells it: on POSIX every backslash becomes "/",
// on Windows every "/" a backslash.
std::string Native(std::string_view path);

}  // namespace sys
