// POSIX file system: the door's backslash paths become slash paths here.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstring>
#include <string>

#include "sys/fs.h"

namespace sys {

std::string Native(std::string_view path) {
  std::string out(path);
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

namespace {

// The one place an errno becomes an Error: "<op> <path>: <reason>", with
// ENOENT wrapping the not-exist sentinel so callers can tell absence apart.
Error osError(const char* op, const std::string& path, int err) {
  // Messages reach the sysop, who knows the path by its native spelling.
  std::string ctx = std::string(op) + " " + Native(path);
  if (err == ENOENT || err == ENOTDIR) return Wrap(ctx, ErrNotExist());
  return Wrap(ctx, SysError(std::strerror(err), err));
}

Status writeAll(int fd, std::string_view data, const std::string& path) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(osError("write", path, errno));
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

class PosixFS : public FileSystem {
 public:
  // A write past the process's file-size limit (a BBS may start doors under
  // one) must fail like any other write, leaving the tag list as it was,
  // instead of ending the door by signal.
  PosixFS() { ::signal(SIGXFSZ, SIG_IGN); }

  Result<FileInfo> Stat(const std::string& path) override {
    std::string p = Native(path);
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return Fail(osError("stat", path, errno));
    FileInfo fi;
    fi.isDir = S_ISDIR(st.st_mode);
    fi.size = static_cast<uint64_t>(st.st_size);
    return fi;
  }

  Result<std::string> ReadFile(const std::string& path) override {
    std::string out;
    if (Status s = ReadFileInto(path, out, SIZE_MAX); !s) return Fail(s.error());
    return out;
  }

  Status ReadFileInto(const std::string& path, std::string& out, size_t limit) override {
    out.clear();
    std::string p = Native(path);
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(osError("open", path, errno));
    struct stat st;
    int bad = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
    if (bad != 0) {
      ::close(fd);
      return Fail(osError("read", path, bad));
    }
    // Straight into out, sized for the file as it is now (one byte more,
    // to meet its end without another round) and never filled with zeros
    // first: a search reads a hundred megabytes this way. A file that
    // grows meanwhile, or has no size to tell (a pipe), is read on to its
    // end or to the limit.
    size_t step = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1
                                                          : size_t{65536};
    int err = 0;
    while (out.size() < limit) {
      const size_t before = out.size();
      const size_t want = std::min(step, limit - before);
      out.resize_and_overwrite(before + want, [&](char* buf, size_t len) {
        size_t got = before;
        while (got < len) {
          ssize_t n = ::read(fd, buf + got, len - got);
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) err = errno;
          if (n <= 0) break;
          got += static_cast<size_t>(n);
        }
        return got;
      });
      if (err != 0 || out.size() < before + want) break;
      step = out.size();
    }
    ::close(fd);
    if (err != 0) {
      out.clear();
      return Fail(osError("read", path, err));
    }
    return {};
  }

  Result<std::string> ReadAt(const std::string& path, uint64_t offset, size_t limit) override {
    std::string p = Native(path);
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(osError("open", path, errno));
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
      int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
      ::close(fd);
      return Fail(osError("read", path, err));
    }
    std::string out;
    if (S_ISREG(st.st_mode)) {
      const uint64_t size = static_cast<uint64_t>(st.st_size);
      if (offset >= size) {
        ::close(fd);
        return out;
      }
      out.reserve(static_cast<size_t>(std::min<uint64_t>(limit, size - offset)));
    }
    // Not every file can seek (a pipe, a terminal); those are read from the
    // start and the bytes before offset dropped as they come.
    uint64_t skip = 0;
    if (offset > 0 && ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) < 0) skip = offset;
    char buf[65536];
    while (out.size() < limit) {
      size_t want = sizeof buf;
      if (skip == 0) want = std::min(want, limit - out.size());
      ssize_t n = ::read(fd, buf, want);
      if (n < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        return Fail(osError("read", path, err));
      }
      if (n == 0) break;
      size_t got = static_cast<size_t>(n);
      size_t from = 0;
      if (skip > 0) {
        from = static_cast<size_t>(std::min<uint64_t>(skip, got));
        skip -= from;
      }
      out.append(buf + from, std::min(got - from, limit - out.size()));
    }
    ::close(fd);
    return out;
  }

  Status WriteFile(const std::string& path, std::string_view data) override {
    std::string p = Native(path);
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(osError("open", path, errno));
    Status s = writeAll(fd, data, path);
    if (::close(fd) != 0 && s) s = Fail(osError("close", path, errno));
    return s;
  }

  Status WriteFileAtomic(const std::string& path, std::string_view data) override {
    std::string p = Native(path);
    std::string tmp = p + ".tmp" + std::to_string(::getpid());
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(osError("create", tmp, errno));
    Status s = writeAll(fd, data, tmp);
    if (s && ::fsync(fd) != 0) s = Fail(osError("sync", tmp, errno));
    if (::close(fd) != 0 && s) s = Fail(osError("close", tmp, errno));
    if (s && ::rename(tmp.c_str(), p.c_str()) != 0) s = Fail(osError("rename", path, errno));
    if (!s) {
      ::unlink(tmp.c_str());
      return s;
    }
    // The rename is durable only once the directory itself is on disk.
    std::string dir = p;
    size_t slash = dir.find_last_of('/');
    dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : dir.substr(0, slash));
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
    return {};
  }

  Status Remove(const std::string& path) override {
    std::string p = Native(path);
    if (::unlink(p.c_str()) != 0) return Fail(osError("remove", path, errno));
    return {};
  }

  Result<std::vector<DirEntry>> ListDir(const std::string& path) override {
    std::vector<DirEntry> out;
    Status s = EachDirEntry(path, [&](std::string_view name, bool isDir) {
      out.push_back({std::string(name), isDir});
    });
    if (!s) return Fail(s.error());
    return out;
  }

  Status EachDirEntry(const std::string& path,
                      const std::function<void(std::string_view, bool)>& f) override {
    std::string p = Native(path);
    if (p.empty()) p = ".";
    DIR* d = ::opendir(p.c_str());
    if (!d) return Fail(osError("open directory", path, errno));
    std::string full;
    while (struct dirent* de = ::readdir(d)) {
      const char* name = de->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      bool isDir = de->d_type == DT_DIR;
      if (de->d_type == DT_UNKNOWN || de->d_type == DT_LNK) {
        struct stat st;
        full.assign(p).append("/").append(name);
        isDir = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      }
      f(name, isDir);
    }
    ::closedir(d);
    return {};
  }
};

}  // namespace

FileSystem& PlatformFS() {
  static PosixFS fs;
  return fs;
}

}  // namespace sys
