// A listed file and the list of them a browser shows: an area's own files
// or a search's result. A list owns the bytes of its entries' texts: an
// area's list the area's whole text file, which its entries' descriptions
// are views into, and blocks of the texts it copied; a search's result the
// blocks its kept entries were copied into. An entry holds a share of the
// bytes it views, so an entry copied out of a list, or the list itself,
// stands on its own; no entry has a heap block of its own unless it was
// made alone.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "elebbs/fdbhdr.h"

namespace elebbs {

// The texts an entry is made of.
struct EntryText {
  std::string_view ShortName;    // UTF-8
  std::string_view Password;     // UTF-8
  std::string_view DisplayName;  // UTF-8; "" where the file has no name but its short one
  // CP437 as the text file stores it; CRs in it are not text, and are
  // left out of the entry.
  std::string_view Description;
};

// The bytes entries view: at most one whole text file, and blocks that
// copied texts are appended to. Bytes once written never change or move,
// so entries can share them; the store lives while a list or an entry
// holds it. A list and its entries belong to one thread.
class TextStore {
 public:
  TextStore() = default;
  TextStore(const TextStore&) = delete;
  TextStore& operator=(const TextStore&) = delete;

  // Whether s lies in the text file.
  bool InFile(std::string_view s) const {
    return !file_.empty() && s.data() >= file_.data() &&
           s.data() + s.size() <= file_.data() + file_.size();
  }
  // n bytes of room at the end of the last block, in a new block of at
  // least block bytes where it has no more.
  char* Room(size_t n, size_t block);

 private:
  friend class StoreRef;
  friend class FileList;
  friend class FileEntry;

  std::string file_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* at_ = nullptr;
  size_t left_ = 0, lastSize_ = 0;
  uint32_t refs_ = 0;
};

// A share of a TextStore.
class StoreRef {
 public:
  StoreRef() = default;
  explicit StoreRef(TextStore* s) : s_(s) { retain(); }
  StoreRef(const StoreRef& o) : s_(o.s_) { retain(); }
  StoreRef(StoreRef&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
  StoreRef& operator=(const StoreRef& o) {
    StoreRef(o).swap(*this);
    return *this;
  }
  StoreRef& operator=(StoreRef&& o) noexcept {
    StoreRef(std::move(o)).swap(*this);
    return *this;
  }
  ~StoreRef() {
    if (s_ != nullptr && --s_->refs_ == 0) delete s_;
  }
  void swap(StoreRef& o) noexcept { std::swap(s_, o.s_); }
  TextStore* get() const { return s_; }
  TextStore* operator->() const { return s_; }
  // Whether nothing else holds the store.
  bool Sole() const { return s_ != nullptr && s_->refs_ == 1; }

 private:
  void retain() {
    if (s_ != nullptr) ++s_->refs_;
  }
  TextStore* s_ = nullptr;
};

// Small, as a search may list tens of thousands: the texts are views into
// the store the entry shares, the description still in CP437.
class FileEntry {
  // (Before the public fields, so that all fill 64 bytes without a gap.)
  StoreRef store_;
  const char* names_ = nullptr;  // short name, password, display name
  const char* desc_ = nullptr;

 public:
  bool Tagged = false;
  // Listed to the caller but not to be tagged: the area's download access
  // is closed to them.
  bool NoDownload = false;
  EntryHdr Hdr;

  FileEntry() = default;
  // areaNum 0: an entry of no area (the area on screen stands in for it).
  FileEntry(const EntryHdr& hdr, const EntryText& text, uint16_t areaNum, uint8_t areaAttr);

  // Makes the entry anew in the storage it has where nothing else shares
  // it: a reader that looks at many records through one entry allocates
  // once. Tagged and NoDownload are cleared.
  void Assign(const EntryHdr& hdr, const EntryText& text, uint16_t areaNum, uint8_t areaAttr);

