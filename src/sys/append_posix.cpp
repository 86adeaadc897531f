// O_APPEND moves to the end and writes in one step, so writers on other
// nodes cannot slip in between.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sys/append.h"
#include "sys/fs.h"

namespace sys {

namespace {

base::Error appendError(const char* op, const std::string& path, int err) {
  return base::Wrap(std::string(op) + " " + Native(path), base::SysError(std::strerror(err), err));
}

}  // namespace

base::Status AppendLine(const std::string& path, std::string_view line) {
  std::string data(line);
  data += "\n";
  // A FIFO in the log's place would hold the door at the open until a
  // reader came, and a device would take lines meant for a file.
  int fd = ::open(Native(path).c_str(),
                  O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
  if (fd < 0) return base::Fail(appendError("open", path, errno));
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return base::Fail(base::Wrap("open " + Native(path), base::NewError("not a regular file")));
  }
  base::Status s;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      s = base::Fail(appendError("write", path, n < 0 ? errno : EIO));
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0 && s) s = base::Fail(appendError("close", path, errno));
  return s;
}

}  // namespace sys
