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
  return LocateSysPath(explicitPath, nodePath, exeDir).path;
}

SysPathChoice LocateSysPath(const std::string& explicitPath, const std::string& nodePath,
                            const std::string& exeDir) {
  SysPathChoice out;
  std::vector<SysPathCandidate>& cands = out.tried;
  auto add = [&](std::string_view v, const char* source) {
    std::string_view t = text::TrimSpace(v);
    if (!t.empty()) cands.push_back({std::string(t), source});
  };
  add(explicitPath, "explicit");
  for (const char* var : {"RA", "RABBS", "ELE", "ELEBBS"}) add(sys::Getenv(var), var);
  if (!nodePath.empty()) {
    add(nodePath, "node");
    std::string parent = winpath::Parent(nodePath);
    add(parent, "node parent");
    add(winpath::Parent(parent), "node grandparent");
  }
  add(exeDir, "executable");
  if (auto wd = sys::Getwd()) add(*wd, "working directory");

  for (const SysPathCandidate& c : cands) {
    if (hasRAConfig(c.path)) {
      out.path = c.path;
      out.found = true;
      out.from = c;
      return out;
    }
    std::string parent = winpath::Parent(c.path);
    if (parent != c.path && hasRAConfig(parent)) {
      out.path = parent;
      out.found = out.viaParent = true;
      out.from = c;
      return out;
    }
  }
  if (cands.empty()) {
    out.path.assign(1, '.');  // not = ".": GCC 12 warns falsely (-Wrestrict) on that
  } else {
    out.path = cands.front().path;
    out.from = cands.front();
  }
  return out;
}

}  // namespace elebbs
