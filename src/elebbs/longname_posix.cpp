// POSIX has no wildcard search with 8.3 aliases: the directory is listed
// once and every lookup matches names in memory. The prefix match ignores
// letter case (Unicode simple folding), as the Windows search does. Names
// stored in headers as Windows 8.3 aliases (LONGFI~1.ZIP) are not emulated:
// their numeric tails depend on the order in which Windows created the
// files, so no alias made up here could be trusted to name the same file.
#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "elebbs/longname.h"
#include "sys/fs.h"

namespace elebbs {

namespace {

// The Windows search stops handing out entries after this many.
constexpr size_t kMaxCounted = 33;

struct Entry {
  std::string name;
  std::string folded;
  std::optional<uint32_t> size;  // stat'ed on first need
  bool statFailed = false;
};

}  // namespace

struct DirLongNames::Impl {
  std::string dir;
  bool loaded = false;
  std::vector<Entry> entries;      // files only, in directory order
  std::vector<uint32_t> byFolded;  // indices of entries sorted by folded name
  std::vector<uint32_t> hits;      // Find's scratch, kept to spare allocations

  void load() {
    loaded = true;
    if (dir.empty()) return;
    auto list = sys::ListDir(dir);
    if (!list) return;
    for (sys::DirEntry& e : *list) {
      if (e.isDir) continue;
      Entry en;
      en.folded = text::Fold(e.name);
      en.name = std::move(e.name);
      entries.push_back(std::move(en));
    }
    byFolded.resize(entries.size());
    for (uint32_t i = 0; i < byFolded.size(); ++i) byFolded[i] = i;
    std::sort(byFolded.begin(), byFolded.end(),
              [&](uint32_t a, uint32_t b) { return entries[a].folded < entries[b].folded; });
  }

  std::optional<uint32_t> sizeOf(Entry& e) {
    if (!e.size && !e.statFailed) {
      auto st = sys::Stat(dir + "\\" + e.name);
      if (st) {
        e.size = static_cast<uint32_t>(st->size);  // the low 32 bits, as Windows reports them
      } else {
        e.statFailed = true;
      }
    }
    return e.size;
  }
};

DirLongNames::DirLongNames(const std::string& dir) : impl_(std::make_unique<Impl>()) {
  std::string d(text::TrimSpace(dir));
  for (char& c : d) {
    if (c == '/') c = '\\';
  }
  while (!d.empty() && d.back() == '\\') d.pop_back();
  impl_->dir = std::move(d);
}

DirLongNames::~DirLongNames() = default;

std::string_view DirLongNames::Find(std::string_view shortName, uint32_t size) {
  std::string_view s = text::TrimSpace(shortName);
  if (s.empty() || impl_->dir.empty()) return "";
  if (!impl_->loaded) impl_->load();
  auto& entries = impl_->entries;
  std::string prefix = text::Fold(s);

  // The sorted index gives the names that begin with the prefix; the search
  // would have met them in directory order.
  auto first =
      std::lower_bound(impl_->byFolded.begin(), impl_->byFolded.end(), prefix,
                       [&](uint32_t i, const std::string& p) { return entries[i].folded < p; });
  std::vector<uint32_t>& hits = impl_->hits;
  hits.clear();
  for (auto it = first; it != impl_->byFolded.end() && entries[*it].folded.starts_with(prefix);
       ++it)
    hits.push_back(*it);
  if (hits.empty()) return "";
  // A lone file is the answer whatever its size, so it needs no stat.
  if (hits.size() == 1) return entries[hits.front()].name;
  std::sort(hits.begin(), hits.end());
  if (hits.size() > kMaxCounted) hits.resize(kMaxCounted);

  // The search keeps the last file of the right size, so the sizes are
  // asked from the back and the first match ends the walk.
  if (size != 0) {
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
      if (impl_->sizeOf(entries[*it]) == size) return entries[*it].name;
    }
  }
  return "";
}

}  // namespace elebbs
