#include "elebbs/filedb.h"

#include <algorithm>
#include <initializer_list>
#include <unordered_map>

#include "base/text.h"
#include "elebbs/codec.h"
#include "base/cp437.h"
#include "elebbs/limits.h"
#include "elebbs/longname.h"
#include "elebbs/paths.h"
#include "elebbs/sysfiles.h"
#include "sys/fs.h"
#include "sys/winpath.h"

namespace elebbs {

// fdbN.hdr record; bytes 178..193 are not read.
namespace hdrrec {
constexpr size_t Name = 0, Size = 13, CRC32 = 17, Uploader = 21, UploadDate = 57, FileDate = 61,
                 LastDL = 65, TimesDL = 69, Attrib = 71, Password = 72, Keywords = 88, Cost = 168,
                 LongDescPtr = 170, LfnPtr = 174;
}  // namespace hdrrec

// Sets the parts of an entry that only the list's makers may set.
class entryBuilder {
 public:
  static void Names(FileEntry& e, const AreaText& area, uint32_t shortAt, size_t shortLen,
                    size_t pwLen) {
    e.area_ = &area;
    e.shortAt_ = shortAt;
    e.shortLen_ = static_cast<uint8_t>(shortLen);
    e.pwLen_ = static_cast<uint8_t>(pwLen);
  }
  // The display name follows the short name and the password in names.
  static void Name(FileEntry& e, size_t len) { e.nameLen_ = static_cast<uint16_t>(len); }
  static void Description(FileEntry& e, uint32_t at, size_t len, bool utf8) {
    e.descAt_ = at;
    e.descLen_ = static_cast<uint16_t>(std::min<size_t>(len, FileEntry::kDescUTF8 - 1));
    if (utf8) e.descLen_ |= FileEntry::kDescUTF8;
  }
  static std::string_view DisplayView(const FileEntry& e) { return e.displayView(); }
  static std::string_view ShortAndPassword(const FileEntry& e) {
    return e.piece(e.shortAt_, size_t{e.shortLen_} + e.pwLen_, false);
  }
  static std::string_view StoredDescription(const FileEntry& e) { return e.storedDescription(); }
  static std::deque<FileEntry>& Entries(FileList& l) { return l.entries_; }
  static std::vector<std::unique_ptr<AreaText>>& Areas(FileList& l) { return l.areas_; }
};

namespace {

std::string trimTrailingBack(std::string_view s) {
  while (!s.empty() && s.back() == '\\') s.remove_suffix(1);
  return std::string(s);
}

// path with the extension of its last element replaced.
std::string withExt(const std::string& path, std::string_view ext) {
  size_t sep = path.find_last_of("\\/");
  size_t dot = path.rfind('.');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep))
    return path + std::string(ext);
  return path.substr(0, dot) + std::string(ext);
}

// BBS files may be stored in either letter case, and an installation copied
// from DOS keeps HDR\FDB5.HDR in upper case, which a case-sensitive file
// system does not find under the lower-case name: the lower-case spelling
// is tried first, then the upper-case one.
std::string fdbPathUpper(std::string_view dir, std::string_view kind, uint16_t area) {
  std::string k = text::ToUpperASCII(kind);
  return winpath::Join({trimTrailingBack(dir), k, "FDB" + std::to_string(area) + "." + k});
}

// The text file beside a header: lower case when that exists, else upper
// case when that does, else the lower-case path, which then reads as absent.
std::string txtBeside(const std::string& lower, const std::string& upper) {
  return fileExists(lower) || !fileExists(upper) ? lower : upper;
}

// s without surrounding white space, in place.
void trimInPlace(std::string& s) {
  std::string_view t = text::TrimSpace(s);
  if (t.size() == s.size()) return;
  size_t from = static_cast<size_t>(t.data() - s.data());
  s.erase(from + t.size());
  s.erase(0, from);
}

