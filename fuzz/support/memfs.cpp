/*
 * Holds files in a sorted map and explicitly made directories in a sorted set, both keyed by the
 * path as Norm spells it, so lookups and writes normalise first. Other directories are not stored:
 * isDir and ListDir infer them from keys that start with a directory's prefix. While an object
 * lives it replaces the current file system.
 */
#include "support/memfs.h"

#include <vector>

namespace fuzzing {

MemFS::MemFS() { prev_ = sys::SetFS(this); }
// Objects must end in reverse order of their creation, or a file system already gone could be put
// back.
MemFS::~MemFS() { sys::SetFS(prev_); }

std::string MemFS::Norm(std::string_view path) {
  std::vector<std::string> parts;
  std::string cur;
  auto flush = [&] {
    // A .. with nothing left to drop is ignored, so /../a becomes /a and ../a becomes a.
    if (cur == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!cur.empty() && cur != ".") {
      parts.push_back(cur);
    }
    cur.clear();
  };
  for (char c : path) {
    if (c == '\\' || c == '/') {
      flush();
    } else {
      cur += c;
    }
  }
  flush();
  const bool abs = !path.empty() && (path[0] == '/' || path[0] == '\\');
  std::string out = abs ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i) out += '/';
    out += parts[i];
  }
  // a/.. leaves no parts and becomes a dot, which isDir accepts as a directory; only an empty path
  // stays empty.
  if (out.empty() && !path.empty()) out = ".";
  return out;
}

void MemFS::Put(std::string_view path, std::string_view bytes) {
  files_[Norm(path)] = std::string(bytes);
}

void MemFS::Mkdir(std::string_view path) { dirs_.insert(Norm(path)); }

const std::string* MemFS::Get(std::string_view path) const {
  auto it = files_.find(Norm(path));
  return it == files_.end() ? nullptr : &it->second;
}

bool MemFS::isDir(const std::string& norm) const {
  if (norm == "/" || norm == ".") return true;
  if (dirs_.count(norm)) return true;
  const std::string prefix = norm + "/";
  // Keys sharing the prefix are adjacent in sorted order, so the first one not below it settles
  // the matter; the trailing slash keeps /ab from counting as inside /a.
  auto d = dirs_.lower_bound(prefix);
  if (d != dirs_.end() && d->starts_with(prefix)) return true;
  auto f = files_.lower_bound(prefix);
  return f != files_.end() && f->first.starts_with(prefix);
}

base::Result<sys::FileInfo> MemFS::Stat(const std::string& path) {
  std::string n = Norm(path);
  if (auto it = files_.find(n); it != files_.end()) return sys::FileInfo{false, it->second.size()};
  if (isDir(n)) return sys::FileInfo{true, 0};
  return base::Fail(base::Wrap("stat " + path, sys::ErrNotExist()));
}

base::Result<std::string> MemFS::ReadFile(const std::string& path) {
  std::string n = Norm(path);
  if (auto it = files_.find(n); it != files_.end()) return it->second;
  if (isDir(n)) return base::Fail(base::NewError("read " + path + ": is a directory"));
  return base::Fail(base::Wrap("open " + path, sys::ErrNotExist()));
}

base::Status MemFS::WriteFile(const std::string& path, std::string_view data) {
  files_[Norm(path)] = std::string(data);
  return {};
}

base::Status MemFS::WriteFileAtomic(const std::string& path, std::string_view data) {
  return WriteFile(path, data);
}

base::Status MemFS::Remove(const std::string& path) {
  if (files_.erase(Norm(path)) == 0) return base::Fail(base::Wrap("remove " + path, sys::ErrNotExist()));
  return {};
}

base::Result<std::vector<sys::DirEntry>> MemFS::ListDir(const std::string& path) {
  std::string n = Norm(path);
  if (n.empty()) n = ".";
  if (!isDir(n)) return base::Fail(base::Wrap("open directory " + path, sys::ErrNotExist()));
  const std::string prefix = n == "/" ? "/" : (n == "." ? "" : n + "/");
  std::map<std::string, bool> children;
  auto add = [&](const std::string& p, bool leafIsDir) {
    if (!p.starts_with(prefix) || p.size() == prefix.size()) return;
    std::string rest = p.substr(prefix.size());
    // The empty prefix of a relative listing matches absolute keys too, which belong under /
    // instead.
    if (prefix.empty() && rest.starts_with("/")) return;
    size_t slash = rest.find('/');
    if (slash == std::string::npos) {
      children[rest] = children[rest] || leafIsDir;
    } else {
      // Listing /a with /a/b/c stored gives b once, as a directory, however many files lie below
      // it.
      children[rest.substr(0, slash)] = true;
    }
  };
  for (const auto& [p, _] : files_) add(p, false);
  for (const auto& d : dirs_) add(d, true);
  std::vector<sys::DirEntry> out;
  for (const auto& [name, dir] : children) out.push_back({name, dir});
  return out;
}

}  // namespace fuzzing
