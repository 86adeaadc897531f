// POSIX file system: the door's backslash paths become slash paths here.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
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
base::Error osError(const char* op, const std::string& path, int err) {
  // Messages reach the sysop, who knows the path by its native spelling.
  std::string ctx = std::string(op) + " " + Native(path);
  if (err == ENOENT || err == ENOTDIR) return base::Wrap(ctx, ErrNotExist());
  return base::Wrap(ctx, base::SysError(std::strerror(err), err));
}

// A FIFO, a terminal or a device in place of one of the BBS's files would
// block the door on open or read, deaf to the caller hanging up. Opening
// without blocking and looking at what was opened keeps them out; a regular
// file reads the same either way.
const base::Error& errNotRegular() {
  static const base::Error e = base::NewError("not a regular file");
  return e;
}

// The descriptor of the regular file at path, open for reading, or the
// error ("open X: ...", "read X: not a regular file").
base::Result<int> openRegular(const std::string& path, struct stat& st) {
  std::string p = Native(path);
  int fd = ::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return base::Fail(osError("open", path, errno));
  int bad = ::fstat(fd, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
  if (bad != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (bad != 0) return base::Fail(osError("read", path, bad));
    return base::Fail(base::Wrap("read " + Native(path), errNotRegular()));
  }
  return fd;
}

const base::Error& errNoLink() {
  static const base::Error e = base::NewError("no /proc to name an unnamed file by");
  return e;
}

base::Status writeAll(int fd, std::string_view data, const std::string& path) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return base::Fail(osError("write", path, errno));
    }
    done += static_cast<size_t>(n);
  }
  return {};
}

class fdHandle final : public ReadHandle {
 public:
  fdHandle(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~fdHandle() override { ::close(fd_); }
  fdHandle(const fdHandle&) = delete;
  fdHandle& operator=(const fdHandle&) = delete;

  base::Status Read(std::string& out, size_t n) override {
    int err = 0;
    out.resize_and_overwrite(n, [&](char* buf, size_t len) {
      size_t got = 0;
      while (got < len) {
        ssize_t r = ::read(fd_, buf + got, len - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) err = errno;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
      }
      return got;
    });
    if (err != 0) {
      out.clear();
      return base::Fail(osError("read", path_, err));
    }
    return {};
  }

 private:
  int fd_;
  std::string path_;
};

class PosixFS : public FileSystem {
 public:
  // A write past the process's file-size limit (a BBS may start doors under
  // one) must fail like any other write, leaving the tag list as it was,
  // instead of ending the door by signal.
  PosixFS() { ::signal(SIGXFSZ, SIG_IGN); }

  base::Result<FileInfo> Stat(const std::string& path) override {
    std::string p = Native(path);
    struct stat st;
    if (::stat(p.c_str(), &st) != 0) return base::Fail(osError("stat", path, errno));
    FileInfo fi;
    fi.isDir = S_ISDIR(st.st_mode);
    fi.size = static_cast<uint64_t>(st.st_size);
    return fi;
  }

  base::Result<std::string> ReadFile(const std::string& path) override {
    std::string out;
    if (base::Status s = ReadFileInto(path, out, SIZE_MAX); !s) return base::Fail(s.error());
    return out;
  }

  base::Status ReadFileInto(const std::string& path, std::string& out, size_t limit) override {
    out.clear();
    struct stat st;
    auto opened = openRegular(path, st);
    if (!opened) return base::Fail(opened.error());
    const int fd = *opened;
    // Straight into out, sized for the file as it is now (one byte more,
    // to meet its end without another round) and never filled with zeros
    // first: a search reads a hundred megabytes this way. A file that
    // grows meanwhile, or has no size to tell, is read on to its end or to
    // the limit.
    size_t step = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : size_t{65536};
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
      return base::Fail(osError("read", path, err));
    }
    return {};
  }

  base::Result<std::unique_ptr<ReadHandle>> OpenRead(const std::string& path) override {
    struct stat st;
    auto opened = openRegular(path, st);
    if (!opened) return base::Fail(opened.error());
    return std::make_unique<fdHandle>(*opened, path);
  }

