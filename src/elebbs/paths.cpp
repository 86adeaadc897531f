/*
 * Turns a system path into the file base directory and finds data files from there. extractPaths
 * gathers path-like strings from each configuration file, ResolvePaths adds fixed guesses after
 * them and probes the disk for each, and findRAFile searches the resulting directories in turn.
 * Nothing is kept between calls, so each lookup reads the configuration and probes the disk again.
 * Candidates are held without trailing backslashes, while results get one back through forceBack.
 */
#include "elebbs/paths.h"

#include <unordered_set>

#include "base/text.h"
#include "base/cp437.h"
#include "elebbs/limits.h"
#include "elebbs/sysfiles.h"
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

bool isHdrDir(const std::string& path) { return text::EqualFold(winpath::Base(path), "hdr"); }

// The harvest of extractPaths: trimmed, absolute, unique ignoring case.
class Harvest {
 public:
  void add(std::string_view s) {
    std::string t(text::TrimSpace(s));
    if (!looksLikePath(t)) return;
    // The lower-cased text serves only as the key; the first spelling met is the one kept, and its
    // place in the order stands.
    if (!seen_.insert(text::ToLower(t)).second) return;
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
  // A length byte is tried only with limit bytes after it, which keeps substr within the content.
  // A byte of 7 followed by "C:\FILE" yields exactly that path.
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
    // line is a view into decoded, so decoded must live until both add calls are done.
    std::string decoded = text::cp437ToString(raw);
    std::string_view line = text::TrimSpace(decoded);
    size_t eq = line.find('=');
    if (eq != std::string_view::npos && eq > 0) {
      std::string key = text::ToLower(text::TrimSpace(line.substr(0, eq)));
      if (key.find("filebase") != std::string::npos || key.find("filepath") != std::string::npos ||
          key == "syspath") {
        // "FileBasePath = C:\ELE\FB" gives the key "filebasepath" and hands on " C:\ELE\FB", which
        // add trims.
        h.add(line.substr(eq + 1));
      }
    }
    h.add(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
}

}  // namespace

std::string forceBack(std::string_view path) {
  std::string s = slashesToBack(text::TrimSpace(path));
  if (!s.empty() && s.back() != '\\') s += '\\';
  return s;
}

bool looksLikePath(std::string_view s) {
  if (s.size() < 2) return false;
  for (char c : s) {
    // The cast matters where char is signed: bytes from 128 up would otherwise be negative and be
    // refused here.
    if (static_cast<unsigned char>(c) <= 5) return false;
  }
  char c0 = s[0];
  if (((c0 >= 'A' && c0 <= 'Z') || (c0 >= 'a' && c0 <= 'z')) && s[1] == ':') return true;
  return s.starts_with("\\\\") || s[0] == '/';
}

bool printablePath(std::string_view bytes) {
  for (char c : bytes) {
    auto b = static_cast<unsigned char>(c);
    if (b < 32 || b > 126) return false;
  }
  return true;
}

bool hasFDBHdr(const std::string& dir) { return !sys::Glob(dir, "fdb*.hdr").empty(); }

// The marks add up when no header is found under hdr: an existing C:\BBS\FILEBASE with an hdr
// folder but no matching headers scores 50 + 20 + 5 = 75.
int scoreFileBase(const std::string& dir) {
  std::string hdr = winpath::Join(dir, "hdr");
  if (hasFDBHdr(hdr)) return 100;
  int score = 0;
  if (dirExists(hdr)) score += 50;
  if (hasFDBHdr(dir)) score += 40;
  std::string lower = text::ToLower(dir);
  if (lower.find("filebase") != std::string::npos || lower.find("fdb") != std::string::npos)
    score += 20;
  if (dirExists(dir)) score += 5;
  return score;
}

std::vector<std::string> extractPaths(std::string_view content) {
  Harvest h;
  pascalPass(content, 60, h);
  // The longer limit picks up strings of 61 to 250 bytes; shorter ones met again are dropped by
  // the harvest.
  pascalPass(content, 250, h);
  textPass(content, h);
  return h.take();
}

std::pair<std::string, std::string> ResolvePaths(const std::string& sysPath) {
  std::vector<std::string> cands;
  std::unordered_set<std::string> folded;
  auto add = [&](std::string_view c) {
    std::string s = trimTrailingBack(slashesToBack(text::TrimSpace(c)));
    // Folding after the slashes are unified makes "C:/ELE/" and "c:\ele" one candidate, so it is
    // probed once.
    if (s.empty() || !folded.insert(text::Fold(s)).second) return;
    cands.push_back(std::move(s));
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
      add(p);
    }
  }
  // These come after the harvest and outside its bound, so a configured path wins a tie and a full
  // harvest cannot crowd them out.
  add(winpath::Join(sysPath, "filebase"));
  add(winpath::Join(sysPath, "fdb"));
  add(sysPath);

  const std::string sysBack = forceBack(sysPath);
  // Points into cands, which must not grow from here on.
  const std::string* best = nullptr;
  int bestScore = 0;
  for (const std::string& c : cands) {
    int score = scoreFileBase(c);
    // Strictly greater, so the earlier candidate keeps a tie.
    if (best == nullptr || score > bestScore) {
      best = &c;
      bestScore = score;
    }
    std::string hdr = winpath::Join(c, "hdr");
    // Real headers under hdr settle the search at once, whatever an earlier candidate scored.
    if (dirExists(hdr) && hasFDBHdr(hdr)) return {forceBack(c), sysBack};
    // The configured path may be the header directory itself.
    if (isHdrDir(c) && hasFDBHdr(c)) return {forceBack(winpath::Parent(c)), sysBack};
  }
  // The list always holds the fixed candidates, so best is set.
  if (isHdrDir(*best)) return {forceBack(winpath::Parent(*best)), sysBack};
  return {forceBack(*best), sysBack};
}

std::string ReadFileBasePath(const std::string& sysPath) { return ResolvePaths(sysPath).first; }

std::string findRAFile(const std::string& sysPath, std::initializer_list<std::string_view> names) {
  std::vector<std::string> dirs;
  std::string fileBase = trimTrailingBack(ReadFileBasePath(sysPath));
  if (!fileBase.empty()) dirs.push_back(fileBase);
  dirs.push_back(sysPath);
  dirs.push_back(winpath::Join(sysPath, "filebase"));
  // A system path given as "/srv/ele/" has its parent in "/srv" too.
  dirs.push_back(winpath::Parent(trimTrailingBack(slashesToBack(sysPath))));
  // Directory order outranks name order: any of the names in the file base is taken before the
  // first name in the system directory.
  for (const std::string& d : dirs) {
    std::string hit = FindFile(d, names);
    if (!hit.empty()) return hit;
  }
  return "";
}

}  // namespace elebbs