// A long name as the text file holds it, into out, reusing its storage:
// zero-terminated and trimmed, or length-prefixed where that gives nothing.
void txtNameInto(std::string& out, std::string_view bytes) {
  out.clear();
  if (bytes.empty()) return;
  assignCString(out, bytes);
  trimInPlace(out);
  if (!out.empty()) return;
  // Some tools store the long name length-prefixed instead.
  size_t len = static_cast<unsigned char>(bytes[0]);
  if (len != 0 && len <= bytes.size() - 1) {
    assignPascal(out, bytes.substr(0, len + 1));
    trimInPlace(out);
  }
}

// Most names are ASCII, which CP437 and UTF-8 spell alike: those are used
// where they lie in the record or the text file, and only the others are
// decoded, into scratch. A name knows whether it is ASCII, which makes its
// length in characters its length in bytes.
struct nameView {
  std::string_view text;
  bool ascii = true;
  size_t chars() const { return ascii ? text.size() : text::cp437Len(text); }
  nameView trimmed() const { return {text::TrimSpace(text), ascii}; }
};

// pascalString of the header's name field.
nameView shortNameView(std::string_view rec, std::string& scratch) {
  std::string_view field = rec.substr(hdrrec::Name, 13);
  size_t n = std::min<size_t>(static_cast<unsigned char>(field[0]), 12);
  std::string_view bytes = field.substr(1, n);
  if (text::IsASCII(bytes)) return {bytes, true};
  assignPascal(scratch, field);
  return {scratch, false};
}

// txtNameInto of bytes, without a copy where the name is plain ASCII.
nameView txtNameView(std::string_view bytes, std::string& scratch) {
  StoredText stored = scanStored(bytes);
  if (stored.ascii && !stored.cr) {
    std::string_view t = text::TrimSpace(stored.text);
    if (!t.empty()) return {t, true};
  }
  txtNameInto(scratch, bytes);
  return {scratch, false};
}

// The text file's long name at lfnPtr, if that points into it; no further
// than a long name can reach.
nameView longNameView(int32_t lfnPtr, std::string_view text, std::string& scratch) {
  if (lfnPtr > 0 && static_cast<size_t>(lfnPtr) < text.size())
    return txtNameView(text.substr(static_cast<size_t>(lfnPtr), limits::kLongName), scratch);
  return {};
}

// The name an entry is shown and opened under, from its trimmed short
// name, the text file's long name and the area's directory.
std::string_view displayNameView(nameView shortName, nameView longName, DirLongNames& disk,
                                 uint32_t size) {
  // A text long name that adds nothing to the short one may be a stale
  // copy of it; the directory knows better.
  if (!longName.text.empty() && longName.chars() > shortName.chars()) return longName.text;
  std::string_view onDisk = disk.Find(shortName.text, size);
  if (!onDisk.empty()) return onDisk;
  if (!longName.text.empty()) return longName.text;
  return shortName.text;
}

// Comments (an empty name), deleted and unlisted records are not listed;
// the test reads the raw bytes, so skipped records cost no decoding.
bool listable(std::string_view rec) {
  return rec[hdrrec::Name] != 0 && (static_cast<unsigned char>(rec[hdrrec::Attrib]) & 0x03) == 0;
}

// rec holds kFilesHdrSize bytes.
void parseFilesHdrInto(std::string_view rec, uint16_t recordNum, FilesHdr& h) {
  namespace o = hdrrec;
  auto text = [&](std::string& out, size_t off, size_t cap) {
    assignPascal(out, rec.substr(off, cap + 1));
  };
  for (size_t k = 0; k < h.NameRaw.size(); ++k) h.NameRaw[k] = rec[o::Name + k];
  text(h.Name, o::Name, 12);
  h.Size = u32(rec, o::Size);
  h.CRC32 = u32(rec, o::CRC32);
  text(h.Uploader, o::Uploader, 35);
  h.UploadDate = u32(rec, o::UploadDate);
  h.FileDate = u32(rec, o::FileDate);
  h.LastDL = u32(rec, o::LastDL);
  h.TimesDL = u16(rec, o::TimesDL);
  h.Attrib = static_cast<uint8_t>(rec[o::Attrib]);
  text(h.Password, o::Password, 15);
  for (size_t k = 0; k < h.Keywords.size(); ++k) text(h.Keywords[k], o::Keywords + 16 * k, 15);
  h.Cost = u16(rec, o::Cost);
  h.LongDescPtr = i32(rec, o::LongDescPtr);
  h.LfnPtr = i32(rec, o::LfnPtr);
  h.RecordNum = recordNum;
}