  base::Result<std::string> ReadAt(const std::string& path, uint64_t offset,
                                   size_t limit) override {
    struct stat st;
    auto opened = openRegular(path, st);
    if (!opened) return base::Fail(opened.error());
    const int fd = *opened;
    std::string out;
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    if (offset >= size) {
      ::close(fd);
      return out;
    }
    out.reserve(static_cast<size_t>(std::min<uint64_t>(limit, size - offset)));
    // A file that cannot seek is read from the start and the bytes before
    // offset dropped as they come.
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
        return base::Fail(osError("read", path, err));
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

  base::Status WriteFile(const std::string& path, std::string_view data) override {
    std::string p = Native(path);
    int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return base::Fail(osError("open", path, errno));
    base::Status s = writeAll(fd, data, path);
    if (::close(fd) != 0 && s) s = base::Fail(osError("close", path, errno));
    return s;
  }

  base::Status WriteFileAtomic(const std::string& path, std::string_view data) override {
    std::string p = Native(path);
    std::string tmp = p + ".tmp" + std::to_string(::getpid());
    size_t slash = p.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
    // The content is written into a file without a name and given the
    // temporary name only once it is whole and on disk, just before the
    // rename: a door killed while writing (SIGKILL from a BBS that lost
    // patience) leaves nothing behind. File systems without unnamed files
    // get a named one from the start.
    base::Status s = writeTemp(dir, tmp, data, true);
    // Without /proc an unnamed file cannot be given its name.
    if (!s && base::Is(s.error(), errNoLink())) s = writeTemp(dir, tmp, data, false);
    if (s && ::rename(tmp.c_str(), p.c_str()) != 0) s = base::Fail(osError("rename", path, errno));
    if (!s) {
      ::unlink(tmp.c_str());
      return s;
    }
    // The rename is durable only once the directory itself is on disk.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
      ::fsync(dfd);
      ::close(dfd);
    }
    return {};
  }

  // The content whole and on disk under the name tmp.
  static base::Status writeTemp(const std::string& dir, const std::string& tmp,
                                std::string_view data, bool unnamedFirst) {
    int fd = unnamedFirst ? ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
    const bool unnamed = fd >= 0;
    if (!unnamed) fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return base::Fail(osError("create", tmp, errno));
    base::Status s = writeAll(fd, data, tmp);
    if (s && ::fsync(fd) != 0) s = base::Fail(osError("sync", tmp, errno));
    if (s && unnamed) {
      std::string self = "/proc/self/fd/" + std::to_string(fd);
      // A temporary of an earlier door of the same number is in the way.
      (void)::unlink(tmp.c_str());
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tmp.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        s = base::Fail(errno == ENOENT ? errNoLink() : osError("create", tmp, errno));
      }
    }
    if (::close(fd) != 0 && s) s = base::Fail(osError("close", tmp, errno));
    return s;
  }

  base::Status Remove(const std::string& path) override {
    std::string p = Native(path);
    if (::unlink(p.c_str()) != 0) return base::Fail(osError("remove", path, errno));
    return {};
  }

  base::Status MakeDir(const std::string& path) override {
    std::string p = Native(path);
    if (::mkdir(p.c_str(), 0777) == 0) return {};
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
    return base::Fail(osError("mkdir", path, err));
  }

  base::Result<std::vector<DirEntry>> ListDir(const std::string& path) override {
    std::vector<DirEntry> out;
    base::Status s = EachDirEntry(path, [&](std::string_view name, bool isDir) {
      out.push_back({std::string(name), isDir});
    });
    if (!s) return base::Fail(s.error());
    return out;
  }

  base::Status EachDirEntry(const std::string& path,
                            const std::function<void(std::string_view, bool)>& f) override {
    std::string p = Native(path);
    if (p.empty()) p = ".";
    DIR* d = ::opendir(p.c_str());
    if (!d) return base::Fail(osError("open directory", path, errno));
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
