// The file database of an area: a header file of 194-byte records (hdr\fdbN.hdr)
// and a text file of descriptions and long names addressed by offsets in the
// headers (txt\fdbN.txt). LoadArea builds the AreaContext that start-up, the
// browser and the searches work on.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/arena.h"
#include "base/error.h"
#include "elebbs/areas.h"
#include "elebbs/codec.h"

namespace elebbs {

// A header record decoded whole.
struct FilesHdr {
  std::string Name;
  std::array<char, 13> NameRaw{};
  uint32_t Size = 0;
  uint32_t CRC32 = 0;
  std::string Uploader;
  uint32_t UploadDate = 0;
  uint32_t FileDate = 0;
  uint32_t LastDL = 0;
  uint16_t TimesDL = 0;
  uint8_t Attrib = 0;
  std::string Password;
  std::array<std::string, 5> Keywords;
  uint16_t Cost = 0;
  int32_t LongDescPtr = 0;
  int32_t LfnPtr = 0;
  uint16_t RecordNum = 0;  // position in the header file from 1; not stored

  bool Comment() const { return NameRaw[0] == 0; }
  bool Deleted() const { return (Attrib & 0x01) != 0; }
  bool Unlisted() const { return (Attrib & 0x02) != 0; }
  bool NotAvail() const { return (Attrib & 0x08) != 0; }
  bool Missing() const { return (Attrib & 0x20) != 0; }
};

constexpr size_t kFilesHdrSize = 194;

// The numbers of a header record that a listed file shows and carries.
struct EntryHdr {
  uint32_t Size = 0;
  uint32_t FileDate = 0;
  uint32_t UploadDate = 0;
  uint32_t LastDL = 0;
  uint16_t TimesDL = 0;
  uint16_t Cost = 0;
  uint16_t RecordNum = 0;  // position in the header file from 1
  uint8_t Attrib = 0;

  bool Deleted() const { return (Attrib & 0x01) != 0; }
  bool Unlisted() const { return (Attrib & 0x02) != 0; }
  bool NotAvail() const { return (Attrib & 0x08) != 0; }
  bool Missing() const { return (Attrib & 0x20) != 0; }
};

// One area's share of a list: the area, and the bytes its entries' names
// and descriptions are pieces of. text holds stored CP437 text (an area's
// whole text file, or copies of the pieces a search kept), names the
// entries' short names and passwords and the display names that are not
// pieces of text, as UTF-8.
struct AreaText {
  uint16_t AreaNum = 0;
  uint8_t AreaAttr = 0;
  std::string AreaName;
  std::string Dir;  // the area's directory, with its separator
  std::string text;
  text::Arena names;
};

// A listed file: the header's numbers, whether it is tagged, and where its
// area keeps its names and description, which are decoded when asked for.
// Small and of fixed size, as a search may list tens of thousands.
class FileEntry {
  // In names: the short name, the password, the display name, in a row.
  // (First, so that the fields fill 48 bytes without a gap.)
  const AreaText* area_ = nullptr;
  text::Arena::Pos shortAt_ = 0;
  uint32_t descAt_ = 0;  // in text
  uint16_t nameLen_ = 0, descLen_ = 0;
  uint8_t shortLen_ = 0, pwLen_ = 0;

 public:
  bool Tagged = false;
  // Listed to the caller but not to be tagged: the area's download access
  // is closed to them.
  bool NoDownload = false;
  EntryHdr Hdr;

  // The header's 8.3 name.
  std::string ShortName() const { return std::string(piece(shortAt_, shortLen_, false)); }
  // The name the file is shown and opened under: the text file's long name,
  // else one found in the area's directory, else the short name.
  std::string DisplayName() const { return std::string(displayView()); }
  // DisplayName, or ShortName where that is empty.
  std::string Name() const { return std::string(NameView()); }
  // Name without a copy, valid while the list is.
  std::string_view NameView() const {
    std::string_view name = displayView();
    return name.empty() ? piece(shortAt_, shortLen_, false) : name;
  }
  // The area's directory and the display name.
  std::string FullPath() const;
  // Its lines separated by LF.
  std::string Description() const;
  std::string Password() const { return std::string(piece(shortAt_ + shortLen_, pwLen_, false)); }
  // 0, an empty name and no attributes for an entry of no area.
  uint16_t AreaNum() const { return area_ != nullptr ? area_->AreaNum : 0; }
  std::string_view AreaName() const {
    return area_ != nullptr ? std::string_view(area_->AreaName) : std::string_view();
  }
  uint8_t AreaAttr() const { return area_ != nullptr ? area_->AreaAttr : 0; }
  // The header as far as the entry carries it (no uploader, CRC or
  // keywords; no text pointers), for a tag.
  FilesHdr Header() const;

 private:
  friend class FileList;
  friend class entryBuilder;

  // The top bit of descLen_: the description is UTF-8, not stored text.
  static constexpr uint16_t kDescUTF8 = 0x8000;
  std::string_view piece(uint32_t at, size_t len, bool inText) const {
    if (area_ == nullptr || len == 0) return {};
    return inText ? std::string_view(area_->text).substr(at, len) : area_->names.View(at, len);
  }
  std::string_view displayView() const {
    return piece(shortAt_ + shortLen_ + pwLen_, nameLen_, false);
  }
  std::string_view storedDescription() const { return piece(descAt_, descLen_ & ~kDescUTF8, true); }
};

// An entry's fields, decoded, for a list made without a file database.
struct EntryFields {
  std::string ShortName{};
  std::string DisplayName{};
  std::string Description{};
  std::string Password{};
  EntryHdr Hdr{};
  bool Tagged = false;
  uint16_t AreaNum = 0;
  std::string AreaName{};
  uint8_t AreaAttr = 0;
  std::string Dir{};
};

// The files a browser lists, an area's own or a search's result, with the
// text of their areas. A copy copies that text too.
class FileList {
 public:
  using iterator = std::deque<FileEntry>::iterator;
  using const_iterator = std::deque<FileEntry>::const_iterator;