Status openFailed(const std::string& hdr, const Status& read) {
  return Fail(Wrap("open FDB header " + sys::Native(hdr), read.error()));
}

// One area's database, read whole, and what turning its records into
// entries needs: the area's directory listed at most once for the long
// names, and scratch storage kept from one entry to the next.
class fdbReader {
 public:
  // The text file is read into out.text, and the entries made keep their
  // names in out.names.
  fdbReader(const FilesArea& area, std::string& records, AreaText& out)
      : area_(area),
        dir_(forceBack(area.FilePath)),
        disk_(dir_),
        records_(records),
        out_(out),
        text_(out.text) {
    out.AreaNum = area.AreaNum;
    out.AreaAttr = area.Attrib;
    out.AreaName = area.Name;
    out.Dir = dir_;
    out.names.Clear();
  }

  // Finds and reads the two files.
  Status open(const AreaContext& ctx);
  // The header file at path, alone.
  // With headLimit set, open reads no more than that many bytes of the
  // header file and readMore the rest, a part at a time.
  Status readHeader(const std::string& path) {
    hdrPath_ = path;
    return sys::ReadFileInto(path, records_, std::min(headLimit, kHeaderBytes));
  }
  // The part of the header file from record first on (as large as the
  // first part); false at its end.
  bool readMore(size_t first) {
    const size_t from = first * kFilesHdrSize;
    if (from >= kHeaderBytes) return false;
    auto part = sys::ReadAt(hdrPath_, from, std::min(headLimit, kHeaderBytes - from));
    if (!part || part->size() < kFilesHdrSize) return false;
    records_ = std::move(*part);
    return true;
  }
  size_t headLimit = kHeaderBytes;
  // The text file beside the header in the standard layout under base.
  void readText(const std::string& base, uint16_t area);
  size_t count() const { return records_.size() / kFilesHdrSize; }
  std::string_view record(size_t i) const {
    return std::string_view(records_).substr(i * kFilesHdrSize, kFilesHdrSize);
  }
  EntryPeek peek(size_t i) { return EntryPeek(i, record(i), text_, disk_, peekScratch_); }
  AreaPeek area() const { return AreaPeek(records_, text_); }
  // The entry of record i.
  // The entry of record i, the header file's record number first + i
  // (from 0).
  FileEntry make(size_t i, size_t first = 0);

  // Descriptions run to the next zero byte, and a damaged text file may
  // have none: each is cut at a bound, and all of one database share
  // another, so that many headers pointing into one endless run cannot
  // multiply it. The share left decides where the next description is cut.
  size_t descriptionWindow() const { return std::min(limits::kDescription, descBudget_); }
  // Whether the shared bound can cut any description of this database
  // shorter than the bound of one (never, unless it holds thousands).
  bool budgetMayBind() const { return count() > limits::kDescriptionBudget / limits::kDescription; }
  // Counts record i's description against the shared bound without
  // decoding it.
  void skipDescription(size_t i) { (void)storedDescription(record(i)); }

 private:
  // The stored bytes of a record's description within the window, counted
  // against the shared bound.
  std::string_view storedDescription(std::string_view rec) {
    const int32_t desc = i32(rec, hdrrec::LongDescPtr);
    if (desc < 0 || static_cast<size_t>(desc) >= text_.size()) return {};
    std::string_view raw =
        std::string_view(text_).substr(static_cast<size_t>(desc), descriptionWindow());
    raw = raw.substr(0, raw.find('\0'));
    descBudget_ -= raw.size();
    return raw;
  }

