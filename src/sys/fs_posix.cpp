// POSIX file system: the door's backslash paths become slash paths here.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    std::string p = Native(path);
    int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Fail(osError("open", path, errno));
    std::string out;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(fd);
      return Fail(osError("read", path, EISDIR));
    }
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buf[65536];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0) {
        if (errno == EINTR) continue;
        int err = errno;
        ::close(fd);
        return Fail(osError("read", path, err));
      }
      if (n == 0) break;
      out.append(buf, static_cast<size_t>(n));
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
    std::string p = Native(path);
    if (p.empty()) p = ".";
    DIR* d = ::opendir(p.c_str());
    if (!d) return Fail(osError("open directory", path, errno));
    std::vector<DirEntry> out;
    while (struct dirent* de = ::readdir(d)) {
      const char* name = de->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      DirEntry e;
      e.name = name;
      if (de->d_type == DT_DIR) {
        e.isDir = true;
      } else if (de->d_type == DT_UNKNOWN || de->d_type == DT_LNK) {
        struct stat st;
        std::string full = p + "/" + name;
        e.isDir = ::stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      }
      out.push_back(std::move(e));
    }
    ::closedir(d);
    return out;
  }
};

}  // namespace

FileSystem& PlatformFS() {
  static PosixFS fs;
  return fs;
}

}  // namespace sys
