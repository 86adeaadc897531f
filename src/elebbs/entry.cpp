#include "elebbs/entry.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/cp437.h"
#include "elebbs/codec.h"

namespace elebbs {

// A search may list tens of thousands of entries.
static_assert(sizeof(FileEntry) <= 64);

namespace {

// Blocks of copied texts: large enough that a list of thousands takes a
// few dozen, small enough that a list of one wastes little.
constexpr size_t kBlockSize = size_t{64} << 10;

}  // namespace

char* TextStore::Room(size_t n, size_t block) {
  if (n == 0) return at_;
  if (n > left_) {
    const size_t size = std::max(n, block);
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    at_ = blocks_.back().get();
    left_ = size;
    lastSize_ = size;
  }
  char* p = at_;
  at_ += n;
  left_ -= n;
  return p;
}

FileEntry::FileEntry(const EntryHdr& hdr, const EntryText& text, uint16_t areaNum,
                     uint8_t areaAttr) {
  Assign(hdr, text, areaNum, areaAttr);
}

void FileEntry::place(TextStore& store, const EntryText& text, size_t block) {
  // Field widths bound the lengths: a short name of 12 and a password of
  // 15 CP437 characters take at most three bytes each as UTF-8.
  const std::string_view shortName = text.ShortName.substr(0, 255);
  const std::string_view password = text.Password.substr(0, 255);
  const std::string_view name = text.DisplayName.substr(0, 0xFFFF);
  const std::string_view desc = text.Description.substr(0, 0xFFFF);
  const bool hasCR = desc.find('\r') != std::string_view::npos;
  const bool view = !hasCR && store.InFile(desc);
  const size_t names = shortName.size() + password.size() + name.size();
  // Room for the description as stored; its CRs are left out as it is
  // copied, a run between two of them at a time.
  char* p = store.Room(names + (view ? 0 : desc.size()), block);
  names_ = p;
  auto put = [&p](const char* from, size_t len) {
    if (len == 0) return;
    std::memcpy(p, from, len);
    p += len;
  };
  put(shortName.data(), shortName.size());
  put(password.data(), password.size());
  put(name.data(), name.size());
  if (view) {
    desc_ = desc.data();
    descLen_ = static_cast<uint16_t>(desc.size());
  } else {
    desc_ = p;
    for (const char *from = desc.data(), *end = from + desc.size(); from < end;) {
      const auto* cr =
          static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)));
      put(from, static_cast<size_t>((cr != nullptr ? cr : end) - from));
      if (cr == nullptr) break;
      from = cr + 1;
    }
    descLen_ = 0;
    if (!desc.empty()) {
      descLen_ = static_cast<uint16_t>(p - desc_);
      // What the CRs took is given back to the block.
      const size_t unused = desc.size() - descLen_;
      store.at_ -= unused;
      store.left_ += unused;
    }
  }
  shortLen_ = static_cast<uint8_t>(shortName.size());
  pwLen_ = static_cast<uint8_t>(password.size());
  nameLen_ = static_cast<uint16_t>(name.size());
}

void FileEntry::Assign(const EntryHdr& hdr, const EntryText& text, uint16_t areaNum,
                       uint8_t areaAttr) {
  const size_t n = std::min<size_t>(text.ShortName.size(), 255) +
                   std::min<size_t>(text.Password.size(), 255) +
                   std::min<size_t>(text.DisplayName.size(), 0xFFFF) +
                   std::min<size_t>(text.Description.size(), 0xFFFF);
  // The storage this entry alone holds is used again where the texts fit.
  if (store_.Sole() && store_->file_.empty() && store_->blocks_.size() == 1 &&
      store_->lastSize_ >= n) {
    store_->at_ = store_->blocks_[0].get();
    store_->left_ = store_->lastSize_;
  } else {
    store_ = StoreRef(new TextStore);
  }
  // An entry alone gets a block of its own size.
  place(*store_.get(), text, 0);
  areaNum_ = areaNum;
  areaAttr_ = areaAttr;
  Tagged = false;
  NoDownload = false;
  Hdr = hdr;
}

std::string FileEntry::Description() const { return base::cp437ToString(StoredDescription()); }

FilesHdr FileEntry::Header() const {
  FilesHdr h;
  h.Name = ShortName();
  putPascal(h.NameRaw.data(), h.NameRaw.size(), h.Name);
  h.Size = Hdr.Size;
  h.UploadDate = Hdr.UploadDate;
  h.FileDate = Hdr.FileDate;
  h.LastDL = Hdr.LastDL;
  h.TimesDL = Hdr.TimesDL;
  h.Attrib = Hdr.Attrib;
  h.Password = Password();
  h.Cost = Hdr.Cost;
  h.RecordNum = Hdr.RecordNum;
  return h;
}

FileEntry& FileList::Add(const EntryHdr& hdr, const EntryText& text, uint16_t areaNum,
                         uint8_t areaAttr) {
  if (store_.get() == nullptr) store_ = StoreRef(new TextStore);
  FileEntry& e = entries_.emplace_back();
  e.store_ = store_;
  // Copied texts share the list's large blocks: a block each would cost a
  // heap block and a pointer for every entry.
  e.place(*store_.get(), text, kBlockSize);
  e.areaNum_ = areaNum;
  e.areaAttr_ = areaAttr;
  e.Hdr = hdr;
  return e;
}

FileEntry& FileList::Add(const FileEntry& from) {
  FileEntry& e = Add(from.Hdr,
                     {from.ShortNameView(), from.piece(from.shortLen_, from.pwLen_),
                      from.displayView(), from.StoredDescription()},
                     from.AreaNum(), from.AreaAttr());
  e.Tagged = from.Tagged;
  e.NoDownload = from.NoDownload;
  return e;
}

std::string_view FileList::AdoptFile(std::string file) {
  if (store_.get() == nullptr) store_ = StoreRef(new TextStore);
  store_->file_ = std::move(file);
  return store_->file_;
}

void FileList::Reorder(const std::vector<uint32_t>& from) {
  std::vector<FileEntry> was(std::make_move_iterator(entries_.begin()),
                             std::make_move_iterator(entries_.end()));
  for (size_t i = 0; i < from.size() && i < entries_.size(); ++i) {
    entries_[i] = std::move(was[from[i]]);
  }
}

void FileList::AddArea(ListedArea a) {
  if (std::ranges::any_of(areas_, [&a](const ListedArea& x) { return x.AreaNum == a.AreaNum; }))
    return;
  areas_.push_back(std::move(a));
}

const ListedArea* FileList::AreaOf(const FileEntry& e) const {
  // A list holds the areas of one search: a few hundred at most, and
  // mostly one.
  for (const ListedArea& a : areas_) {
    if (a.AreaNum == e.AreaNum()) return &a;
  }
  return nullptr;
}

std::string_view FileList::AreaName(const FileEntry& e) const {
  const ListedArea* a = AreaOf(e);
  return a != nullptr ? std::string_view(a->Name) : std::string_view();
}

std::string FileList::FullPath(const FileEntry& e) const {
  const ListedArea* a = AreaOf(e);
  return a != nullptr ? a->Dir + e.DisplayName() : e.DisplayName();
}

}  // namespace elebbs