  const FilesArea& area_;
  const std::string dir_;
  DirLongNames disk_;
  static constexpr size_t kHeaderBytes = limits::kHdrRecords * kFilesHdrSize;
  std::string hdrPath_;
  std::string& records_;
  AreaText& out_;
  std::string& text_;
  std::string shortName_, longName_, password_;
  EntryPeek::Scratch peekScratch_;
  size_t descBudget_ = limits::kDescriptionBudget;
};

Status fdbReader::open(const AreaContext& ctx) {
  const uint16_t n = ctx.Area.AreaNum;
  // Read first and ask later: a search opens hundreds of databases, nearly
  // all where the file base says, and a look before each read would cost
  // as much as the read.
  std::string hdr = fdbPath(ctx.FileBasePath, "hdr", n);
  Status read = readHeader(hdr);
  if (!read && !fileExists(hdr)) {
    FDBFiles f = locateFDB(ctx);
    read = readHeader(f.hdr);
    if (!read) return openFailed(f.hdr, read);
    // A text file that is missing or cannot be read leaves the entries
    // without descriptions and text long names; that is all.
    (void)sys::ReadFileInto(f.txt, text_, limits::kTxtFile);
    return {};
  }
  if (!read) return openFailed(hdr, read);
  readText(ctx.FileBasePath, n);
  return {};
}

void fdbReader::readText(const std::string& base, uint16_t area) {
  // The text file as txtBeside picks it, asking the disk only when the
  // lower-case one cannot be read.
  const std::string txt = fdbPath(base, "txt", area);
  if (sys::ReadFileInto(txt, text_, limits::kTxtFile)) return;
  const std::string other = txtBeside(txt, fdbPathUpper(base, "txt", area));
  if (other != txt) (void)sys::ReadFileInto(other, text_, limits::kTxtFile);
}

// A search may list tens of thousands of entries.
static_assert(sizeof(FileEntry) <= 48);

FileEntry fdbReader::make(size_t i, size_t first) {
  const std::string_view rec = record(i);
  FileEntry e;
  e.Hdr.Size = u32(rec, hdrrec::Size);
  e.Hdr.FileDate = u32(rec, hdrrec::FileDate);
  e.Hdr.UploadDate = u32(rec, hdrrec::UploadDate);
  e.Hdr.LastDL = u32(rec, hdrrec::LastDL);
  e.Hdr.TimesDL = u16(rec, hdrrec::TimesDL);
  e.Hdr.Cost = u16(rec, hdrrec::Cost);
  e.Hdr.RecordNum = static_cast<uint16_t>(first + i + 1);
  e.Hdr.Attrib = static_cast<uint8_t>(rec[hdrrec::Attrib]);

  const nameView shortName = shortNameView(rec, shortName_);
  assignPascal(password_, rec.substr(hdrrec::Password, 16));
  // The name lies in the record, the text file, the directory listing or
  // scratch storage, never in names itself.
  std::string_view name =
      displayNameView(shortName.trimmed(), longNameView(i32(rec, hdrrec::LfnPtr), text_, longName_),
                      disk_, e.Hdr.Size);
  const text::Arena::Pos at = out_.names.Add({shortName.text, password_, name});
  entryBuilder::Names(e, out_, at, shortName.text.size(), password_.size());
  entryBuilder::Name(e, name.size());
  const std::string_view desc = storedDescription(rec);
  if (!desc.empty()) {
    entryBuilder::Description(e, static_cast<uint32_t>(desc.data() - text_.data()), desc.size(),
                              false);
  }
  return e;
}

}  // namespace

FilesHdr parseFilesHdr(std::string_view rec, uint16_t recordNum) {
  FilesHdr h;
  if (rec.size() < kFilesHdrSize) return h;
  parseFilesHdrInto(rec, recordNum, h);
  return h;
}

