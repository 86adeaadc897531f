#include "elebbs/sysfiles.h"

#include <vector>

#include "base/text.h"
#include "sys/env.h"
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
    std::string p = winpath::Join(dir, name);
    if (fileExists(p)) return p;
  }
  return "";
}

bool hasRAConfig(const std::string& dir) {
  if (dir.empty()) return false;
  return !FindFile(dir, {"config.ra", "CONFIG.RA", "files.ra", "FILES.RA"}).empty();
}

std::string FindSysPath(const std::string& explicitPath, const std::string& nodePath,
                        const std::string& exeDir) {
  std::vector<std::string> cands;
  auto add = [&](std::string_view v) {
    std::string_view t = text::TrimSpace(v);
    if (!t.empty()) cands.emplace_back(t);
  };
  add(explicitPath);
  for (const char* var : {"RA", "RABBS", "ELE", "ELEBBS"}) add(sys::Getenv(var));
  if (!nodePath.empty()) {
    add(nodePath);
    std::string parent = winpath::Parent(nodePath);
    add(parent);
    add(winpath::Parent(parent));
  }
  add(exeDir);
  if (auto wd = sys::Getwd()) add(*wd);

  for (const std::string& c : cands) {
    if (hasRAConfig(c)) return c;
    std::string parent = winpath::Parent(c);
    if (parent != c && hasRAConfig(parent)) return parent;
  }
  if (cands.empty()) return ".";
  return cands.front();
}

}  // namespace elebbs
