// The Windows file system through the wide-character API, so names in any
// script reach the disk intact. The door's paths already use backslashes.
//
// Files are opened with every sharing mode: the BBS and its utilities keep
// their data files open while the door runs, and a read must not fail, or
// make theirs fail, because of that.
#include <windows.h>

#include <algorithm>
#include <string>

#include "sys/fs.h"
#include "sys/wide_win32.h"

namespace sys {

std::string Native(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

namespace {

using win::PathError;
using win::Widen;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
  // Closes now; false (with the error in GetLastError) when closing failed.
  bool close() {
    if (h_ == INVALID_HANDLE_VALUE) return true;
    BOOL r = CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
    return r != 0;
  }

 private:
  HANDLE h_;
};

base::Status writeAll(HANDLE h, std::string_view data, const std::string& path) {
  size_t done = 0;
  while (done < data.size()) {
    // WriteFile takes a 32-bit count.
    DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size() - done, 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(h, data.data() + done, chunk, &n, nullptr)) {
      return base::Fail(PathError("write", path, GetLastError()));
    }
    if (n == 0) return base::Fail(PathError("write", path, ERROR_WRITE_FAULT));
    done += n;
  }
  return {};
}

base::Status createAndWrite(const std::string& path, std::string_view data, bool sync) {
  Handle h(CreateFileW(Widen(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) return base::Fail(PathError("open", path, GetLastError()));
  base::Status s = writeAll(h.get(), data, path);
  if (s && sync && !FlushFileBuffers(h.get())) s = base::Fail(PathError("sync", path, GetLastError()));
  if (!h.close() && s) s = base::Fail(PathError("close", path, GetLastError()));
  return s;
}

// Why path could not be opened for reading. Opening a directory is refused
// as "access denied"; say what it is.
base::Error openReadError(const std::string& path) {
  DWORD e = GetLastError();
  DWORD attr = GetFileAttributesW(Widen(path).c_str());
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) {
    return base::Wrap("read " + Native(path), base::NewError("is a directory"));
  }
  return PathError("open", path, e);
}

class WinFS : public FileSystem {
 public:
  base::Result<FileInfo> Stat(const std::string& path) override {
    WIN32_FILE_ATTRIBUTE_DATA fa;
    if (!GetFileAttributesExW(Widen(path).c_str(), GetFileExInfoStandard, &fa)) {
      return base::Fail(PathError("stat", path, GetLastError()));
    }
    FileInfo fi;
    fi.isDir = (fa.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    fi.size = static_cast<uint64_t>(fa.nFileSizeHigh) << 32 | fa.nFileSizeLow;
    return fi;
  }

  base::Result<std::string> ReadFile(const std::string& path) override {
    Handle h(CreateFileW(Widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) return base::Fail(openReadError(path));
    std::string out;
    LARGE_INTEGER size;
    if (GetFileSizeEx(h.get(), &size) && size.QuadPart > 0) {
      out.reserve(static_cast<size_t>(size.QuadPart));
    }
    char buf[65536];
    for (;;) {
      DWORD n = 0;
      if (!::ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) {
        return base::Fail(PathError("read", path, GetLastError()));
      }
      if (n == 0) break;
      out.append(buf, n);
    }
    return out;
  }

  base::Result<std::string> ReadAt(const std::string& path, uint64_t offset, size_t limit) override {
    Handle h(CreateFileW(Widen(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!h.ok()) return base::Fail(openReadError(path));
    std::string out;
    LARGE_INTEGER size;
    // Only a disk file has a size to trust; a device is read until limit.
    if (GetFileType(h.get()) == FILE_TYPE_DISK && GetFileSizeEx(h.get(), &size)) {
      const uint64_t total = static_cast<uint64_t>(size.QuadPart);
      if (offset >= total) return out;
      out.reserve(static_cast<size_t>(std::min<uint64_t>(limit, total - offset)));
    }
    if (offset > 0) {
      LARGE_INTEGER to;
      to.QuadPart = static_cast<LONGLONG>(offset);
      if (!SetFilePointerEx(h.get(), to, nullptr, FILE_BEGIN)) {
        return base::Fail(PathError("seek", path, GetLastError()));
      }
    }
    char buf[65536];
    while (out.size() < limit) {
      DWORD want = static_cast<DWORD>(std::min<size_t>(sizeof buf, limit - out.size()));
      DWORD n = 0;
      if (!::ReadFile(h.get(), buf, want, &n, nullptr)) {
        return base::Fail(PathError("read", path, GetLastError()));
      }
      if (n == 0) break;
      out.append(buf, n);
    }
    return out;
  }

  base::Status WriteFile(const std::string& path, std::string_view data) override {
    return createAndWrite(path, data, false);
  }

  base::Status WriteFileAtomic(const std::string& path, std::string_view data) override {
    std::string tmp = path + ".tmp" + std::to_string(GetCurrentProcessId());
    base::Status s = createAndWrite(tmp, data, true);
    // MoveFileEx replaces the old file in one step (rename would refuse an
    // existing target); write-through returns only once the move is on disk.
    if (s && !MoveFileExW(Widen(tmp).c_str(), Widen(path).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      s = base::Fail(PathError("rename", path, GetLastError()));
    }
    if (!s) DeleteFileW(Widen(tmp).c_str());
    return s;
  }

  base::Status MakeDir(const std::string& path) override {
    if (CreateDirectoryW(Widen(path).c_str(), nullptr)) return {};
    const DWORD err = GetLastError();
    const DWORD attr = GetFileAttributesW(Widen(path).c_str());
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
    return base::Fail(PathError("mkdir", path, err));
  }

  base::Status Remove(const std::string& path) override {
    if (!DeleteFileW(Widen(path).c_str())) return base::Fail(PathError("remove", path, GetLastError()));
    return {};
  }

  base::Result<std::vector<DirEntry>> ListDir(const std::string& path) override {
    std::string dir = path.empty() ? "." : path;
    std::string pattern = dir;
    if (pattern.back() != '\\' && pattern.back() != '/' && pattern.back() != ':') pattern += '\\';
    pattern += '*';
    WIN32_FIND_DATAW fd;
    // The basic level leaves out the 8.3 alias, which a listing never needs.
    HANDLE h = FindFirstFileExW(Widen(pattern).c_str(), FindExInfoBasic, &fd,
                                FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    std::vector<DirEntry> out;
    if (h == INVALID_HANDLE_VALUE) {
      DWORD e = GetLastError();
      // The root of an empty drive has not even "." and "..".
      if (e == ERROR_FILE_NOT_FOUND || e == ERROR_NO_MORE_FILES) return out;
      return base::Fail(PathError("open directory", path, e));
    }
    do {
      std::wstring_view name(fd.cFileName);
      if (name == L"." || name == L"..") continue;
      out.push_back({win::Narrow(name), (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(h, &fd));
    DWORD e = GetLastError();
    FindClose(h);
    if (e != ERROR_NO_MORE_FILES) return base::Fail(PathError("read directory", path, e));
    return out;
  }
};

}  // namespace

FileSystem& PlatformFS() {
  static WinFS fs;
  return fs;
}

}  // namespace sys