std::string fdbPath(std::string_view dir, std::string_view kind, uint16_t area) {
  std::string k = text::ToLowerASCII(kind);
  return winpath::Join({trimTrailingBack(dir), k, "fdb" + std::to_string(area) + "." + k});
}

uint32_t EntryPeek::FileDate() const { return u32(rec_, hdrrec::FileDate); }
uint32_t EntryPeek::UploadDate() const { return u32(rec_, hdrrec::UploadDate); }

std::string_view EntryPeek::ShortName() {
  if (!haveShort_) {
    nameView n = shortNameView(rec_, scratch_.shortName);
    short_ = n.text;
    shortASCII_ = n.ascii;
    haveShort_ = true;
  }
  return short_;
}

std::string_view EntryPeek::DisplayName() {
  nameView shortName{ShortName(), shortASCII_};
  return displayNameView(shortName.trimmed(),
                         longNameView(i32(rec_, hdrrec::LfnPtr), text_, scratch_.longName), disk_,
                         u32(rec_, hdrrec::Size));
}

namespace {

// Where a record's description starts in the text file, if there.
int64_t descriptionAt(std::string_view rec, std::string_view text) {
  const int32_t desc = i32(rec, hdrrec::LongDescPtr);
  if (desc < 0 || static_cast<size_t>(desc) >= text.size()) return -1;
  return desc;
}

// Where a record's long name starts in the text file, if there (offset 0
// never holds one).
int64_t longNameAt(std::string_view rec, std::string_view text) {
  const int32_t lfn = i32(rec, hdrrec::LfnPtr);
  if (lfn <= 0 || static_cast<size_t>(lfn) >= text.size()) return -1;
  return lfn;
}

}  // namespace

int64_t EntryPeek::LongNameAt() const { return longNameAt(rec_, text_); }

std::string_view EntryPeek::StoredDescription() const {
  const int32_t desc = i32(rec_, hdrrec::LongDescPtr);
  if (desc < 0 || static_cast<size_t>(desc) >= text_.size()) return {};
  std::string_view raw = text_.substr(static_cast<size_t>(desc), limits::kDescription);
  return raw.substr(0, raw.find('\0'));
}

size_t AreaPeek::Count() const { return records_.size() / kFilesHdrSize; }

bool AreaPeek::Listable(size_t i) const {
  return listable(records_.substr(i * kFilesHdrSize, kFilesHdrSize));
}

int64_t AreaPeek::DescriptionAt(size_t i) const {
  return descriptionAt(records_.substr(i * kFilesHdrSize, kFilesHdrSize), text_);
}

int64_t AreaPeek::LongNameAt(size_t i) const {
  return longNameAt(records_.substr(i * kFilesHdrSize, kFilesHdrSize), text_);
}

FDBFiles locateFDB(const AreaContext& ctx) {
  const uint16_t n = ctx.Area.AreaNum;
  FDBFiles f{
      fdbPath(ctx.FileBasePath, "hdr", n),
      txtBeside(fdbPath(ctx.FileBasePath, "txt", n), fdbPathUpper(ctx.FileBasePath, "txt", n)),
      ctx.FileBasePath};
  if (fileExists(f.hdr)) return f;
  // Installations moved by hand keep the database beside the system
  // directory, or flat in the file base without hdr\ and txt\.
  std::initializer_list<std::string> dirs = {ctx.FileBasePath,
                                             winpath::Join(ctx.SysPath, "filebase"),
                                             winpath::Join(ctx.SysPath, "FileBase")};
  auto take = [&](const std::string& h, const std::string& t, const std::string& base) {
    if (!fileExists(h)) return false;
    f = {h, t, forceBack(base)};
    return true;
  };
  const std::string num = std::to_string(n);
  for (const std::string& d : dirs) {
    const std::string stdTxt = txtBeside(fdbPath(d, "txt", n), fdbPathUpper(d, "txt", n));
    if (take(fdbPath(d, "hdr", n), stdTxt, d) || take(fdbPathUpper(d, "hdr", n), stdTxt, d))
      return f;
    const std::string flat = winpath::Join(trimTrailingBack(d), "fdb" + num + ".hdr");
    const std::string flatUpper = winpath::Join(trimTrailingBack(d), "FDB" + num + ".HDR");
    const std::string flatTxt = txtBeside(withExt(flat, ".txt"), withExt(flatUpper, ".TXT"));
    if (take(flat, flatTxt, winpath::Parent(flat)) ||
        take(flatUpper, flatTxt, winpath::Parent(flatUpper)))
      return f;
  }
  return f;
}