  // The header's 8.3 name.
  std::string ShortName() const { return std::string(ShortNameView()); }
  std::string_view ShortNameView() const { return piece(0, shortLen_); }
  // The name the file is shown and opened under: the text file's long name,
  // else one found in the area's directory, else the short name.
  std::string DisplayName() const { return std::string(displayView()); }
  // DisplayName, or ShortName where that is empty.
  std::string Name() const { return std::string(NameView()); }
  // Name without a copy, valid while the entry is.
  std::string_view NameView() const {
    std::string_view name = displayView();
    return name.empty() ? piece(0, shortLen_) : name;
  }
  std::string Password() const { return std::string(piece(shortLen_, pwLen_)); }
  // Its lines separated by LF.
  std::string Description() const;
  // The description's CP437 bytes, without the CRs the text file had.
  std::string_view StoredDescription() const {
    return descLen_ == 0 ? std::string_view() : std::string_view(desc_, descLen_);
  }
  // 0 and no attributes for an entry of no area.
  uint16_t AreaNum() const { return areaNum_; }
  uint8_t AreaAttr() const { return areaAttr_; }
  // The header as far as the entry carries it (no uploader, CRC or
  // keywords; no text pointers), for a tag.
  FilesHdr Header() const;

 private:
  friend class FileList;
  // The texts into store, the description as a view into its text file
  // where it lies there without CRs.
  void place(TextStore& store, const EntryText& text, size_t block);

  std::string_view piece(size_t at, size_t len) const {
    return len == 0 ? std::string_view() : std::string_view(names_ + at, len);
  }
  std::string_view displayView() const { return piece(size_t{shortLen_} + pwLen_, nameLen_); }

  uint16_t nameLen_ = 0, descLen_ = 0;
  uint8_t shortLen_ = 0, pwLen_ = 0;
  uint16_t areaNum_ = 0;
  uint8_t areaAttr_ = 0;
};

// An area some entries of a list come from.
struct ListedArea {
  uint16_t AreaNum = 0;
  std::string Name;
  std::string Dir;  // the area's directory, with its separator
};

// The files a browser lists, with the areas they come from.
class FileList {
 public:
  using iterator = std::deque<FileEntry>::iterator;
  using const_iterator = std::deque<FileEntry>::const_iterator;

  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  FileEntry& operator[](size_t i) { return entries_[i]; }
  const FileEntry& operator[](size_t i) const { return entries_[i]; }
  FileEntry& front() { return entries_.front(); }
  const FileEntry& front() const { return entries_.front(); }
  FileEntry& back() { return entries_.back(); }
  const FileEntry& back() const { return entries_.back(); }
  iterator begin() { return entries_.begin(); }
  iterator end() { return entries_.end(); }
  const_iterator begin() const { return entries_.begin(); }
  const_iterator end() const { return entries_.end(); }

  void push_back(FileEntry e) { entries_.push_back(std::move(e)); }
  // A new last entry with its texts copied into the list's own store,
  // where a description that lies in the list's text file is viewed
  // there instead.
  FileEntry& Add(const EntryHdr& hdr, const EntryText& text, uint16_t areaNum, uint8_t areaAttr);
  // A copy of e as the new last entry, its texts copied into the list's
  // store.
  FileEntry& Add(const FileEntry& e);
  // Keeps a whole text file for the entries added after, whose
  // descriptions view it; for a list that has none yet. The file as kept.
  std::string_view AdoptFile(std::string file);
  void pop_back() { entries_.pop_back(); }
  // Entry i becomes the entry that was at from[i]; from holds each
  // position once. The entries move, their text with them.
  void Reorder(const std::vector<uint32_t>& from);
  // The area of entries that name its number; a later call for the same
  // number changes nothing.
  void AddArea(ListedArea a);

  // The entry's area as the list knows it; null when it does not.
  const ListedArea* AreaOf(const FileEntry& e) const;
  // "" for an entry of an area the list does not know.
  std::string_view AreaName(const FileEntry& e) const;
  // The area's directory and the display name; the display name alone for
  // an entry of an area the list does not know.
  std::string FullPath(const FileEntry& e) const;

 private:
  // In blocks that stay where they are as the list grows: a list that grew
  // by doubling would copy itself into new memory over and over.
  std::deque<FileEntry> entries_;
  std::vector<ListedArea> areas_;
  StoreRef store_;
};

// The entry's area, or current for an entry of no area.
inline uint16_t entryArea(const FileEntry& e, uint16_t current) {
  return e.AreaNum() != 0 ? e.AreaNum() : current;
}

}  // namespace elebbs
