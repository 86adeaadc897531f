#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "sys/env.h"

namespace sys {

namespace {
// Inside the door paths use backslashes; on POSIX they are turned back into
// slashes at every file-system call (sys::Native).
std::string toInternal(std::string p) {
  for (char& c : p) {
    if (c == '/') c = '\\';
  }
  return p;
}
}  // namespace

std::string Getenv(const std::string& name) {
  const char* v = std::getenv(name.c_str());
  return v ? std::string(v) : std::string();
}

Result<std::string> Getwd() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return Fail(SysError(std::strerror(errno), errno));
  return toInternal(buf);
}

Result<std::string> ExecutablePath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0) return Fail(SysError(std::strerror(errno), errno));
  buf[n] = 0;
  return toInternal(buf);
}

}  // namespace sys