Result<FileList> readFDB(const AreaContext& ctx) {
  // The area's text file is read into the list's own storage, where its
  // entries' descriptions and long names stay as they lie.
  // The header file is needed once, record after record: it is read a
  // part at a time into one buffer rather than held whole.
  constexpr size_t kPart = 256;  // records
  FileList list;
  auto& area = entryBuilder::Areas(list).emplace_back(std::make_unique<AreaText>());
  std::string records;
  fdbReader r(ctx.Area, records, *area);
  r.headLimit = kPart * kFilesHdrSize;
  if (Status s = r.open(ctx); !s) return Fail(s.error());
  std::deque<FileEntry>& entries = entryBuilder::Entries(list);
  for (size_t first = 0;;) {
    for (size_t i = 0; i < r.count(); ++i) {
      if (listable(r.record(i))) entries.push_back(r.make(i, first));
    }
    if (r.count() < kPart) break;
    first += kPart;
    if (!r.readMore(first)) break;
  }
  return list;
}

namespace {

// Copies of what kept entries read from area (a search's buffers) into a
// new area of out, sized exactly, and the entries, pointing there.
void keepCopies(const AreaText& area, const std::vector<FileEntry>& kept, FileList& out) {
  if (kept.empty()) return;
  auto copy = std::make_unique<AreaText>();
  copy->AreaNum = area.AreaNum;
  copy->AreaAttr = area.AreaAttr;
  copy->AreaName = area.AreaName;
  copy->Dir = area.Dir;
  size_t text = 0, names = 0;
  // A description's CRs are dropped when it is decoded, so the copy goes
  // without them.
  for (const FileEntry& e : kept) {
    const std::string_view desc = entryBuilder::StoredDescription(e);
    text += desc.size() - static_cast<size_t>(std::ranges::count(desc, '\r'));
    names += entryBuilder::ShortAndPassword(e).size() + entryBuilder::DisplayView(e).size();
  }
  copy->text.reserve(text);
  copy->names.Reserve(names);
  std::deque<FileEntry>& entries = entryBuilder::Entries(out);
  for (FileEntry e : kept) {
    const std::string_view both = entryBuilder::ShortAndPassword(e);
    const size_t shortLen = e.ShortName().size();
    const std::string_view name = entryBuilder::DisplayView(e);
    const std::string_view desc = entryBuilder::StoredDescription(e);
    entryBuilder::Names(e, *copy, copy->names.Add({both, name}), shortLen, both.size() - shortLen);
    const size_t at = copy->text.size();
    for (size_t from = 0; from < desc.size();) {
      const size_t cr = std::min(desc.find('\r', from), desc.size());
      copy->text.append(desc.substr(from, cr - from));
      from = cr + 1;
    }
    entryBuilder::Description(e, static_cast<uint32_t>(at), copy->text.size() - at, false);
    entries.push_back(e);
  }
  entryBuilder::Areas(out).push_back(std::move(copy));
}

// The entries of an area that has been read, judged by the prefilter here.
void appendRead(fdbReader& r, const AreaText& area, Prefilter* mayMatch,
                const std::function<bool(const FileEntry&)>& keep, FileList& out) {
  if (mayMatch) mayMatch->StartArea(r.area());
  // A prefilter sees descriptions as cut by their own bound; where the
  // shared one may cut them shorter, it is followed entry by entry and the
  // prefilter steps aside once it does.
  const bool track = r.budgetMayBind();
  std::vector<FileEntry> kept;
  for (size_t i = 0; i < r.count(); ++i) {
    if (!listable(r.record(i))) continue;
    Prefilter::Verdict v = Prefilter::Maybe;
    if (mayMatch && r.descriptionWindow() == limits::kDescription) {
      EntryPeek p = r.peek(i);
      v = mayMatch->Judge(p);
      if (v == Prefilter::No) {
        if (track) r.skipDescription(i);
        continue;
      }
    }
    FileEntry e = r.make(i);
    if (v == Prefilter::Maybe && !keep(e)) continue;
    kept.push_back(e);
  }
  keepCopies(area, kept, out);
}

}  // namespace

