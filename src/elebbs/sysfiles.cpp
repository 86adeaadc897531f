/*
 * Finds BBS files by asking sys::Stat about each path; a Stat that fails for whatever reason
 * counts as absent.
 */
#include "elebbs/sysfiles.h"

#include "sys/fs.h"
#include "sys/winpath.h"

namespace elebbs {

bool fileExists(const std::string& path) {
  auto st = sys::Stat(path);
  return st && !st->isDir;
}

bool dirExists(const std::string& path) {
  auto st = sys::Stat(path);
  return st && st->isDir;
}

std::string FindFile(const std::string& dir, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    std::string p = sys::winpath::Join(dir, name);
    // Order decides: given users.bbs then USERS.BBS, the first wins if both exist, and a directory
    // of that name is passed over.
    if (fileExists(p)) return p;
  }
  return "";
}

}  // namespace elebbs