  FileList() = default;
  FileList(std::initializer_list<EntryFields> fields);
  FileList(FileList&&) noexcept = default;
  FileList& operator=(FileList&&) noexcept = default;
  FileList(const FileList& o);
  FileList& operator=(const FileList& o) {
    if (this != &o) *this = FileList(o);
    return *this;
  }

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

  // Adds an entry of an area of its own.
  void push_back(const EntryFields& f);
  // Drops the last entry; its area's text stays until the list goes.
  void pop_back() { entries_.pop_back(); }

 private:
  friend class entryBuilder;
  // In blocks that stay where they are as the list grows: a list that grew
  // by doubling would copy itself into new memory over and over.
  std::deque<FileEntry> entries_;
  std::vector<std::unique_ptr<AreaText>> areas_;
};

struct AreaContext {
  std::string SysPath;
  std::string NodePath;
  std::string FileBasePath;
  FilesArea Area;
  elebbs::Group Group;
  FileList Entries;
};

Result<std::unique_ptr<AreaContext>> LoadArea(const std::string& sysPath,
                                              const std::string& nodePath, uint16_t area);
// Where readFDB reads ctx.Area's database: the standard layout under
// ctx.FileBasePath, else the fallbacks. base is the directory it was found
// under; without a hit, the standard paths (which do not exist) and
// ctx.FileBasePath. The context is left as it is: a search reads the next
// area from the configured file base, not from where the last one lay.
struct FDBFiles {
  std::string hdr, txt, base;
};
FDBFiles locateFDB(const AreaContext& ctx);
Result<FileList> readFDB(const AreaContext& ctx);

class DirLongNames;

// A listable record of an area's database before it is decoded, for a
// search that can rule most records out from a few of its fields. The
// views stay valid until the next record.
class EntryPeek {
 public:
  // Scratch storage kept from one record to the next.
  struct Scratch {
    std::string shortName, longName;
  };
  EntryPeek(size_t index, std::string_view record, std::string_view text, DirLongNames& disk,
            Scratch& scratch)
      : index_(index), rec_(record), text_(text), disk_(disk), scratch_(scratch) {}

  // The record's place in the header file, from 0.
  size_t Record() const { return index_; }
  uint32_t FileDate() const;
  uint32_t UploadDate() const;
  // The entry's ShortName and DisplayName, as decoding gives them.
  std::string_view ShortName();
  std::string_view DisplayName();
  // Where the long name starts in the text file, when it has one there,
  // else -1.
  int64_t LongNameAt() const;
  // The description's bytes as stored (CP437, CRs in it), as far as an
  // entry's description reaches.
  std::string_view StoredDescription() const;

 private:
  size_t index_;
  std::string_view rec_, text_;
  DirLongNames& disk_;
  Scratch& scratch_;
  std::string_view short_;
  bool haveShort_ = false, shortASCII_ = true;
};

// An area's database before its entries are decoded: the text file, and
// by record (from 0) whether it is listed and where its description and
// its long name start in the text file (-1 where it has none there).
class AreaPeek {
 public:
  AreaPeek(std::string_view records, std::string_view text) : records_(records), text_(text) {}
  std::string_view Text() const { return text_; }
  size_t Count() const;
  bool Listable(size_t i) const;
  int64_t DescriptionAt(size_t i) const;
  int64_t LongNameAt(size_t i) const;

 private:
  std::string_view records_, text_;
};

// A search's first look at each entry: from a peek it rules out entries
// that the search's own test on the decoded entry would refuse, so that
// they are never decoded, and it may vouch for entries that the test would
// accept, so that the test is spared.
class Prefilter {
 public:
  enum Verdict { No, Maybe, Yes };
  virtual ~Prefilter() = default;
  // The area whose entries come next; its views are valid until the next
  // call.
  virtual void StartArea(const AreaPeek& area) { (void)area; }
  // No only where the search's own test would refuse the entry, Yes only
  // where it would accept it.
  virtual Verdict Judge(EntryPeek& p) = 0;
};

// Storage that a reader of many areas keeps from one area to the next:
// the area's header file, and its text file with the names of the
// entries being judged.
struct FDBBuffers {
  std::string records;
  AreaText area;
};

// readFDB for a search, which keeps few of the entries: appends to out
// each listable entry of ctx.Area, in header-file order, that the prefilter
// (when there is one) vouches for, or does not refuse and keep accepts.
// Those the prefilter refuses are never decoded; out keeps a copy of the
// text of those it keeps and no more. Same files, same failures.
Status appendFDBEntries(const AreaContext& ctx, Prefilter* mayMatch,
                        const std::function<bool(const FileEntry&)>& keep, FileList& out,
                        FDBBuffers& buffers);
std::string fdbPath(std::string_view dir, std::string_view kind, uint16_t area);
FilesHdr parseFilesHdr(std::string_view rec, uint16_t recordNum);
uint16_t entryArea(const FileEntry& e, uint16_t current);

}  // namespace elebbs
