/*
 * Wraps the C library's environment calls, and turns the working directory and the executable's
 * path into backslash form before handing them back.
 */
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
  // getenv returns null for an unset name, which std::string must not be built from.
  return v ? std::string(v) : std::string();
}

base::Status Setenv(const std::string& name, const std::string& value) {
  // The 1 replaces an existing value; with 0 the old one would stay and the call still succeed.
  if (::setenv(name.c_str(), value.c_str(), 1) != 0) {
    return base::Fail(base::Wrap("setenv " + name, base::SysError(std::strerror(errno), errno)));
  }
  return {};
}

base::Status Unsetenv(const std::string& name) {
  if (::unsetenv(name.c_str()) != 0) {
    return base::Fail(base::Wrap("unsetenv " + name, base::SysError(std::strerror(errno), errno)));
  }
  return {};
}

std::vector<std::string> Args(int argc, char** argv) { return {argv, argv + argc}; }

base::Result<std::string> Getwd() {
  char buf[PATH_MAX];
  if (!::getcwd(buf, sizeof buf)) return base::Fail(base::SysError(std::strerror(errno), errno));
  return toInternal(buf);
}

base::Result<std::string> ExecutablePath() {
  char buf[PATH_MAX];
  // readlink adds no terminating NUL, so one byte is held back: n is at most PATH_MAX - 1 and
  // buf[n] stays inside.
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n < 0) return base::Fail(base::SysError(std::strerror(errno), errno));
  buf[n] = 0;
  return toInternal(buf);
}

std::string ProgramFile(std::string_view name) { return std::string(name); }

}  // namespace sys
