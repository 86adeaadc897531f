/*
 * Supplies the fallback behaviour a FileSystem inherits when it implements only the required
 * calls, and keeps the pointer that selects the one in use. The fallbacks build on each other:
 * part-by-part reading repeats ReadAt, which cuts its piece out of a whole ReadFile. The free
 * helpers reach the disk through FS(), so a replacement set by SetFS serves them too.
 */
#include "sys/fs.h"

#include <cstdint>

#include "sys/glob.h"

namespace sys {

namespace {
// Null stands for the platform's own. Not owned: a replacement must outlive its time here.
FileSystem* current = nullptr;
}

base::Status FileSystem::ReadFileInto(const std::string& path, std::string& out, size_t limit) {
  auto data = ReadFileHead(path, limit);
  if (!data) {
    out.clear();
    return base::Fail(data.error());
  }
  out = std::move(*data);
  return {};
}

base::Status FileSystem::MakeDir(const std::string& path) {
  return base::Fail(base::NewError("mkdir " + Native(path) + ": not supported"));
}

base::Status FileSystem::EachDirEntry(const std::string& path,
                                      const std::function<void(std::string_view, bool)>& f) {
  auto entries = ListDir(path);
  if (!entries) return base::Fail(entries.error());
  for (const DirEntry& e : *entries) f(e.name, e.isDir);
  return {};
}

FileSystem& FS() { return current ? *current : PlatformFS(); }

FileSystem* SetFS(FileSystem* fs) {
  // Never null, so the caller can hand the result straight back to SetFS to restore it.
  FileSystem* prev = current ? current : &PlatformFS();
  current = fs;
  return prev;
}

namespace {

class readAtHandle final : public ReadHandle {
 public:
  readAtHandle(FileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
  base::Status Read(std::string& out, size_t n) override {
    auto part = fs_.ReadAt(path_, at_, n);
    if (!part) return base::Fail(part.error());
    out = std::move(*part);
    // Moves on by what came, not by n; after a failure the position stays, so the next Read asks
    // for the same bytes.
    at_ += out.size();
    return {};
  }

 private:
  FileSystem& fs_;
  std::string path_;
  uint64_t at_ = 0;
};

}  // namespace

base::Result<std::unique_ptr<ReadHandle>> FileSystem::OpenRead(const std::string& path) {
  // What ReadFileInto would refuse is refused at once.
  auto first = ReadAt(path, 0, 1);
  if (!first) return base::Fail(first.error());
  return std::make_unique<readAtHandle>(*this, path);
}

base::Result<std::string> FileSystem::ReadAt(const std::string& path, uint64_t offset,
                                             size_t limit) {
  auto all = ReadFile(path);
  if (!all) return all;
  // substr throws when the start lies past the end. With 10 bytes, offset 8 and limit 5 give 2
  // bytes.
  if (offset >= all->size()) return std::string();
  return all->substr(static_cast<size_t>(offset), limit);
}

base::Result<std::string> ReadFileHead(const std::string& path, size_t limit, bool* more) {
  // One byte extra shows whether the file goes on: limit 10 asks for 11. SIZE_MAX + 1 would wrap
  // to 0.
  const size_t ask = limit == SIZE_MAX ? limit : limit + 1;
  auto data = ReadAt(path, 0, ask);
  if (!data) return data;
  const bool longer = data->size() > limit;
  if (longer) data->resize(limit);
  if (more) *more = longer;
  return data;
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

const base::Error& ErrNotExist() {
  static const base::Error e = base::NewError("no such file or directory");
  return e;
}

}  // namespace sys
