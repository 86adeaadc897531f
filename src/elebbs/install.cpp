#include "elebbs/install.h"

#include <unordered_set>
#include <utility>

#include "base/cp437.h"
#include "base/text.h"
#include "elebbs/limits.h"
#include "elebbs/sysfiles.h"
#include "sys/env.h"
#include "sys/fs.h"
#include "sys/winpath.h"

namespace elebbs {

namespace {

std::string slashesToBack(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

std::string trimTrailingBack(std::string s) {
  while (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

// Every byte printable ASCII (32..126).
bool printablePath(std::string_view bytes) {
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 32 || b > 126) return false;
  }
  return true;
}

bool isHdrDir(const std::string& path) { return base::EqualFold(sys::winpath::Base(path), "hdr"); }

// The harvest of extractPaths: trimmed, absolute, unique ignoring case.
class Harvest {
 public:
  void add(std::string_view s) {
    std::string t(base::TrimSpace(s));
    if (!looksLikePath(t)) return;
    if (!seen_.insert(base::ToLower(t)).second) return;
    out_.push_back(std::move(t));
  }
  std::vector<std::string> take() { return std::move(out_); }

 private:
  std::unordered_set<std::string> seen_;
  std::vector<std::string> out_;
};

// Short Pascal strings anywhere in the bytes. Every offset is tried, so a
// string is found whatever record layout the BBS version used.
void pascalPass(std::string_view content, size_t limit, Harvest& h) {
  for (size_t i = 0; i + limit + 1 <= content.size(); ++i) {
    size_t n = static_cast<unsigned char>(content[i]);
    if (n < 3 || n > limit) continue;
    std::string_view s = content.substr(i + 1, n);
    if (printablePath(s)) h.add(s);
  }
}

// CONFIG.ELE and other text forms: "key = value" lines whose key names the
// file base, and any line that is a path by itself.
void textPass(std::string_view content, Harvest& h) {
  size_t start = 0;
  while (start <= content.size()) {
    size_t lf = content.find('\n', start);
    size_t end = lf == std::string_view::npos ? content.size() : lf;
    std::string_view raw = content.substr(start, end - start);
    while (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string decoded = base::cp437ToString(raw);
    std::string_view line = base::TrimSpace(decoded);
    size_t eq = line.find('=');
    if (eq != std::string_view::npos && eq > 0) {
      std::string key = base::ToLower(base::TrimSpace(line.substr(0, eq)));
      if (key.find("filebase") != std::string::npos || key.find("filepath") != std::string::npos ||
          key == "syspath") {
        h.add(line.substr(eq + 1));
      }
    }
    h.add(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
}

// dir holds a name matching "fdb*.hdr" (lower case, byte for byte).
bool hasFDBHdr(const std::string& dir) { return !sys::Glob(dir, "fdb*.hdr").empty(); }

int scoreFileBase(const std::string& dir) {
  std::string hdr = sys::winpath::Join(dir, "hdr");
  if (hasFDBHdr(hdr)) return 100;
  int score = 0;
  if (dirExists(hdr)) score += 50;
  if (hasFDBHdr(dir)) score += 40;
  std::string lower = base::ToLower(dir);
  if (lower.find("filebase") != std::string::npos || lower.find("fdb") != std::string::npos)
    score += 20;
  if (dirExists(dir)) score += 5;
  return score;
}

// The path-like strings of a configuration file, in the order found.
std::vector<std::string> extractPaths(std::string_view content) {
  Harvest h;
  pascalPass(content, 60, h);
  pascalPass(content, 250, h);
  textPass(content, h);
  return h.take();
}

// dir holds config.ra/CONFIG.RA or files.ra/FILES.RA.
bool hasRAConfig(const std::string& dir) {
  if (dir.empty()) return false;
  return !FindFile(dir, {"config.ra", "CONFIG.RA", "files.ra", "FILES.RA"}).empty();
}

SysPathChoice locateSysPath(const std::string& explicitPath, const std::string& nodePath,
                            const std::string& exeDir) {
  SysPathChoice out;
  std::vector<SysPathCandidate>& cands = out.tried;
  auto add = [&](std::string_view v, const char* source) {
    std::string_view t = base::TrimSpace(v);
    if (!t.empty()) cands.push_back({std::string(t), source});
  };
  add(explicitPath, "explicit");
  for (const char* var : {"RA", "RABBS", "ELE", "ELEBBS"}) add(sys::Getenv(var), var);
  if (!nodePath.empty()) {
    add(nodePath, "node");
    std::string parent = sys::winpath::Parent(nodePath);
    add(parent, "node parent");
    add(sys::winpath::Parent(parent), "node grandparent");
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
    std::string parent = sys::winpath::Parent(c.path);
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

// A file base candidate and the file that named it.
struct candidate {
  std::string dir;
  std::string from;
};

// The file base of the installation at sysPath, in forceBack form, and
// what gave it.
candidate findFileBase(const std::string& sysPath) {
  std::vector<candidate> cands;
  std::unordered_set<std::string> folded;
  auto add = [&](std::string_view c, std::string_view from) {
    std::string s = trimTrailingBack(slashesToBack(base::TrimSpace(c)));
    if (s.empty() || !folded.insert(base::Fold(s)).second) return;
    cands.push_back({std::move(s), std::string(from)});
  };
  for (const char* name : {"config.ra", "CONFIG.RA", "config.ele", "CONFIG.ELE"}) {
    std::string path = FindFile(sysPath, {name});
    if (path.empty()) continue;
    auto content = sys::ReadFileHead(path, limits::kConfigFile);
    if (!content) continue;
    // Each candidate costs disk probes; a garbage file full of path-shaped
    // strings must not turn start-up into a crawl over them.
    for (const std::string& p : extractPaths(*content)) {
      if (cands.size() >= limits::kPathCandidates) break;
      add(p, sys::winpath::Base(path));
    }
  }
  add(sys::winpath::Join(sysPath, "filebase"), "default");
  add(sys::winpath::Join(sysPath, "fdb"), "default");
  add(sysPath, "default");

  const candidate* best = nullptr;
  int bestScore = 0;
  for (const candidate& c : cands) {
    int score = scoreFileBase(c.dir);
    if (best == nullptr || score > bestScore) {
      best = &c;
      bestScore = score;
    }
    std::string hdr = sys::winpath::Join(c.dir, "hdr");
    if (dirExists(hdr) && hasFDBHdr(hdr)) return {forceBack(c.dir), c.from};
    // The configured path may be the header directory itself.
    if (isHdrDir(c.dir) && hasFDBHdr(c.dir))
      return {forceBack(sys::winpath::Parent(c.dir)), c.from};
  }
  // The list always holds the fixed candidates, so best is set.
  if (isHdrDir(best->dir)) return {forceBack(sys::winpath::Parent(best->dir)), best->from};
  return {forceBack(best->dir), best->from};
}

// The full path of the first of names found in the installation's data
// directories (the file base first), or "".
std::string findDataFile(const std::string& sysPath, const std::string& fileBase,
                         std::initializer_list<std::string_view> names) {
  std::vector<std::string> dirs;
  if (std::string fb = trimTrailingBack(fileBase); !fb.empty()) dirs.push_back(std::move(fb));
  dirs.push_back(sysPath);
  dirs.push_back(sys::winpath::Join(sysPath, "filebase"));
  // A system path given as "/srv/ele/" has its parent in "/srv" too.
  dirs.push_back(sys::winpath::Parent(trimTrailingBack(slashesToBack(sysPath))));
  for (const std::string& d : dirs) {
    std::string hit = FindFile(d, names);
    if (!hit.empty()) return hit;
  }
  return "";
}

}  // namespace

bool looksLikePath(std::string_view s) {
  if (s.size() < 2) return false;
  for (char c : s) {
    if (static_cast<unsigned char>(c) <= 5) return false;
  }
  char c0 = s[0];
  if (((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z')) && s[1] == ':') return true;
  return s.starts_with("\\\\") || s[0] == '/';
}

std::string forceBack(std::string_view path) {
  std::string s = slashesToBack(base::TrimSpace(path));
  if (!s.empty() && s.back() != '\\') s += '\\';
  return s;
}

Installation FindInstallation(const std::string& explicitPath, const std::string& nodePath,
                              const std::string& exeDir) {
  Installation in;
  in.Sys = locateSysPath(explicitPath, nodePath, exeDir);
  const std::string& sysPath = in.Sys.path;
  candidate fb = findFileBase(sysPath);
  in.FileBase = std::move(fb.dir);
  in.FileBaseFrom = std::move(fb.from);
  in.FileBaseHasHdr = hasFDBHdr(sys::winpath::Join(in.FileBase, "hdr"));
  in.FilesRA = findDataFile(sysPath, in.FileBase, {"files.ra", "FILES.RA"});
  in.FGroupsRA = findDataFile(sysPath, in.FileBase, {"fgroups.ra", "FGROUPS.RA"});
  return in;
}

}  // namespace elebbs
