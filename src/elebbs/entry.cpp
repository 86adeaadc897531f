#include "elebbs/entry.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/cp437.h"
#include "elebbs/codec.h"

namespace elebbs {

// A search may list tens of thousands of entries.
static_assert(sizeof(FileEntry) <= 48);

FileEntry::FileEntry(const EntryHdr& hdr, const EntryText& text, uint16_t areaNum,
                     uint8_t areaAttr) {
  Assign(hdr, text, areaNum, areaAttr);
}

FileEntry::FileEntry(const FileEntry& o)
    : nameLen_(o.nameLen_),
      descLen_(o.descLen_),
      shortLen_(o.shortLen_),
      pwLen_(o.pwLen_),
      areaNum_(o.areaNum_),
      areaAttr_(o.areaAttr_),
      Tagged(o.Tagged),
      NoDownload(o.NoDownload),
      Hdr(o.Hdr) {
  // Sized to the texts alone, not to the storage the other one kept.
  const size_t n = size_t{shortLen_} + pwLen_ + nameLen_ + descLen_;
  if (n == 0) return;
  text_ = std::make_unique_for_overwrite<char[]>(n);
  std::memcpy(text_.get(), o.text_.get(), n);
  cap_ = static_cast<uint32_t>(n);
}

FileEntry& FileEntry::operator=(const FileEntry& o) {
  if (this != &o) *this = FileEntry(o);
  return *this;
}

void FileEntry::Assign(const EntryHdr& hdr, const EntryText& text, uint16_t areaNum,
                       uint8_t areaAttr) {
  // Field widths bound the lengths: a short name of 12 and a password of
  // 15 CP437 characters take at most three bytes each as UTF-8.
  const std::string_view shortName = text.ShortName.substr(0, 255);
  const std::string_view password = text.Password.substr(0, 255);
  const std::string_view name = text.DisplayName.substr(0, 0xFFFF);
  const std::string_view desc = text.Description.substr(0, 0xFFFF);
  // Room for the description as stored; its CRs are left out as it is
  // copied, a run between two of them at a time.
  const size_t n = shortName.size() + password.size() + name.size() + desc.size();
  if (n > cap_) {
    text_ = std::make_unique_for_overwrite<char[]>(n);
    cap_ = static_cast<uint32_t>(n);
  }
  char* p = text_.get();
  auto put = [&p](const char* from, size_t len) {
    if (len != 0) std::memcpy(p, from, len);
    p += len;
  };
  put(shortName.data(), shortName.size());
  put(password.data(), password.size());
  put(name.data(), name.size());
  char* const descAt = p;
  for (const char *from = desc.data(), *end = from + desc.size(); from < end;) {
    const auto* cr = static_cast<const char*>(std::memchr(from, '\r', static_cast<size_t>(end - from)));
    put(from, static_cast<size_t>((cr != nullptr ? cr : end) - from));
    if (cr == nullptr) break;
    from = cr + 1;
  }
  const size_t descLen = static_cast<size_t>(p - descAt);
  shortLen_ = static_cast<uint8_t>(shortName.size());
  pwLen_ = static_cast<uint8_t>(password.size());
  nameLen_ = static_cast<uint16_t>(name.size());
  descLen_ = static_cast<uint16_t>(descLen);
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
