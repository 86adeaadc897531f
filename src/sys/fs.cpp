#include "sys/fs.h"

#include "sys/glob.h"

namespace sys {

namespace {
FileSystem* current = nullptr;
}

Status FileSystem::ReadFileInto(const std::string& path, std::string& out) {
  auto data = ReadFile(path);
  if (!data) {
    out.clear();
    return Fail(data.error());
  }
  out = std::move(*data);
  return {};
}

Status FileSystem::EachDirEntry(const std::string& path,
                                const std::function<void(std::string_view, bool)>& f) {
  auto entries = ListDir(path);
  if (!entries) return Fail(entries.error());
  for (const DirEntry& e : *entries) f(e.name, e.isDir);
  return {};
}

FileSystem& FS() { return current ? *current : PlatformFS(); }

FileSystem* SetFS(FileSystem* fs) {
  FileSystem* prev = current ? current : &PlatformFS();
  current = fs;
  return prev;
}

std::vector<std::string> Glob(const std::string& dir, std::string_view pattern) {
  std::vector<std::string> out;
  auto entries = ListDir(dir);
  if (!entries) return out;
  for (const auto& e : *entries) {
    if (GlobMatch(pattern, e.name)) out.push_back(e.name);
  }
  return out;
}

const Error& ErrNotExist() {
  static const Error e = NewError("no such file or directory");
  return e;
}

}  // namespace sys