Status appendFDBEntries(const AreaContext& ctx, Prefilter* mayMatch,
                        const std::function<bool(const FileEntry&)>& keep, FileList& out,
                        FDBBuffers& buffers) {
  fdbReader r(ctx.Area, buffers.records, buffers.area);
  if (Status s = r.open(ctx); !s) return s;
  appendRead(r, buffers.area, mayMatch, keep, out);
  return {};
}

Result<std::unique_ptr<AreaContext>> LoadArea(const std::string& sysPath,
                                              const std::string& nodePath, uint16_t area) {
  auto ctx = std::make_unique<AreaContext>();
  ctx->SysPath = sysPath;
  ctx->NodePath = nodePath;
  ctx->FileBasePath = ReadFileBasePath(sysPath);
  auto a = readFilesRA(sysPath, area);
  if (!a) return Fail(a.error());
  ctx->Area = std::move(*a);
  ctx->Group = readGroup(sysPath, ctx->Area.Group);
  auto entries = readFDB(*ctx);
  if (!entries) return Fail(entries.error());
  ctx->Entries = std::move(*entries);
  return ctx;
}

uint16_t entryArea(const FileEntry& e, uint16_t current) {
  return e.AreaNum() != 0 ? e.AreaNum() : current;
}

std::string FileEntry::FullPath() const {
  if (area_ == nullptr) return DisplayName();
  return area_->Dir + DisplayName();
}

std::string FileEntry::Description() const {
  std::string_view stored = storedDescription();
  if (descLen_ & kDescUTF8) return std::string(stored);
  return readCString(stored);
}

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

FileList::FileList(const FileList& o) : entries_(o.entries_) {
  std::unordered_map<const AreaText*, const AreaText*> copyOf;
  for (const auto& a : o.areas_) {
    areas_.push_back(std::make_unique<AreaText>(*a));
    copyOf[a.get()] = areas_.back().get();
  }
  for (FileEntry& e : entries_) {
    if (e.area_ != nullptr) e.area_ = copyOf.at(e.area_);
  }
}

FileList::FileList(std::initializer_list<EntryFields> fields) {
  for (const EntryFields& f : fields) push_back(f);
}

void FileList::push_back(const EntryFields& f) {
  auto area = std::make_unique<AreaText>();
  area->AreaNum = f.AreaNum;
  area->AreaAttr = f.AreaAttr;
  area->AreaName = f.AreaName;
  area->Dir = f.Dir;
  const text::Arena::Pos at = area->names.Add({f.ShortName, f.Password, f.DisplayName});
  area->text = f.Description;
  FileEntry e;
  e.Hdr = f.Hdr;
  e.Tagged = f.Tagged;
  entryBuilder::Names(e, *area, at, f.ShortName.size(), f.Password.size());
  entryBuilder::Name(e, f.DisplayName.size());
  entryBuilder::Description(e, 0, f.Description.size(), true);
  entries_.push_back(e);
  areas_.push_back(std::move(area));
}

}  // namespace elebbs
