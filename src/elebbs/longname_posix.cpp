// POSIX has no wildcard search with 8.3 aliases: the directory is listed
// once and every lookup matches names in memory. The prefix match ignores
// letter case (Unicode simple folding), as the Windows search does. Names
// stored in headers as Windows 8.3 aliases (LONGFI~1.ZIP) are not emulated:
// their numeric tails depend on the order in which Windows created the
// files, so no alias made up here could be trusted to name the same file.
//
// An area directory may hold tens of thousands of files, so the listing is
// kept compact: each name and its folded form side by side in an arena, a
// small record per file, and one index sorted by folded name.
#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/arena.h"
#include "base/text.h"
#include "elebbs/longname.h"
#include "sys/fs.h"

namespace elebbs {

namespace {

// The Windows search stops handing out entries after this many.
constexpr size_t kMaxCounted = 33;

struct File {
  base::Arena::Pos name = 0;  // the name, then its folded form
  uint16_t nameLen = 0, foldedLen = 0;
  uint32_t size = 0;
  enum : uint8_t { kUnknown, kKnown, kFailed } sized = kUnknown;  // stat'ed on first need
};

}  // namespace

struct DirLongNames::Impl {
  std::string dir;
  bool loaded = false;
  base::Arena names;
  std::vector<File> files;  // files only, in directory order
  // The files sorted by folded name, each beside the first eight bytes of
  // its folded name as a number (headOf): sorting and looking up compare
  // those in one array, and the names only where they agree.
  struct Keyed {
    uint64_t head = 0;
    uint32_t file = 0;
  };
  std::vector<Keyed> byFolded;
  std::vector<uint32_t> hits;  // Find's scratch, kept to spare allocations

  std::string_view nameOf(const File& f) const { return names.View(f.name, f.nameLen); }
  std::string_view foldedOf(uint32_t i) const {
    const File& f = files[i];
    return names.View(f.name, size_t{f.nameLen} + f.foldedLen).substr(f.nameLen);
  }

  void load() {
    loaded = true;
    if (dir.empty()) return;
    std::string fold;
    base::Status s = sys::EachDirEntry(dir, [&](std::string_view name, bool isDir) {
      if (isDir) return;
      fold.clear();
      base::AppendFold(fold, name);
      // Names longer than any file system allows are not files to offer.
      if (name.size() + fold.size() > base::Arena::kMaxPiece) return;
      files.push_back({.name = names.Add({name, fold}),
                       .nameLen = static_cast<uint16_t>(name.size()),
                       .foldedLen = static_cast<uint16_t>(fold.size())});
    });
    if (!s) {
      // Unreadable: no long names at all, not a partial list.
      files.clear();
      return;
    }
    byFolded.resize(files.size());
    for (uint32_t i = 0; i < byFolded.size(); ++i) byFolded[i] = {headOf(foldedOf(i)), i};
    sortFrom(byFolded.data(), byFolded.data() + byFolded.size(), 0);
  }

  // Sorts [first, last), whose heads are their first eight bytes from depth
  // on and whose names agree before that, by head, then each run that
  // agrees in those bytes too by the next eight, and gives that run its
  // head back: names a directory holds often share a long beginning ("Big
  // area upload number 000123.zip").
  void sortFrom(Keyed* first, Keyed* last, size_t depth) {
    std::sort(first, last, [](const Keyed& a, const Keyed& b) { return a.head < b.head; });
    for (Keyed* run = first; run != last;) {
      Keyed* end = run;
      bool longer = false;  // whether any name of the run goes on past these bytes
      while (end != last && end->head == run->head)
        longer |= files[end++->file].foldedLen > depth + 8;
      if (end - run > 1 && longer) {
        const uint64_t head = run->head;
        for (Keyed* k = run; k != end; ++k) {
          const std::string_view f = foldedOf(k->file);
          k->head = headOf(f.substr(std::min(depth + 8, f.size())));
        }
        sortFrom(run, end, depth + 8);
        for (Keyed* k = run; k != end; ++k) k->head = head;
      }
      run = end;
    }
  }

  // Whether k's folded name sorts before p, whose head is pHead.
  bool before(const Keyed& k, std::string_view p, uint64_t pHead) const {
    return k.head != pHead ? k.head < pHead : foldedOf(k.file) < p;
  }

  // A name's first eight bytes as a number that orders as the bytes do
  // (names hold no zero byte): most comparisons of sorting a directory of
  // tens of thousands of names, and of looking one up, end there.
  static uint64_t headOf(std::string_view name) {
    uint64_t h = 0;
    for (size_t i = 0; i < 8; ++i)
      h = h << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0U);
    return h;
  }

  bool sizeIs(File& f, uint32_t size) {
    if (f.sized == File::kUnknown) {
      auto st = sys::Stat(dir + "\\" + std::string(nameOf(f)));
      f.sized = st ? File::kKnown : File::kFailed;
      // The low 32 bits, as Windows reports them.
      if (st) f.size = static_cast<uint32_t>(st->size);
    }
    return f.sized == File::kKnown && f.size == size;
  }
};

DirLongNames::DirLongNames(const std::string& dir) : impl_(std::make_unique<Impl>()) {
  std::string d(base::TrimSpace(dir));
  for (char& c : d) {
    if (c == '/') c = '\\';
  }
  while (!d.empty() && d.back() == '\\') d.pop_back();
  impl_->dir = std::move(d);
}

DirLongNames::~DirLongNames() = default;

std::string_view DirLongNames::Find(std::string_view shortName, uint32_t size) {
  std::string_view s = base::TrimSpace(shortName);
  if (s.empty() || impl_->dir.empty()) return "";
  Impl& m = *impl_;
  if (!m.loaded) m.load();
  std::string prefix = base::Fold(s);

  // The sorted index gives the names that begin with the prefix; the search
  // would have met them in directory order.
  const uint64_t head = Impl::headOf(prefix);
  auto first = std::lower_bound(
      m.byFolded.begin(), m.byFolded.end(), prefix,
      [&](const Impl::Keyed& k, const std::string& p) { return m.before(k, p, head); });
  std::vector<uint32_t>& hits = m.hits;
  hits.clear();
  for (auto it = first; it != m.byFolded.end() && m.foldedOf(it->file).starts_with(prefix); ++it)
    hits.push_back(it->file);
  if (hits.empty()) return "";
  // A lone file is the answer whatever its size, so it needs no stat.
  if (hits.size() == 1) return m.nameOf(m.files[hits.front()]);
  std::sort(hits.begin(), hits.end());
  if (hits.size() > kMaxCounted) hits.resize(kMaxCounted);

  // The search keeps the last file of the right size, so the sizes are
  // asked from the back and the first match ends the walk.
  if (size != 0) {
    for (auto it = hits.rbegin(); it != hits.rend(); ++it) {
      if (m.sizeIs(m.files[*it], size)) return m.nameOf(m.files[*it]);
    }
  }
  return "";
}

}  // namespace elebbs
